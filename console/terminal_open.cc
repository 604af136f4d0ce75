// Picks and opens the sysop's terminal for the console.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "console/terminal_choice.h"
#include "console/terminal_tty.h"
#include "platform/syslog.h"

namespace {
constexpr int kOpenFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

StdioFacts LookAtStdio() {
  StdioFacts facts;
  facts.stdinIsTty = isatty(STDIN_FILENO) == 1;
  facts.stdoutIsTty = isatty(STDOUT_FILENO) == 1;
  facts.foreground = facts.stdinIsTty && tcgetpgrp(STDIN_FILENO) == getpgrp();
  return facts;
}

bool SameDevice(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

std::optional<TerminalFds> OpenDevice(const std::string& path) {
  int fd = open(path.c_str(), kOpenFlags);
  if (fd < 0) return std::nullopt;
  if (isatty(fd) != 1) {
    close(fd);
    return std::nullopt;
  }
  return TerminalFds{fd, fd, true, true};
}

// The process's own terminal, opened afresh so that non-blocking output stays ours
// and does not change the descriptor the shell shares; as it is when that fails.
TerminalFds ProcessTerminal() {
  if (const char* name = ttyname(STDIN_FILENO); name && SameDevice(STDIN_FILENO, STDOUT_FILENO)) {
    if (auto fds = OpenDevice(name)) {
      if (SameDevice(fds->in, STDIN_FILENO)) return *fds;
      close(fds->in);
    }
  }
  return TerminalFds{STDIN_FILENO, STDOUT_FILENO, false, false};
}
}  // namespace

std::unique_ptr<ConsoleTerminal> ConsoleTerminal::Open(const ConsoleOptions& options) {
  std::optional<TerminalFds> fds;
  switch (ChooseTerminal(options, LookAtStdio())) {
    case TerminalChoice::Headless: return nullptr;
    case TerminalChoice::NamedDevice: fds = OpenDevice(options.terminal); break;
    case TerminalChoice::ProcessTerminal: fds = ProcessTerminal(); break;
  }
  // A terminal that cannot be opened or put in raw mode leaves the console headless:
  // the door still serves its caller.
  if (!fds) return nullptr;
  // The sysop's screen is never drawn on the caller's own terminal.
  if (options.isCallerLink && options.isCallerLink(fds->out)) {
    if (fds->owned) close(fds->in);
    ReportToSysop("The sysop's terminal is the caller's own: the door runs without a local screen.");
    return nullptr;
  }
  auto terminal = std::make_unique<TtyTerminal>(*fds);
  if (!terminal->Start()) return nullptr;
  return terminal;
}

std::unique_ptr<ConsoleTerminal> ConsoleTerminal::OverSocket(int fd) {
  auto terminal = std::make_unique<TtyTerminal>(TerminalFds{fd, fd, true, true, false});
  terminal->Start();
  return terminal;
}
