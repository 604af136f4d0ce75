#include "door/serial/serial_line_mode.h"

namespace serial {
bool SerialLineMode::Enter(int fd, speed_t speed) {
  Leave();
  termios found{};
  if (tcgetattr(fd, &found) != 0) return false;
  termios line = found;
  cfmakeraw(&line);
  line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | HUPCL);
  line.c_cflag |= CS8 | CREAD | CLOCAL;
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
  termios restore = saved_;
  restore.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  tcsetattr(fd_, TCSANOW, &restore);
  fd_ = -1;
}

}  // namespace serial
