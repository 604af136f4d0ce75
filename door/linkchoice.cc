#include "door/linkchoice.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {
bool SameFile(const struct stat& a, const struct stat& b) {
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "fd:N" or "fd:N:raw" -> N; -1 otherwise.
int DescriptorOf(std::string_view name) {
  if (!name.starts_with("fd:")) return -1;
  name.remove_prefix(3);
  if (name.ends_with(":raw")) name.remove_suffix(4);
  int fd = -1;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), fd);
  if (error != std::errc{} || end != name.data() + name.size()) return -1;
  return fd;
}

// Marks the link refused: the descriptor `fd` named in `source` is `what`.
void Refuse(CallerLink& link, const std::string& source, int fd, const std::string& what) {
  link.refusedHandle = fd;
  link.refusedWhat = what;
  link.refused = source + " names handle " + std::to_string(fd) + " for the caller, which is " + what +
                 ": the caller's link must be a connected socket or a terminal.";
}

// Refuses a handed descriptor that cannot carry a caller.
void RefuseIfUnusable(CallerLink& link, const std::string& source, int fd, HandleKind kind) {
  // The door's own standard error, whatever it is: the sysop's messages go there.
  if (fd == STDERR_FILENO)
    Refuse(link, source, fd, "the door's own standard error");
  else if (!HandleCanBeLink(kind))
    Refuse(link, source, fd, DescribeHandleKind(kind));
}

constexpr const char* kDoor32Handle = "DOOR32.SYS line 2";
}  // namespace

HandleKind KindOfHandle(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return HandleKind::NotOpen;
  if (S_ISSOCK(st.st_mode)) {
    int listening = 0;
    socklen_t size = sizeof listening;
    bool known = getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0;
    return known && listening ? HandleKind::ListeningSocket : HandleKind::ConnectedSocket;
  }
  if (S_ISREG(st.st_mode)) return HandleKind::RegularFile;
  if (S_ISFIFO(st.st_mode)) return HandleKind::Pipe;
  if (S_ISDIR(st.st_mode)) return HandleKind::Directory;
  if (S_ISCHR(st.st_mode)) return isatty(fd) == 1 ? HandleKind::Terminal : HandleKind::OtherDevice;
  return HandleKind::Other;
}

bool HandleCanBeLink(HandleKind kind) {
  return kind == HandleKind::NotLookedAt || kind == HandleKind::ConnectedSocket || kind == HandleKind::Terminal;
}

std::string DescribeHandleKind(HandleKind kind) {
  switch (kind) {
    case HandleKind::NotLookedAt: return "not looked at";
    case HandleKind::NotOpen: return "not open";
    case HandleKind::ConnectedSocket: return "a connected socket";
    case HandleKind::ListeningSocket: return "a listening socket";
    case HandleKind::Terminal: return "a terminal";
    case HandleKind::RegularFile: return "a regular file";
    case HandleKind::Pipe: return "a pipe or FIFO";
    case HandleKind::OtherDevice: return "a device that is no terminal";
    case HandleKind::Directory: return "a directory";
    case HandleKind::Other: return "no file a caller can be on";
  }
  return "unknown";
}

EnvLookup ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
  };
}

