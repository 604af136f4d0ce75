#pragma once
// A serial port's modem lines (DCD in, DTR out) behind a small interface, so that the
// door's handling of a modem that drops its carrier can be driven without a UART: the
// port uses the kernel's lines (TIOCMGET, TIOCMBIS, TIOCMBIC); a test hands the
// channel a line of its own.
//
// Linux has no pollable wake-up for a modem line change (TIOCMIWAIT blocks a thread),
// so the door looks at DCD on a short timer while it waits, and only while its
// channel is a real serial port: kCarrierLookMs below. Ptys, sockets and standard
// input and output need no timer; their waits stay fully blocking.

#include <memory>

namespace serial {

// How often a wait looks at a serial port's DCD line: a dropped carrier ends the
// visit well within a second, and an idle door wakes 4 times a second for it.
inline constexpr int kCarrierLookMs = 250;

class ModemLines {
 public:
  virtual ~ModemLines() = default;
  // The TIOCM_* bits of the lines now; false when the port has no modem lines.
  virtual bool Read(int fd, int& bits) = 0;
  // Raises or drops one output line (TIOCM_DTR).
  virtual void Set(int fd, int bit, bool on) = 0;
};

// The port's own lines, through the kernel.
std::unique_ptr<ModemLines> KernelModemLines();

}  // namespace serial
