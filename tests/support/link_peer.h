#pragma once
// The caller's side of a real link under test: socket pairs, ptys and pipes whose
// far end the test holds, and helpers that read what the door sent or feed bytes to
// the door. Reads wait in poll with a guard timeout (pty output arrives a moment
// later than the write); a test's verdict never rests on how long anything took.

#include <sys/socket.h>

#include <memory>
#include <string>
#include <string_view>

#include "door/serial.h"
#include "door/serial/buffered_link.h"

struct DescriptorPair {
  int door = -1;    // handed to the link
  int caller = -1;  // the test's end
};

// SOCK_SEQPACKET keeps the door's write boundaries, so the caller can count writes.
DescriptorPair MakeSocketPair(int type = SOCK_STREAM);
// A pty: door = the slave, caller = the master; slavePath names the slave device.
DescriptorPair MakePty(std::string* slavePath = nullptr);
// A pipe: door = read end, caller = write end.
DescriptorPair MakePipe();

void CloseFd(int& fd);
void WriteAll(int fd, std::string_view bytes);

struct Received {
  std::string bytes;
  int reads = 0;        // one per message on a SOCK_SEQPACKET socket: the door's writes
  bool closed = false;  // end of file (or a pty's EIO): the door's side is gone
};
// What the caller has received so far; waits (guarded) until at least atLeast bytes
// or the end of the connection are there.
Received ReadCaller(int fd, size_t atLeast = 0);

// n bytes from the link's receive side, waiting in poll on its descriptor; fewer
// when the guard runs out.
std::string ReadFromLink(SerialLink& link, size_t n);

std::unique_ptr<serial::BufferedLink> MakeLink(const std::string& channel,
                                               int stallMs = serial::kDefaultStallMs);
std::string FdName(int fd, bool raw = false);

// Puts descriptors in place of standard input and output for its lifetime.
class StdioSwap {
 public:
  StdioSwap(int in, int out);
  ~StdioSwap();
  StdioSwap(const StdioSwap&) = delete;
  StdioSwap& operator=(const StdioSwap&) = delete;

 private:
  int savedIn_ = -1, savedOut_ = -1;
};

// The telnet negotiation a telnet link opens with: IAC WILL ECHO, IAC WILL SGA.
inline constexpr std::string_view kTelnetOpening = "\xff\xfb\x01\xff\xfb\x03";
