// A real serial port (a terminal with modem lines): raw 8N1 at the drop file's rate,
// carrier from the DCD line, DTR on the DTR line, and a drain that waits for the
// UART's queue to empty. A port opened by path is locked against a second door.
// Nothing wakes a wait when DCD drops, so waits look at it every kCarrierLookMs while
// this channel is open (modem_lines.h).
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "door/serial/channel.h"
#include "door/serial/channel_io.h"
#include "door/serial/fossil_rates.h"
#include "door/serial/modem_lines.h"
#include "door/serial/serial_line_mode.h"
#include "platform/clock.h"

namespace serial {
namespace {
constexpr int kDrainStepMs = 20;

class SerialPortChannel : public Channel {
 public:
  explicit SerialPortChannel(std::unique_ptr<ModemLines> lines) : lines_(std::move(lines)) {}
  ~SerialPortChannel() override { Close(); }

  bool Open(int fd, bool owned, const ChannelRequest& request) {
    if (owned) {
      fd_ = fd;
      owned_ = true;
      // Busy: another node holds the port.
      if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return Fail();
      exclusive_ = ioctl(fd_, TIOCEXCL) == 0;
    } else {
      if (!handed_.Attach(fd)) return false;
      fd_ = handed_.Get();
    }
    speed_t speed = request.setRate ? SpeedForBitRate(request.bitRate) : B0;
    if (!mode_.Enter(fd_, speed, request.keepLineFormat)) return Fail();
    return true;
  }

  int ReadFd() const override { return fd_; }
  int WriteFd() const override { return fd_; }
  Io Read(char* buffer, size_t size) override { return ReadNow(fd_, buffer, size); }
  Io Write(const char* bytes, size_t size) override { return WriteNow(fd_, bytes, size); }

  bool Carrier() override {
    int bits = 0;
    if (fd_ < 0 || !lines_->Read(fd_, bits)) return false;
    return (bits & TIOCM_CAR) != 0;
  }

  void SetDtr(bool on) override { lines_->Set(fd_, TIOCM_DTR, on); }

  int CarrierLookMs() const override { return kCarrierLookMs; }

  // Waits for the UART's queue to empty; a queue that stops shrinking (flow control
  // held off for good), or is still there at untilMs or a signal, is thrown away.
  void Drain(int stallMs, int64_t untilMs) override {
    int last = INT_MAX;
    int64_t lastProgress = MonotonicMs();
    for (;;) {
      int queued = Queued();
      if (queued <= 0) return;
      int64_t now = MonotonicMs();
      if (queued < last) {
        last = queued;
        lastProgress = now;
      }
      int64_t until = std::min(untilMs, lastProgress + stallMs);
      if (now >= until || !PauseForLine(static_cast<int>(std::min<int64_t>(until - now, kDrainStepMs)))) {
        Discard();
        return;
      }
    }
  }

  void Discard() override {
    if (fd_ >= 0) tcflush(fd_, TCOFLUSH);
  }

  // The UART's queue is what the caller has not taken yet.
  void AwaitReader(int maxMs) override { Drain(maxMs, MonotonicMs() + maxMs); }

  // Output still queued is thrown away first: the kernel would otherwise hold the
  // close until the port sent it (up to its closing_wait, 30 s).
  void Close() override {
    if (fd_ < 0) return;
    Discard();
    mode_.Leave();
    if (owned_) {
      if (exclusive_) ioctl(fd_, TIOCNXCL);
      close(fd_);  // also lets go of the lock
    } else {
      handed_.Release();
    }
    fd_ = -1;
  }

 private:
  int Queued() const {
    int queued = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &queued) != 0) return 0;
    return queued;
  }

  bool Fail() {
    Close();
    return false;
  }

  std::unique_ptr<ModemLines> lines_;
  int fd_ = -1;
  bool owned_ = false;
  bool exclusive_ = false;
  NonBlockingFd handed_;
  SerialLineMode mode_;
};
}  // namespace

std::unique_ptr<Channel> OpenSerialChannel(int fd, bool owned, const ChannelRequest& request,
                                           std::unique_ptr<ModemLines> lines) {
  auto channel = std::make_unique<SerialPortChannel>(std::move(lines));
  if (!channel->Open(fd, owned, request)) return nullptr;
  return channel;
}

std::unique_ptr<Channel> OpenSerialChannel(int fd, bool owned, const ChannelRequest& request) {
  return OpenSerialChannel(fd, owned, request, KernelModemLines());
}

}  // namespace serial
