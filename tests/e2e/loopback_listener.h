#pragma once
// A TCP listener on the loopback address, at a port the kernel picks: a BBS that
// waits for a door (or for a telnet client) to connect.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace e2e {

// The listening descriptor, or -1; `address` gets the address it listens on.
inline int ListenOnLoopback(int backlog, sockaddr_in* address = nullptr) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof bound;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  if (address) *address = bound;
  return fd;
}

}  // namespace e2e
