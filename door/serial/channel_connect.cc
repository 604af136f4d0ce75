// "connect:HOST:PORT": the door connects to a BBS that listens for it (ENiGMA½'s
// socket mode) and talks raw bytes on that connection, without telnet. The connection
// is the door's own and is closed at the end.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "door/serial/channel.h"
#include "door/serial/channel_io.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/signals.h"

namespace serial {
namespace {
constexpr int kConnectTimeoutMs = 10000;

// "HOST:PORT" -> host, port; the port is the text after the last colon, and a host
// in brackets ("[::1]:2323") loses them.
bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return !host.empty();
}

// Waits in poll for a nonblocking connect to finish; true when it succeeded. A
// termination or hang-up signal ends the wait at once (the start-up then deals with it).
bool FinishConnect(int fd) {
  int64_t deadline = MonotonicMs() + kConnectTimeoutMs;
  for (;;) {
    int64_t left = deadline - MonotonicMs();
    if (left <= 0 || LeavingSignalled()) return false;
    pollfd p[2] = {{fd, POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}};
    int n = poll(p, 2, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (p[1].revents != 0) DrainSignalWakeFd();
    if (p[0].revents == 0) continue;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
}

int Connect(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    if (errno == EINPROGRESS && FinishConnect(fd)) break;
    close(fd);
    fd = -1;
    if (LeavingSignalled()) break;
  }
  freeaddrinfo(found);
  return fd;
}
}  // namespace

std::unique_ptr<Channel> OpenConnectChannel(const std::string& hostAndPort) {
  std::string host, port;
  if (!SplitHostPort(hostAndPort, host, port)) return nullptr;
  int fd = Connect(host, port);
  // A termination signal while connecting ends the program here, not with the
  // start-up's message about a missing channel.
  if (fd < 0) idle::CheckTermination();
  if (fd < 0) return nullptr;
  auto channel = OpenSocketChannel(fd, false);
  if (!channel) close(fd);
  return channel;
}

}  // namespace serial
