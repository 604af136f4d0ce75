#pragma once
// A channel is the raw byte pipe to the caller under the door's link: a serial port,
// a pty or tty, a socket the BBS left open, or standard input and output. Each kind
// lives in its own channel_<kind>.cc; the link above (buffered_link.h) owns the
// queues, the telnet layer and the carrier bookkeeping, so a channel only moves bytes
// without blocking and reports the state of its line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace serial {

// What one nonblocking read or write did: `bytes` moved (0: nothing could move now),
// or `gone` when the other side has hung up or the descriptor failed.
struct Io {
  size_t bytes = 0;
  bool gone = false;
};

class Channel {
 public:
  virtual ~Channel() = default;

  // Descriptor that polls readable when input (or a hang-up) is waiting.
  virtual int ReadFd() const = 0;
  // Descriptor that polls writable when output can move.
  virtual int WriteFd() const = 0;

  virtual Io Read(char* buffer, size_t size) = 0;
  virtual Io Write(const char* bytes, size_t size) = 0;

  // The line's own word on the caller: the DCD line of a serial port; elsewhere true
  // until the other side hangs up or closes.
  virtual bool Carrier() = 0;
  // A serial port's DTR line. Elsewhere, dropping it ends the connection.
  virtual void SetDtr(bool on) = 0;

  // Waits until the device has sent what it holds, at most stallMs without progress
  // and never past untilMs (the monotonic clock), and not at all once a termination or
  // hang-up signal came; what is left then is thrown away. For channels without a
  // device queue there is nothing to wait for.
  virtual void Drain(int /*stallMs*/, int64_t /*untilMs*/) {}
  // Throws away output the device still holds.
  virtual void Discard() {}

  // At the end, after the last byte was written: gives the reader on the other side
  // the chance to take it before the line closes, at most maxMs. Where the kernel can
  // tell (a socket's unsent bytes, a serial port's output queue) until it has; on a
  // pty, where the writer cannot see what the reader took, a short fixed moment.
  virtual void AwaitReader(int maxMs) = 0;

  // How often a wait must look at the line's carrier because no descriptor wakes for
  // its loss (a serial port's DCD, modem_lines.h); -1: the descriptors say it.
  virtual int CarrierLookMs() const { return -1; }

  // The caller speaks telnet on this channel (a socket).
  virtual bool SpeaksTelnet() const { return false; }

  // Leaves the line as it was found (modes, descriptor flags) and releases it.
  virtual void Close() = 0;
};

// How the link wants its channel.
struct ChannelRequest {
  // "stdio", "fd:N" ("fd:N:raw": a socket without telnet), "connect:HOST:PORT" (a
  // raw connection the door makes to a listening BBS), or a device path.
  std::string name;
  // Set a serial port's line rate from bitRate (the DOS door's rate table); off for a
  // channel the BBS hands over, whose rate is the BBS's business.
  bool setRate = false;
  uint16_t bitRate = 0;
  // Keep a serial port's parity, stop bits and XON/XOFF handshake as the BBS set them
  // (the os2 door never touches the line format or the handshake); else 8N1.
  bool keepLineFormat = false;
};

// Opens the channel; nullptr when it is missing, busy or not a usable channel.
std::unique_ptr<Channel> OpenChannel(const ChannelRequest& request);

// The backends, chosen by OpenChannel. Each takes a descriptor it may keep or close.
// `owned`: fd was opened for the channel (a device path), else the BBS handed it over.
// A terminal with modem lines: a real serial port.
std::unique_ptr<Channel> OpenSerialChannel(int fd, bool owned, const ChannelRequest& request);
// The same with modem lines of the caller's choosing (a test's fake line).
class ModemLines;
std::unique_ptr<Channel> OpenSerialChannel(int fd, bool owned, const ChannelRequest& request,
                                           std::unique_ptr<ModemLines> lines);
// A terminal without modem lines: a pty or a console tty.
std::unique_ptr<Channel> OpenPtyChannel(int fd, bool owned);
// A socket descriptor left open by the BBS.
std::unique_ptr<Channel> OpenSocketChannel(int fd, bool telnet);
// Standard input and output, or one descriptor both ways (a pipe, a FIFO).
std::unique_ptr<Channel> OpenStdioChannel();
std::unique_ptr<Channel> OpenStreamChannel(int fd);
// A connection the door makes to HOST:PORT; raw bytes, no telnet.
std::unique_ptr<Channel> OpenConnectChannel(const std::string& hostAndPort);

}  // namespace serial
