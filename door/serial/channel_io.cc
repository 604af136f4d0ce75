#include "door/serial/channel_io.h"

#include <fcntl.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/signals.h"

namespace serial {
namespace {
bool TransientError(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// The kernel gives no wake-up for "the other side has read it", so the queue is
// looked at again after each short step.
constexpr int kReaderStepMs = 10;

// Bytes written to fd that its reader has not taken yet; -1 when nobody can tell.
int Unread(int fd, const struct stat& st) {
  int queued = -1;
  if (S_ISSOCK(st.st_mode)) return ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
  if (S_ISFIFO(st.st_mode)) return ioctl(fd, FIONREAD, &queued) == 0 ? queued : -1;
  int bits = 0;
  if (isatty(fd) && ioctl(fd, TIOCMGET, &bits) == 0)  // a serial port's UART queue
    return ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
  return -1;
}
}  // namespace

bool LeavingSignalled() { return TerminationSignal() != 0 || HangupSignalled(); }

bool PauseForLine(int ms) {
  if (LeavingSignalled()) return false;
  pollfd p{SignalWakeFd(), POLLIN, 0};
  if (poll(&p, 1, std::max(ms, 0)) > 0) DrainSignalWakeFd();
  return !LeavingSignalled();
}

Io ReadNow(int fd, char* buffer, size_t size) {
  if (size == 0 || idle::SeenQuiet(fd, idle::Look::Input)) return {};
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
  if (idle::SeenQuiet(fd, idle::Look::HangUp)) return false;
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) != 0;
}

bool DescriptorOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

void AwaitReaderOf(int fd, int maxMs) {
  struct stat st {};
  if (fd < 0 || maxMs <= 0 || fstat(fd, &st) != 0) return;
  if (Unread(fd, st) < 0) {
    // A pty (or console tty): no way to see what the reader took.
    if (isatty(fd)) PauseForLine(std::min(maxMs, kPtyReaderGraceMs));
    return;
  }
  int64_t deadline = MonotonicMs() + maxMs;
  for (;;) {
    int64_t left = deadline - MonotonicMs();
    if (Unread(fd, st) <= 0 || left <= 0) return;
    if (!PauseForLine(static_cast<int>(std::min<int64_t>(left, kReaderStepMs)))) return;
  }
}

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
