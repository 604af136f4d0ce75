#include "platform/idle.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/clock.h"
#include "platform/programend.h"
#include "platform/signals.h"

namespace idle {
namespace {
int linkFd = -1;
int keyboardFd = -1;
int attachFd = -1;
void (*attachReady)() = nullptr;
int64_t (*keyboardDeadline)() = nullptr;
void (*beforeBlock)() = nullptr;
void (*afterBlock)() = nullptr;
void (*hangUpCheck)() = nullptr;
// The link's output that could not go out yet (WatchOutput).
int outputFd = -1;
int64_t outputUntilMs = kNever;
// A carrier that only a look can tell (SetCarrierLook).
int carrierLookMs = 0;
bool (*carrierLost)() = nullptr;
int64_t nextCarrierLookMs = kNever;

// The watched descriptors as the last wait for input left them.
struct Seen {
  int fd = -1;
  short revents = 0;
  bool inputAsked = false;
  bool hangUpAsked = false;
};
Seen seen[2];
int64_t seenAtMs = -1;
// Only the thread that waited takes the wait's word: each thread's own mark says which.
thread_local const char threadMark = 0;
const char* seenBy = nullptr;

void ForgetSeen() {
  for (Seen& s : seen) s = Seen{};
}

void Remember(const pollfd* fds, int count, bool polled) {
  ForgetSeen();
  if (!polled) return;
  seenAtMs = MonotonicMs();
  seenBy = &threadMark;
  for (int i = 1; i < count && i <= 2; ++i) seen[i - 1] = Seen{fds[i].fd, fds[i].revents};
}

std::vector<void (*)()>& Hooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

// poll()'s timeout for a deadline: rounded up, so a wait never ends a moment early
// and comes straight back for the last millisecond.
int TimeoutFor(int64_t deadlineMs) {
  if (deadlineMs == kNever) return -1;
  int64_t left = deadlineMs - MonotonicMs();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<int64_t>(left, 24 * 3600 * 1000));
}

void CheckHangUp() {
  if (hangUpCheck && !ProgramEnding()) hangUpCheck();
}

// What ended one poll.
enum class Wake {
  Deadline,  // the caller's deadline (or the keyboard's) passed
  Event,     // input, a hang-up of the link, a signal
  Output,    // the link's pending output can move, or its stall moment came
  Look,      // time to look at a carrier no descriptor reports
  Attach,    // a sysop connected to the console socket (and was served)
};

bool LookDue() { return carrierLost && MonotonicMs() >= nextCarrierLookMs; }

// One poll over the signal pipe and the watched descriptors: for input, or (a sleep)
// only for the link hanging up. withOutput: the link's pending output is watched too
// (the flush hooks run again when it can move).
Wake PollOnce(int64_t deadlineMs, bool withInput, bool withOutput, bool* hangUpSeen = nullptr) {
  const bool watchHangUp = hangUpSeen != nullptr;
  pollfd fds[5];
  int count = 0;
  fds[count++] = pollfd{SignalWakeFd(), POLLIN, 0};
  if ((withInput || watchHangUp) && linkFd >= 0)
    fds[count++] = pollfd{linkFd, static_cast<short>(withInput ? POLLIN | POLLRDHUP : POLLRDHUP), 0};
  if (withInput && keyboardFd >= 0) fds[count++] = pollfd{keyboardFd, POLLIN, 0};
  const int inputCount = count;
  withOutput = withOutput && outputFd >= 0;
  if (withOutput) fds[count++] = pollfd{outputFd, POLLOUT, 0};
  const int attachAt = withInput && attachFd >= 0 ? count++ : -1;
  if (attachAt >= 0) fds[attachAt] = pollfd{attachFd, POLLIN, 0};
  if (withInput && keyboardDeadline) deadlineMs = std::min(deadlineMs, keyboardDeadline());
  int64_t wakeAt = deadlineMs;
  if (withOutput) wakeAt = std::min(wakeAt, outputUntilMs);
  if (carrierLost) wakeAt = std::min(wakeAt, nextCarrierLookMs);
  int timeout = TimeoutFor(wakeAt);
  if (beforeBlock) beforeBlock();
  int n = poll(fds, static_cast<nfds_t>(count), timeout);
  int saved = errno;
  if (afterBlock) afterBlock();
  Remember(fds, inputCount, withInput && n >= 0);
  if (n < 0) return saved == EINTR ? Wake::Event : Wake::Deadline;
  if (n == 0) {
    if (MonotonicMs() >= deadlineMs) return Wake::Deadline;
    if (LookDue()) return Wake::Look;
    return withOutput ? Wake::Output : Wake::Deadline;
  }
  if (fds[0].revents != 0) DrainSignalWakeFd();
  const bool attached = attachAt >= 0 && fds[attachAt].revents != 0 && attachReady;
  if (attached) attachReady();
  if (watchHangUp && !withInput && inputCount > 1 && fds[1].revents != 0) {
    *hangUpSeen = true;
    CheckHangUp();
  }
  for (int i = 0; i < inputCount; ++i)
    if (fds[i].revents != 0) return Wake::Event;
  if (attached) return Wake::Attach;
  return Wake::Output;
}

// After a look-timer wake: true when the carrier is gone (the wait then ends as for
// an event); the next look is due a period later.
bool CarrierLostNow() {
  nextCarrierLookMs = MonotonicMs() + carrierLookMs;
  return carrierLost && carrierLost();
}
}  // namespace

