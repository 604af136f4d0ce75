#include "door/serial/modem_lines.h"

#include <sys/ioctl.h>

namespace serial {
namespace {
class KernelLines : public ModemLines {
 public:
  bool Read(int fd, int& bits) override { return fd >= 0 && ioctl(fd, TIOCMGET, &bits) == 0; }
  void Set(int fd, int bit, bool on) override {
    if (fd >= 0) ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
  }
};
}  // namespace

std::unique_ptr<ModemLines> KernelModemLines() { return std::make_unique<KernelLines>(); }

}  // namespace serial
