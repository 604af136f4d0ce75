// The os2 door's status line and time limit, drawn and watched by a thread of its
// own (see statusthread.h). The line, on row 25 of the local console only:
//
//  col 1       10  12                             43 46            59 62        73
//  " Node #1"  .   UserName                       .  ALT-C to Chat  .  Time Left: 117 mins
//
// in local mode "[ local mode ]" at column 64 instead of the time.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/os2/doorlock.h"
#include "door/os2/statusthread.h"
#include "door/output.h"
#include "door/serial.h"
#include "door/status.h"
#include "door/text.h"
#include "door/visitlog.h"
#include "platform/clock.h"
#include "platform/exithandlers.h"
#include "platform/programend.h"
#include "platform/signals.h"

namespace {

constexpr int kHangUpPauseMs = 500;
// A line that says hung up while the caller's last keys still wait keeps the carrier;
// it is looked at again after this long instead of on every wake of its descriptor.
constexpr int kHangUpRecheckMs = 250;

std::thread statusThread;
int wakePipe[2] = {-1, -1};

void WriteStatus(int col, std::string_view text) {
  ScreenWriteAt(col, kStatusLineRow, text, Door.StatusFg, Door.StatusBg);
}

void DrawStatus() {
  if (Door.StatusRedraw) {
    DrawStatusFixedParts(!Door.LocalOnly);
    Door.StatusRedraw = false;
  }
  if (Door.LocalOnly) {
    ScreenWriteAt(64, kStatusLineRow, "[ local mode ]", 7, Door.StatusBg);
  } else if (std::string field = MinutesField(TimeLeft()); !field.empty()) {
    WriteStatus(73, field);
  }
}

// Ends the process from the status thread: the exit handlers run, the sysop's
// terminal is restored, and the door lock is never let go, so the main thread stays
// blocked and nothing of it reaches either screen any more.
[[noreturn]] void EndFromStatusThread(int code) {
  try {
    RunExitHandlers();
  } catch (...) {
  }
  ConsoleStop();
  int exitCode = FinishVisit(code & 0xFF);  // the visit's end in the system log
  std::fflush(nullptr);
  _exit(exitCode & 0xFF);
}

[[noreturn]] void EndOutOfTime() {
  try {
    DoorSetBackground(0);
    DoorNewLine();
    DoorWritePipeLn(Door.TimeOutText.empty() ? std::string("|07You ran out of time!") : Door.TimeOutText);
    DoorNewLine();
  } catch (const ProgramEnd&) {
  }
  EndFromStatusThread(0);
}

[[noreturn]] void EndHungUp() {
  SayHungUp();
  EndFromStatusThread(0);
}

// Milliseconds until the minutes shown change, or -1 when nothing on the line changes
// with time. The deadline is the moment the clock reaches the next whole minute since
// the start, so the new minute is drawn as it turns, not at the next whole second of
// some earlier look.
int MsUntilMinuteChanges() {
  if (Door.LocalOnly) return -1;
  int64_t nextMinute = Door.StartClock + (SecondsUsed() / 60 + 1) * 60;
  return static_cast<int>(std::min<int64_t>(MsUntilClockSeconds(nextMinute), INT_MAX));
}

void DrainWakePipe() {
  char buf[64];
  while (read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}

// One look: draw, check the time and the carrier. Called with the door lock held.
void Look() {
  if (Door.StatusLineOn) DrawStatus();
  ConsoleRefresh();
  if (!Door.LocalOnly && TimeLeft() <= 0) EndOutOfTime();
  if (!Door.LocalOnly && !SerialCarrier() && !Door.StatusStop) EndHungUp();
  // Locally a hang-up signal means the sysop's terminal is gone.
  if (Door.LocalOnly && HangupSignalled()) EndFromStatusThread(0);
}

void StatusLoop() {
  std::unique_lock lock(doorlock::Mutex());
  bool lineSaidHungUp = false;
  while (!Door.StatusStop) {
    Look();
    int timeout = MsUntilMinuteChanges();
    int linkFd = !Door.LocalOnly && CurrentSerialLink() ? CurrentSerialLink()->WaitFd() : -1;
    if (lineSaidHungUp) {
      linkFd = -1;
      if (timeout < 0 || timeout > kHangUpRecheckMs) timeout = kHangUpRecheckMs;
    }
    lock.unlock();
    // Only the hang-up of the line: waiting input is the main thread's business.
    pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {linkFd, POLLRDHUP, 0}};
    int n = poll(fds, linkFd >= 0 ? 2 : 1, timeout);
    if (n > 0 && fds[0].revents != 0) DrainWakePipe();
    lineSaidHungUp = n > 0 && linkFd >= 0 && fds[1].revents != 0;
    lock.lock();
  }
}

void OpenWakePipe() {
  if (wakePipe[0] >= 0) return;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
}

}  // namespace

std::string MinutesField(int minutes) {
  if (minutes < 0 || minutes > 9999) return "";
  const char* unit = minutes <= 9 ? "  mins " : minutes <= 99 ? " mins " : minutes <= 999 ? "mins " : "mins";
  return IntToText(minutes) + unit;
}

// Elapsed time on a count that knows dates, so the limit holds across any midnight
// and month end and for more than a day; a clock set back uses up no time.
int64_t SecondsUsed() { return std::max<int64_t>(ClockSeconds() - Door.StartClock, 0); }

int16_t TimeLeft() {
  if (Door.LocalOnly) return 500;
  // Weeks past the end still read as a negative count, never as a wrapped-round one.
  int64_t left = Door.TimeLeftMinutes - SecondsUsed() / 60;
  return static_cast<int16_t>(std::max<int64_t>(left, INT16_MIN));
}

void StatusStart() {
  if (statusThread.joinable()) return;
  OpenWakePipe();
  SetExtraSignalWakeFd(wakePipe[1]);
  doorlock::HoldOnMainThread();
  // Signals are the main thread's: the status thread hears of them through its pipe.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  statusThread = std::thread(StatusLoop);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void SayHungUp() {
  Door.HungUp = true;
  ConsoleWriteLn("");
  ConsoleWriteLn("User Hung up!  Returning to BBS!");
  ConsoleRefresh();
  // The pause is cut short only by a request to end (SIGTERM, SIGINT).
  const int64_t end = MonotonicMs() + kHangUpPauseMs;
  for (int64_t left; TerminationSignal() == 0 && (left = end - MonotonicMs()) > 0;) {
    pollfd signal{SignalWakeFd(), POLLIN, 0};
    if (poll(&signal, 1, static_cast<int>(left)) > 0) DrainSignalWakeFd();
  }
}

void StatusWake() {
  if (wakePipe[1] < 0) return;
  char byte = 1;
  [[maybe_unused]] auto n = write(wakePipe[1], &byte, 1);
}

bool StatusRunning() { return statusThread.joinable(); }

void StatusShutdown() {
  bool onStatusThread = statusThread.get_id() == std::this_thread::get_id();
  if (doorlock::HeldByMainThread() || onStatusThread || !statusThread.joinable()) {
    Door.StatusStop = true;
  } else {
    std::lock_guard lock(doorlock::Mutex());
    Door.StatusStop = true;
  }
  if (!statusThread.joinable() || onStatusThread) return;
  StatusWake();
  doorlock::ReleaseOnMainThread();
  statusThread.join();
  SetExtraSignalWakeFd(-1);
}