void Watch(Source source, int fd) {
  if (source == Source::Link) {
    linkFd = fd;
  } else {
    keyboardFd = fd;
  }
}

void WatchAttach(int fd, void (*onReady)()) {
  attachFd = fd;
  attachReady = fd >= 0 ? onReady : nullptr;
}

void SetKeyboardDeadline(int64_t (*deadline)()) { keyboardDeadline = deadline; }

void AddFlushHook(void (*hook)(), bool callerFirst) {
  auto& hooks = Hooks();
  if (std::find(hooks.begin(), hooks.end(), hook) != hooks.end()) return;
  hooks.insert(callerFirst ? hooks.begin() : hooks.end(), hook);
}

void RunFlushHooks() {
  for (auto* hook : Hooks()) hook();
}

void SetBlockHooks(void (*before)(), void (*after)()) {
  beforeBlock = before;
  afterBlock = after;
}

void CheckTermination() {
  if (int signo = TerminationSignal(); signo != 0 && !ProgramEnding()) EndProgram(128 + signo);
}

bool WaitUntil(int64_t deadlineMs) {
  CheckTermination();
  for (;;) {
    RunFlushHooks();
    Wake wake = PollOnce(deadlineMs, true, true);
    CheckTermination();
    if (wake == Wake::Event) return true;
    if (wake == Wake::Deadline) return false;
    if (wake == Wake::Attach) continue;  // the flush hooks draw the whole screen for the sysop
    if (wake == Wake::Look && CarrierLostNow()) return true;
    // Output moved on, or the carrier is still there: wait on.
  }
}

void StepAside(int ms) {
  CheckTermination();
  if (PollOnce(MonotonicMs() + ms, true, false) == Wake::Look) CarrierLostNow();
  CheckTermination();
}

bool SeenQuiet(int fd, Look look) {
  if (fd < 0 || MonotonicMs() - seenAtMs > 1 || seenBy != &threadMark) return false;
  for (Seen& s : seen) {
    if (s.fd != fd) continue;
    constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;
    bool& asked = look == Look::Input ? s.inputAsked : s.hangUpAsked;
    short bits = look == Look::Input ? (POLLIN | kGone) : (POLLRDHUP | kGone);
    if (asked || (s.revents & bits) != 0) return false;
    asked = true;
    return true;
  }
  return false;
}

bool WaitForInput(int timeoutMs) {
  return WaitUntil(timeoutMs < 0 ? kNever : MonotonicMs() + timeoutMs);
}

void Sleep(int ms) {
  CheckTermination();
  RunFlushHooks();
  int64_t end = MonotonicMs() + ms;
  // A line that stays hung up (the check let the run go on) is not watched again,
  // or the sleep would wake over and over.
  bool watchHangUp = hangUpCheck != nullptr;
  bool hangUpSeen = false;
  do {
    Wake wake = PollOnce(end, false, true, watchHangUp ? &hangUpSeen : nullptr);
    if (wake == Wake::Event) {
      CheckTermination();
      if (HangupSignalled()) CheckHangUp();
      if (hangUpSeen) watchHangUp = false;
    } else if (wake == Wake::Output) {
      RunFlushHooks();
    } else if (wake == Wake::Look && CarrierLostNow()) {
      CheckHangUp();
    }
  } while (MonotonicMs() < end);
}

void SetHangUpCheck(void (*check)()) { hangUpCheck = check; }

void WatchOutput(int fd, int64_t untilMs) {
  outputFd = fd;
  outputUntilMs = fd >= 0 ? untilMs : kNever;
}

void SetCarrierLook(int periodMs, bool (*lost)()) {
  carrierLost = periodMs > 0 ? lost : nullptr;
  carrierLookMs = periodMs;
  nextCarrierLookMs = carrierLost ? MonotonicMs() + periodMs : kNever;
}

void GiveTimeSlice() { CheckTermination(); }

void Reset() {
  linkFd = keyboardFd = -1;
  WatchAttach(-1, nullptr);
  keyboardDeadline = nullptr;
  beforeBlock = afterBlock = nullptr;
  hangUpCheck = nullptr;
  WatchOutput(-1, kNever);
  SetCarrierLook(0, nullptr);
  Hooks().clear();
  ForgetSeen();
}

}  // namespace idle
