#pragma once
// Descriptor helpers shared by the channel backends: nonblocking reads and writes
// that tell "nothing now" from "the other side is gone", the hang-up test, and a
// nonblocking descriptor of the door's own for a file the BBS handed over.

#include <cstddef>

#include "door/serial/channel.h"

namespace serial {

// read()/write() on a nonblocking descriptor. A read right after a wait that found
// the descriptor without input is answered "nothing now" without asking again.
Io ReadNow(int fd, char* buffer, size_t size);
Io WriteNow(int fd, const char* bytes, size_t size);

// True when poll reports that the other side hung up (or the descriptor failed),
// whether or not bytes it sent are still waiting to be read. Right after a wait that
// saw no hang-up on fd, that answer stands.
bool HungUp(int fd);

bool DescriptorOpen(int fd);

// A termination or hang-up signal came: the door is to leave at once, and no wait
// for the line's reader goes on.
bool LeavingSignalled();
// Waits up to ms on the signal wake-up; false (at once) when a termination or hang-up
// signal came before or during the pause.
bool PauseForLine(int ms);

// How long a pty's reader gets after the last byte: the writer cannot see what the
// reader took, and a BBS that stops reading when the door exits needs a moment.
inline constexpr int kPtyReaderGraceMs = 300;

// Blocks until the reader at the other end of fd has taken what was written, as far
// as the kernel tells: a socket's unsent (or unread) bytes, a pipe's unread bytes, a
// serial port's output queue; a pty gets kPtyReaderGraceMs. At most maxMs, and a
// termination or hang-up signal cuts it short (or skips it).
void AwaitReaderOf(int fd, int maxMs);

// A nonblocking descriptor for the file `fd` refers to. It is a fresh open of the
// same file where Linux allows it, so that the BBS's own descriptor keeps its flags;
// otherwise fd itself in nonblocking mode, its flags put back by Release.
class NonBlockingFd {
 public:
  NonBlockingFd() = default;
  NonBlockingFd(const NonBlockingFd&) = delete;
  NonBlockingFd& operator=(const NonBlockingFd&) = delete;
  ~NonBlockingFd() { Release(); }

  // Opens with the access mode (read, write or both) that fd has.
  bool Attach(int fd);
  int Get() const { return fd_; }
  void Release();

 private:
  int fd_ = -1;
  bool own_ = false;
  int restoreFlags_ = -1;
};

}  // namespace serial
