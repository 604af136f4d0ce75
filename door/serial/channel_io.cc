#include "door/serial/channel_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace serial {
namespace {
bool TransientError(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }
}  // namespace

Io ReadNow(int fd, char* buffer, size_t size) {
  if (size == 0) return {};
  ssize_t n = read(fd, buffer, size);
  if (n > 0) return {static_cast<size_t>(n), false};
  if (n < 0 && TransientError(errno)) return {};
  return {0, true};  // end of file, or EIO from a pty whose other side closed
}

Io WriteNow(int fd, const char* bytes, size_t size) {
  if (size == 0) return {};
  ssize_t n = write(fd, bytes, size);
  if (n >= 0) return {static_cast<size_t>(n), false};
  if (TransientError(errno)) return {};
  return {0, true};
}

bool HungUp(int fd) {
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) != 0;
}

bool DescriptorOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

bool NonBlockingFd::Attach(int fd) {
  Release();
  struct stat st {};
  int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || fstat(fd, &st) != 0) return false;
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    // A fresh open through /proc, with fd's access mode: a pipe's reader stays a
    // reader only, so its end of file still shows.
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    int fresh = open(path.c_str(), (flags & O_ACCMODE) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fresh >= 0) {
      fd_ = fresh;
      own_ = true;
      return true;
    }
  }
  // A regular file never blocks and keeps its offset and append mode this way.
  if (!S_ISREG(st.st_mode) && (flags & O_NONBLOCK) == 0) {
    if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    restoreFlags_ = flags;
  }
  fd_ = fd;
  own_ = false;
  return true;
}

void NonBlockingFd::Release() {
  if (fd_ < 0) return;
  if (own_) {
    close(fd_);
  } else if (restoreFlags_ >= 0) {
    fcntl(fd_, F_SETFL, restoreFlags_);
  }
  fd_ = -1;
  own_ = false;
  restoreFlags_ = -1;
}

}  // namespace serial
