/*
 * Opens a node's Unix socket and takes the door's opening state line off it, leaving the bytes
 * after that line unread in the socket. On success the open descriptor passes to the caller, who
 * must close it; on failure it is closed here, fd stays -1 and error is filled.
 */
#include "sysop/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"

NodeConnection ConnectToNode(const std::string& path, int timeoutMs) {
  NodeConnection c;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too, as the zeroed last byte must remain to end
  // the string.
  if (path.size() >= sizeof address.sun_path) {
    c.error = "the socket's path is too long: " + path;
    return c;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, since close may change errno.
    int error = errno;
    if (fd >= 0) close(fd);
    c.error = error == ENOENT || error == ECONNREFUSED ? "no door is running there (no console at " + path + ")"
                                                       : path + ": " + std::strerror(error);
    return c;
  }
  // The first line, byte by byte: what follows it is the screen, not ours to take.
  std::string line;
  const int64_t end = MonotonicMs() + timeoutMs;
  while (line.empty() || line.back() != '\n') {
    pollfd p{fd, POLLIN, 0};
    // One deadline covers the whole line, so bytes trickling in do not extend the wait.
    int left = static_cast<int>(std::max<int64_t>(end - MonotonicMs(), 0));
    if (poll(&p, 1, left) <= 0) break;
    char ch;
    if (read(fd, &ch, 1) != 1) break;
    line += ch;
    if (line.size() > 4096) break;
  }
  if (!ParseNodeStateLine(line, c.reply)) {
    close(fd);
    c.error = "the door on " + path + " did not answer";
    return c;
  }
  c.fd = fd;
  return c;
}
