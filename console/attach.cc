#include "console/attach.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/socket_path.h"
#include "platform/idle.h"
#include "platform/syslog.h"

namespace {
struct Offer {
  int fd = -1;
  int node = 0;
  std::string path;
  std::function<NodeState()> describe;
};

Offer& O() {
  static Offer offer;
  return offer;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// Whether a door listens on the path now (a socket nobody listens on refuses).
bool SomebodyListens(const sockaddr_un& address) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool live = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
              (errno != ECONNREFUSED && errno != ENOENT);
  close(fd);
  return live;
}

// A listening socket on the path; a stale one is taken over. -1 with why set.
int Listen(const std::string& path, std::string& why) {
  sockaddr_un address;
  if (!FillAddress(path, address)) {
    why = "the path " + path + " is too long for a socket";
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  // Made with no access for others from the start, then 0600.
  mode_t mask = umask(0177);
  int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (bound != 0 && errno == EADDRINUSE) {
    if (SomebodyListens(address)) {
      umask(mask);
      close(fd);
      why = "another door runs on this node and has " + path;
      return -1;
    }
    unlink(path.c_str());  // left by a door that was killed
    bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  int bindError = errno;
  umask(mask);
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 4) != 0) {
    why = path + ": " + std::strerror(bound != 0 ? bindError : errno);
    if (bound == 0) unlink(path.c_str());
    close(fd);
    return -1;
  }
  return fd;
}

void SendLine(int fd, const std::string& line) {
  // The first bytes on a fresh connection: its buffer takes them whole.
  [[maybe_unused]] ssize_t n = send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// The door's own user learns why, with the node's state; anyone else learns nothing
// of the caller.
void Refuse(int fd, const std::string& refusal, bool withState) {
  auto& o = O();
  SendLine(fd, NodeStateLine(false, o.node, withState ? o.describe() : NodeState{}, refusal));
  close(fd);
}

// A connection waits on the listening socket: served at once (see attach.h).
void OnConnection() {
  auto& o = O();
  int fd = accept4(o.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || !ConsolePeerAllowed(peer.uid, geteuid())) {
    LogProblem("A console connection from user id " + std::to_string(peer.uid) + " (process " +
               std::to_string(peer.pid) + ") was refused: only the door's user may attach.");
    Refuse(fd, "only the door's user may attach", false);
    return;
  }
  if (ConsoleHasTerminal()) {
    Refuse(fd,
           ConsoleAttached() ? "another sysop is attached to this node"
                             : "this node's console is on the sysop's terminal already",
           true);
    return;
  }
  SendLine(fd, NodeStateLine(true, o.node, o.describe(), ""));
  ConsoleAttach(fd);
  LogVisit("the sysop's console attached on node " + std::to_string(o.node) + " (user id " +
           std::to_string(peer.uid) + ", process " + std::to_string(peer.pid) + ")");
}

std::string Clean(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}
}  // namespace

bool ConsoleOfferSocket(int node, std::function<NodeState()> describe) {
  auto& o = O();
  if (o.fd >= 0) return true;
  std::string path = ConsoleSocketPath(".", node);
  std::string dir = path.substr(0, path.rfind('/'));
  std::string why = path.empty() ? "the door's directory cannot be looked at" : PrepareRuntimeDir(dir, geteuid());
  int fd = why.empty() ? Listen(path, why) : -1;
  if (fd < 0) {
    ReportToSysop("The sysop's console socket is not offered: " + why + ".");
    return false;
  }
  o = Offer{fd, node, path, std::move(describe)};
  idle::WatchAttach(fd, OnConnection);
  return true;
}

void ConsoleWithdrawSocket() {
  auto& o = O();
  if (o.fd < 0) return;
  idle::WatchAttach(-1, nullptr);
  unlink(o.path.c_str());
  close(o.fd);
  o.fd = -1;
  o.path.clear();
}

std::string ConsoleSocketInUse() { return O().path; }

std::string NodeStateLine(bool ok, int node, const NodeState& state, const std::string& refusal) {
  std::string line = std::string(ok ? "OK" : "BUSY") + "\t" + std::to_string(node) + "\t" + Clean(state.caller) +
                     "\t" + std::to_string(state.minutesLeft) + "\t" + Clean(state.doing);
  if (!ok) line += "\t" + Clean(refusal);
  return line + "\n";
}

bool ParseNodeStateLine(const std::string& line, NodeStateReply& reply) {
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  std::vector<std::string> parts = SplitTabs(text);
  if (parts.size() < 5 || (parts[0] != "OK" && parts[0] != "BUSY")) return false;
  reply = NodeStateReply{};
  reply.ok = parts[0] == "OK";
  try {
    reply.node = std::stoi(parts[1]);
    reply.state.minutesLeft = std::stoi(parts[3]);
  } catch (...) {
    return false;
  }
  reply.state.caller = parts[2];
  reply.state.doing = parts[4];
  if (parts.size() > 5) reply.refusal = parts[5];
  return true;
}
