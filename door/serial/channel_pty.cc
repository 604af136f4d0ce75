// A terminal without modem lines: a pty (the usual way a Linux BBS runs a door) or
// a console tty. Raw mode for the run; the caller is there until the other side of
// the pty hangs up. Dropping DTR ends the connection from the door's side.
#include <unistd.h>

#include "door/serial/channel.h"
#include "door/serial/channel_io.h"
#include "platform/rawtty.h"

namespace serial {
namespace {
class PtyChannel : public Channel {
 public:
  ~PtyChannel() override { Close(); }

  bool Open(int fd, bool owned) {
    if (owned) {
      fd_ = fd;
      owned_ = true;
    } else {
      if (!handed_.Attach(fd)) return false;
      fd_ = handed_.Get();
    }
    if (!mode_.Enter(fd_)) {
      Close();
      return false;
    }
    return true;
  }

  int ReadFd() const override { return fd_; }
  int WriteFd() const override { return fd_; }
  Io Read(char* buffer, size_t size) override { return Note(ReadNow(fd_, buffer, size)); }
  Io Write(const char* bytes, size_t size) override { return Note(WriteNow(fd_, bytes, size)); }

  bool Carrier() override {
    if (!hungUp_ && fd_ >= 0 && HungUp(fd_)) hungUp_ = true;
    return !hungUp_ && fd_ >= 0;
  }

  void SetDtr(bool on) override {
    if (on) return;
    hungUp_ = true;
    Close();
  }

  void AwaitReader(int maxMs) override { AwaitReaderOf(fd_, maxMs); }

  void Close() override {
    if (fd_ < 0) return;
    mode_.Leave();
    if (owned_) {
      close(fd_);
    } else {
      handed_.Release();
    }
    fd_ = -1;
  }

 private:
  Io Note(Io io) {
    if (io.gone) hungUp_ = true;
    return io;
  }

  int fd_ = -1;
  bool owned_ = false;
  bool hungUp_ = false;
  NonBlockingFd handed_;
  RawMode mode_;
};
}  // namespace

std::unique_ptr<Channel> OpenPtyChannel(int fd, bool owned) {
  auto channel = std::make_unique<PtyChannel>();
  if (!channel->Open(fd, owned)) return nullptr;
  return channel;
}

}  // namespace serial
