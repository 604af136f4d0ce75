// A socket the BBS left open for the door (a telnet connection as a rule). Reads and
// writes are nonblocking per call, so the BBS's descriptor keeps its flags. The
// caller is there until the peer closes; dropping DTR shuts the connection down.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "door/serial/channel.h"
#include "door/serial/channel_io.h"

namespace serial {
namespace {
Io Classify(ssize_t n) {
  if (n > 0) return {static_cast<size_t>(n), false};
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return {};
  return {0, true};
}

class SocketChannel : public Channel {
 public:
  SocketChannel(int fd, bool telnet) : fd_(fd), telnet_(telnet) {}
  ~SocketChannel() override { Close(); }

  int ReadFd() const override { return fd_; }
  int WriteFd() const override { return fd_; }

  Io Read(char* buffer, size_t size) override {
    if (fd_ < 0) return {0, true};
    if (size == 0) return {};
    return Note(Classify(recv(fd_, buffer, size, MSG_DONTWAIT)));
  }

  Io Write(const char* bytes, size_t size) override {
    if (fd_ < 0) return {0, true};
    if (size == 0) return {};
    return Note(Classify(send(fd_, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL)));
  }

  bool Carrier() override {
    if (!hungUp_ && fd_ >= 0 && HungUp(fd_)) hungUp_ = true;
    return !hungUp_ && fd_ >= 0;
  }

  void SetDtr(bool on) override {
    if (on || fd_ < 0) return;
    shutdown(fd_, SHUT_RDWR);
    hungUp_ = true;
  }

  bool SpeaksTelnet() const override { return telnet_; }

  // Standard input, output and error are never closed: their numbers must not be
  // handed to the next file the program opens.
  void AwaitReader(int maxMs) override { AwaitReaderOf(fd_, maxMs); }

  void Close() override {
    if (fd_ > 2) close(fd_);
    fd_ = -1;
  }

 private:
  Io Note(Io io) {
    if (io.gone) hungUp_ = true;
    return io;
  }

  int fd_;
  bool telnet_;
  bool hungUp_ = false;
};
}  // namespace

std::unique_ptr<Channel> OpenSocketChannel(int fd, bool telnet) {
  if (!DescriptorOpen(fd)) return nullptr;
  return std::make_unique<SocketChannel>(fd, telnet);
}

}  // namespace serial
