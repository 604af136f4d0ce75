// A real serial port (a terminal with modem lines): raw 8N1 at the drop file's rate,
// carrier from the DCD line, DTR on the DTR line, and a drain that waits for the
// UART's queue to empty. A port opened by path is locked against a second door.
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <climits>

#include "door/serial/channel.h"
#include "door/serial/channel_io.h"
#include "door/serial/fossil_rates.h"
#include "door/serial/serial_line_mode.h"
#include "platform/clock.h"
#include "platform/idle.h"

namespace serial {
namespace {
constexpr int kDrainStepMs = 20;

class SerialPortChannel : public Channel {
 public:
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
    if (fd_ < 0 || ioctl(fd_, TIOCMGET, &bits) != 0) return false;
    return (bits & TIOCM_CAR) != 0;
  }

  void SetDtr(bool on) override {
    int bit = TIOCM_DTR;
    if (fd_ >= 0) ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
  }

  // Waits for the UART's queue to empty; a queue that stops shrinking (flow control
  // held off for good) is thrown away after stallMs.
  void Drain(int stallMs) override {
    int last = INT_MAX;
    int64_t lastProgress = MonotonicMs();
    for (;;) {
      int queued = 0;
      if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
      int64_t now = MonotonicMs();
      if (queued < last) {
        last = queued;
        lastProgress = now;
      } else if (now - lastProgress >= stallMs) {
        Discard();
        return;
      }
      idle::Sleep(kDrainStepMs);
    }
  }

  void Discard() override {
    if (fd_ >= 0) tcflush(fd_, TCOFLUSH);
  }

  void AwaitReader(int maxMs) override { AwaitReaderOf(fd_, maxMs); }

  void Close() override {
    if (fd_ < 0) return;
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
  bool Fail() {
    Close();
    return false;
  }

  int fd_ = -1;
  bool owned_ = false;
  bool exclusive_ = false;
  NonBlockingFd handed_;
  SerialLineMode mode_;
};
}  // namespace

std::unique_ptr<Channel> OpenSerialChannel(int fd, bool owned, const ChannelRequest& request) {
  auto channel = std::make_unique<SerialPortChannel>();
  if (!channel->Open(fd, owned, request)) return nullptr;
  return channel;
}

}  // namespace serial
