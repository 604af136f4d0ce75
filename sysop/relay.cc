/*
 * Copies bytes both ways between the terminal and the door in a single loop, whose return value
 * says which side or event ended it. The signal handlers only set flags, and the loop looks at
 * them before each wait. The descriptors stay open on return and the signal handlers stay
 * installed, so closing and restoring the terminal are left to the caller.
 */
#include "sysop/relay.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/size_report.h"

namespace {
volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t resized = 1;  // the size goes to the door at the start, too
void OnEndSignal(int signo) { endSignal = signo; }
void OnResize(int) { resized = 1; }

// The signals that end the program: blocked except inside the wait, so none is
// missed between a look at the flag and the wait.
sigset_t BlockEndSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sigset_t set, old;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    sigaction(s, &sa, nullptr);
    sigaddset(&set, s);
  }
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, nullptr);
  sigaddset(&set, SIGWINCH);
  // A write to a door that has gone then fails and makes WriteAll return false, instead of killing
  // the program.
  signal(SIGPIPE, SIG_IGN);
  sigprocmask(SIG_BLOCK, &set, &old);
  // The mask from before the block, which ppoll puts in force while it waits.
  return old;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}
}  // namespace

std::string_view KeysBeforeDetach(std::string_view keys, bool& found) {
  // For "ab", Ctrl+], "c" the key is at 2: "ab" is kept, the key and "c" are dropped.
  size_t at = keys.find(kDetachKey);
  found = at != std::string_view::npos;
  return found ? keys.substr(0, at) : keys;
}

RelayEnd Relay(int in, int out, int door) {
  sigset_t waitMask = BlockEndSignals();
  char buf[8192];
  for (;;) {
    if (endSignal != 0) return RelayEnd::Signalled;
    if (resized) {
      resized = 0;
      // The door draws only what fits on the sysop's terminal.
      winsize size{};
      // When the terminal reports no usable size, nothing is sent and the copying goes on.
      if (ioctl(out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
          !WriteAll(door, SizeReport({size.ws_row, size.ws_col})))
        return RelayEnd::DoorEnded;
    }
    pollfd fds[2] = {{door, POLLIN, 0}, {in, POLLIN, 0}};
    int n = ppoll(fds, 2, nullptr, &waitMask);
    if (n < 0) {
      if (errno == EINTR) continue;
      return RelayEnd::TerminalGone;
    }
    // A hangup or error shows up here without POLLIN as well; the read then tells the end from
    // data.
    if (fds[0].revents != 0) {
      ssize_t got = read(door, buf, sizeof buf);
      if (got <= 0 && !(got < 0 && errno == EINTR)) return RelayEnd::DoorEnded;
      if (got > 0 && !WriteAll(out, std::string_view(buf, static_cast<size_t>(got)))) return RelayEnd::TerminalGone;
    }
    if (fds[1].revents != 0) {
      ssize_t got = read(in, buf, sizeof buf);
      if (got <= 0 && !(got < 0 && errno == EINTR)) return RelayEnd::TerminalGone;
      if (got <= 0) continue;
      bool detach = false;
      std::string_view keys = KeysBeforeDetach(std::string_view(buf, static_cast<size_t>(got)), detach);
      // Keys typed ahead of the detach key still reach the door before the loop ends.
      if (!WriteAll(door, keys)) return RelayEnd::DoorEnded;
      if (detach) return RelayEnd::Detached;
    }
  }
}
