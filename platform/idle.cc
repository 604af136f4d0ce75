#include "platform/idle.h"

#include <poll.h>

#include <cerrno>
#include <vector>

#include "platform/clock.h"
#include "platform/programend.h"
#include "platform/signals.h"

namespace idle {
namespace {
int linkFd = -1;
int keyboardFd = -1;
int64_t sliceStart = 0;

std::vector<void (*)()>& Hooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

// One poll over the signal pipe and, when withInput, the watched descriptors.
bool PollOnce(int timeoutMs, bool withInput) {
  pollfd fds[3];
  int count = 0;
  fds[count++] = pollfd{SignalWakeFd(), POLLIN, 0};
  if (withInput && linkFd >= 0) fds[count++] = pollfd{linkFd, POLLIN, 0};
  if (withInput && keyboardFd >= 0) fds[count++] = pollfd{keyboardFd, POLLIN, 0};
  int n = poll(fds, static_cast<nfds_t>(count), timeoutMs);
  if (n <= 0) return n < 0 && errno == EINTR;
  if (fds[0].revents != 0) DrainSignalWakeFd();
  return true;
}
}  // namespace

void Watch(Source source, int fd) {
  if (source == Source::Link) {
    linkFd = fd;
  } else {
    keyboardFd = fd;
  }
}

void AddFlushHook(void (*hook)()) {
  for (auto* h : Hooks())
    if (h == hook) return;
  Hooks().push_back(hook);
}

void RunFlushHooks() {
  for (auto* hook : Hooks()) hook();
}

void CheckTermination() {
  if (int signo = TerminationSignal(); signo != 0 && !ProgramEnding()) EndProgram(128 + signo);
}

bool WaitForInput(int timeoutMs) {
  CheckTermination();
  RunFlushHooks();
  bool woke = PollOnce(timeoutMs, true);
  CheckTermination();
  return woke;
}

void Sleep(int ms) {
  CheckTermination();
  RunFlushHooks();
  int64_t end = MonotonicMs() + ms;
  for (int64_t left = ms; left > 0; left = end - MonotonicMs()) {
    PollOnce(static_cast<int>(left), false);
    CheckTermination();
  }
}

void GiveTimeSlice() {
  int64_t now = MonotonicMs();
  int64_t left = sliceStart + kSliceMs - now;
  if (left > 0) {
    WaitForInput(static_cast<int>(left));
  } else {
    CheckTermination();
  }
  sliceStart = MonotonicMs();
}

void Reset() {
  linkFd = keyboardFd = -1;
  Hooks().clear();
  sliceStart = 0;
}

}  // namespace idle
