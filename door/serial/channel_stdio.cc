// Standard input and output (how most Linux BBSes hand a caller to a door), or one
// descriptor used both ways. A terminal among them is in raw mode for the run. The
// caller is there until input ends or the other side hangs up.
#include <sys/stat.h>
#include <unistd.h>

#include "door/serial/channel.h"
#include "door/serial/channel_io.h"
#include "platform/rawtty.h"

namespace serial {
namespace {
bool SameTerminal(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

class StreamChannel : public Channel {
 public:
  ~StreamChannel() override { Close(); }

  bool Open(int in, int out) {
    if (!in_.Attach(in)) return false;
    if (out != in && !out_.Attach(out)) {
      in_.Release();
      return false;
    }
    if (isatty(ReadFd())) inMode_.Enter(ReadFd());
    if (out != in && isatty(WriteFd()) && !(isatty(ReadFd()) && SameTerminal(ReadFd(), WriteFd())))
      outMode_.Enter(WriteFd());
    open_ = true;
    return true;
  }

  int ReadFd() const override { return in_.Get(); }
  int WriteFd() const override { return out_.Get() >= 0 ? out_.Get() : in_.Get(); }
  Io Read(char* buffer, size_t size) override { return Note(ReadNow(ReadFd(), buffer, size)); }
  Io Write(const char* bytes, size_t size) override {
    return Note(WriteNow(WriteFd(), bytes, size));
  }

  bool Carrier() override {
    if (!hungUp_ && open_ && HungUp(ReadFd())) hungUp_ = true;
    return !hungUp_ && open_;
  }

  void SetDtr(bool on) override {
    if (on) return;
    hungUp_ = true;
    Close();
  }

  void AwaitReader(int maxMs) override { AwaitReaderOf(WriteFd(), maxMs); }

  void Close() override {
    if (!open_) return;
    outMode_.Leave();
    inMode_.Leave();
    out_.Release();
    in_.Release();
    open_ = false;
  }

 private:
  Io Note(Io io) {
    if (io.gone) hungUp_ = true;
    return io;
  }

  NonBlockingFd in_, out_;
  RawMode inMode_, outMode_;
  bool open_ = false;
  bool hungUp_ = false;
};

std::unique_ptr<Channel> Open(int in, int out) {
  auto channel = std::make_unique<StreamChannel>();
  if (!channel->Open(in, out)) return nullptr;
  return channel;
}
}  // namespace

std::unique_ptr<Channel> OpenStdioChannel() { return Open(STDIN_FILENO, STDOUT_FILENO); }
std::unique_ptr<Channel> OpenStreamChannel(int fd) { return Open(fd, fd); }

}  // namespace serial