CallerLink ChooseCallerLink(const LinkFacts& facts, const EnvLookup& env) {
  CallerLink link;
  if (facts.localMode) return link;
  if (auto named = env("BROGH_LINK")) {
    link.local = false;
    link.channel = *named;
    link.fromEnvironment = true;
    return link;
  }
  if (facts.door32CommType >= 0) {
    bool handed = facts.handleIsOpen && facts.door32Handle >= 0;
    bool remote = facts.door32CommType == 1 || facts.door32CommType == 2;
    // WWIV writes comm type 0 with the caller's live socket on line 2. Descriptors
    // 0 to 2 are the door's own standard ones, never a handle meant for it.
    bool wwivSocket = facts.door32CommType == 0 && facts.handleIsSocket && facts.door32Handle > 2;
    // Standard error named for a remote caller is refused below, even when closed.
    bool ownError = remote && facts.door32Handle == STDERR_FILENO;
    if ((handed && (remote || wwivSocket)) || ownError) {
      link.local = false;
      link.channel = "fd:" + std::to_string(facts.door32Handle);
      // 0 and 1 are the standard input and output the BBS gave the door: as they are.
      if (facts.door32Handle > STDOUT_FILENO)
        RefuseIfUnusable(link, kDoor32Handle, facts.door32Handle, facts.handleKind);
      return link;
    }
    if (!remote) return link;
    // A remote type without a usable handle (ENiGMA writes -1): the caller is on
    // standard input and output, as for the other drop files.
    link.local = false;
    link.channel = "stdio";
    return link;
  }
  if (facts.dropSaysLocal) return link;
  link.local = false;
  if (auto named = env("BROGH_COM" + std::to_string(facts.comPort))) {
    link.channel = *named;
    link.fromEnvironment = true;
    link.setRate = true;
    return link;
  }
  link.channel = "stdio";
  return link;
}

void LookAtHandle(LinkFacts& facts) {
  facts.handleIsOpen = false;
  facts.handleIsSocket = false;
  struct stat st {};
  facts.handleKind = KindOfHandle(facts.door32Handle);
  if (facts.door32Handle < 0 || fstat(facts.door32Handle, &st) != 0) return;
  facts.handleIsOpen = true;
  facts.handleIsSocket = S_ISSOCK(st.st_mode);
}

void RefuseUnusableHandle(CallerLink& link, const std::string& source) {
  int fd = DescriptorOf(link.channel);
  if (fd <= STDOUT_FILENO) return;
  HandleKind kind = KindOfHandle(fd);
  if (kind == HandleKind::NotOpen) return;
  RefuseIfUnusable(link, source, fd, kind);
}

std::string ChannelFailureReport(const CallerLink& link) {
  if (!link.refused.empty()) return link.refused;
  return "The caller's channel \"" + link.channel + "\" cannot be opened.";
}

bool ChannelIsStdio(const std::string& channel) {
  if (channel.empty()) return false;
  if (channel == "stdio") return true;
  struct stat target {};
  if (channel.starts_with("fd:")) {
    int fd = DescriptorOf(channel);
    if (fd < 0) return false;
    if (fd == STDIN_FILENO || fd == STDOUT_FILENO) return true;
    if (fstat(fd, &target) != 0) return false;
  } else if (channel.starts_with("connect:") || stat(channel.c_str(), &target) != 0) {
    return false;
  }
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat own {};
    if (fstat(fd, &own) == 0 && SameFile(own, target)) return true;
  }
  return false;
}

namespace {
// The device of the terminal open on fd, seen through /dev/tty to the real one.
std::optional<dev_t> TerminalDevice(int fd) {
  unsigned int device = 0;
  if (fd < 0 || isatty(fd) != 1 || ioctl(fd, TIOCGDEV, &device) != 0) return std::nullopt;
  return makedev(major(device), minor(device));
}
}  // namespace

bool TerminalIsChannel(int fd, const std::string& channel) {
  std::optional<dev_t> console = TerminalDevice(fd);
  if (!console) return false;
  if (channel == "stdio") return TerminalDevice(STDIN_FILENO) == console || TerminalDevice(STDOUT_FILENO) == console;
  if (channel.starts_with("fd:")) return TerminalDevice(DescriptorOf(channel)) == console;
  struct stat target {};
  if (channel.starts_with("connect:") || stat(channel.c_str(), &target) != 0 || !S_ISCHR(target.st_mode))
    return false;
  if (target.st_rdev != makedev(5, 0)) return target.st_rdev == *console;
  // /dev/tty: the process's own terminal, whichever that is.
  int own = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  bool same = TerminalDevice(own) == console;
  if (own >= 0) close(own);
  return same;
}

std::string DescribeLink(const CallerLink& link) {
  if (link.local) return "local";
  return link.channel;
}
