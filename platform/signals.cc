#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {
std::atomic<bool> hangup{false};
std::atomic<int> termination{0};
int wakePipe[2] = {-1, -1};
std::atomic<int> extraWakeFd{-1};

void OnSignal(int signo) {
  int saved = errno;
  if (signo == SIGHUP) {
    hangup = true;
  } else {
    termination = signo;
  }
  if (wakePipe[1] >= 0) {
    char byte = 1;
    [[maybe_unused]] auto n = write(wakePipe[1], &byte, 1);
  }
  if (int extra = extraWakeFd.load(); extra >= 0) {
    char byte = 1;
    [[maybe_unused]] auto n = write(extra, &byte, 1);
  }
  errno = saved;
}

void OpenWakePipe() {
  if (wakePipe[0] >= 0) return;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
}
}  // namespace

void InstallSignalHandlers() {
  OpenWakePipe();
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // A caller's socket closing under a write must not kill the door: the write fails
  // and the link reports the carrier gone instead.
  signal(SIGPIPE, SIG_IGN);
}

void SetExtraSignalWakeFd(int writeFd) { extraWakeFd = writeFd; }

bool HangupSignalled() { return hangup; }
int TerminationSignal() { return termination; }

int SignalWakeFd() {
  OpenWakePipe();
  return wakePipe[0];
}

void DrainSignalWakeFd() {
  if (wakePipe[0] < 0) return;
  char buf[64];
  while (read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}

void ResetSignalFlags() {
  hangup = false;
  termination = 0;
  DrainSignalWakeFd();
}
