#pragma once
// Raw mode for a terminal descriptor (the sysop's terminal, a serial port or a pty the
// caller is on): no echo, no line editing, no signal keys, no CR/LF translation in
// either direction, 8 data bits, reads return as soon as one byte is there. The modes
// found are saved on Enter and put back exactly by Leave (or the destructor).

#include <termios.h>

class RawMode {
 public:
  RawMode() = default;
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  ~RawMode() { Leave(); }

  // False when fd is not a terminal or its modes cannot be set; nothing is changed then.
  bool Enter(int fd);
  // Restores the saved modes at once (output still queued is not waited for, so a
  // terminal nobody reads can never hold the program). Does nothing when not entered.
  void Leave();
  bool Active() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  termios saved_{};
};
