#include "door/serial/serial_line_mode.h"

namespace serial {
namespace {
constexpr tcflag_t kFormat = PARENB | PARODD | CSTOPB;
constexpr tcflag_t kSoftwareHandshake = IXON | IXOFF | IXANY;
}  // namespace

bool SerialLineMode::Enter(int fd, speed_t speed, bool keepFormat) {
  Leave();
  termios found{};
  if (tcgetattr(fd, &found) != 0) return false;
  termios line = found;
  cfmakeraw(&line);
  line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | kFormat | HUPCL);
  line.c_cflag |= CS8 | CREAD | CLOCAL;
  if (keepFormat) {
    line.c_cflag |= found.c_cflag & kFormat;
    line.c_iflag |= found.c_iflag & kSoftwareHandshake;
  }
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;
  if (speed != B0 && (cfsetispeed(&line, speed) != 0 || cfsetospeed(&line, speed) != 0)) {
    return false;
  }
  if (tcsetattr(fd, TCSANOW, &line) != 0) return false;
  fd_ = fd;
  saved_ = found;
  return true;
}

void SerialLineMode::Leave() {
  if (fd_ < 0) return;
  tcsetattr(fd_, TCSANOW, &saved_);
  fd_ = -1;
}

}  // namespace serial
