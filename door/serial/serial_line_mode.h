#pragma once
// A serial port's line for the run: raw 8N1 at the rate asked for, or raw 8 bits with
// the parity, stop bits and XON/XOFF handshake the port has (keepFormat). The driver
// ignores the modem lines (the door reads DCD itself), and closing the port does not
// hang up the modem; hardware flow control stays as the sysop set it. Leave puts the
// settings found back exactly, every flag, control character and rate (hang-up on
// close included: whether the modem hangs up when the BBS lets go of the port is the
// BBS's setting, not the door's).

#include <termios.h>

namespace serial {

class SerialLineMode {
 public:
  SerialLineMode() = default;
  SerialLineMode(const SerialLineMode&) = delete;
  SerialLineMode& operator=(const SerialLineMode&) = delete;
  ~SerialLineMode() { Leave(); }

  // speed B0 keeps the rate the port has. False when fd is not a terminal.
  bool Enter(int fd, speed_t speed, bool keepFormat = false);
  void Leave();

 private:
  int fd_ = -1;
  termios saved_{};
};

}  // namespace serial
