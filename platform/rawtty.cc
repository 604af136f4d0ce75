#include "platform/rawtty.h"

#include <cerrno>

namespace {
// cfmakeraw, spelt out so that every flag the program relies on is visible here.
termios RawFrom(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

int SetModes(int fd, const termios& t) {
  int rc;
  do {
    rc = tcsetattr(fd, TCSANOW, &t);
  } while (rc != 0 && errno == EINTR);
  return rc;
}
}  // namespace

bool RawMode::Enter(int fd) {
  if (fd_ >= 0) return fd_ == fd;
  termios found{};
  if (tcgetattr(fd, &found) != 0) return false;
  if (SetModes(fd, RawFrom(found)) != 0) return false;
  fd_ = fd;
  saved_ = found;
  return true;
}

void RawMode::Leave() {
  if (fd_ < 0) return;
  SetModes(fd_, saved_);
  fd_ = -1;
}
