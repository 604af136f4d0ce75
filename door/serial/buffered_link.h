#pragma once
// The caller's link over a channel, working as a FOSSIL driver's queues do.
//
// Output: Send appends to a transmit queue, which goes out in big writes: when it
// grows past kSendThreshold, before every wait or sleep (an idle flush hook), on
// Flush and at Close. Bytes never change order. Those writes take what the channel
// takes and never wait: while the caller's side is full the rest stays queued, and the
// door's waits watch the channel for room (idle::WatchOutput), so the door goes on
// serving keys, the sysop and its clock. Only a queue past kQueueCap, Flush and Close
// wait for room. A caller who takes nothing for stallMs while output is pending counts
// as gone (carrier lost) and the queue is dropped, so the door can never hang on a
// dead connection.
//
// Leaving: Close (and a Flush once the program is ending) sends the queue, lets the
// device send its own and gives the reader its moment, all within kCloseGraceMs of the
// first of them, whatever the caller reads; what is not taken
// by then is dropped. After a termination or hang-up signal it waits for nothing.
//
// Input: CharReady and ReadChar do not wait for keys. CharReady reads what has
// arrived into the receive queue (at most kInputCap unread bytes; a flood beyond that
// is dropped), through the telnet layer on a telnet socket, the character set and the
// CR filter on every channel. The one wait: when what arrived ends in what may be the
// first bytes of a UTF-8 character while the door sends code page 437, CharReady waits
// up to keyHoldMs for the rest (below).
//
// Character set: on a caller's terminal that reads UTF-8 (BROGH_CHARSET=utf8, or
// "auto" and the terminal's answer to a probe at Open says so) the door's code page
// 437 bytes are translated on their way out; with code page 437 they go out as they
// are. In both, every clear screen is followed by a cursor home, and the caller's
// well-formed UTF-8 characters come in as code page 437 keys (charset_codec.h), above
// the telnet layer. With code page 437 a byte that may begin a UTF-8 character
// (C2-F4: box drawing, Greek and math glyphs to a code page 437 caller) is held until
// the next byte tells, or keyHoldMs passes without one: the bytes of one character
// leave the caller's terminal in one write and arrive together or a moment apart,
// while a code page 437 caller's lone key must not wait for the key after it.
//
// Carrier: false after a hang-up signal, after DTR was dropped on a channel without
// modem lines, and as soon as the line reports the caller gone (DCD low, the other
// side closed, a read or write failed); keys still queued then are thrown away.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "door/serial.h"
#include "door/serial/channel.h"
#include "door/serial/charset_codec.h"
#include "door/serial/charset_probe.h"
#include "door/serial/cr_filter.h"
#include "door/serial/telnet_codec.h"

namespace serial {

inline constexpr int kDefaultStallMs = 30000;
// At the end, the longest the link waits, all in all, for the reader to take the last
// bytes (and Flush's bound once the program is ending).
inline constexpr int kCloseGraceMs = 1000;
inline constexpr int kDefaultKeyHoldMs = 50;

struct LinkSettings {
  ChannelRequest channel;
  int stallMs = kDefaultStallMs;
  // The caller's character set; unset: what BROGH_CHARSET says.
  std::optional<CallerCharset> charset;
  // With code page 437, how long a possible start of a UTF-8 character waits for its
  // rest before it counts as the caller's own keys.
  int keyHoldMs = kDefaultKeyHoldMs;
  // Opens the channel in place of OpenChannel (a test's own, e.g. a serial port with a
  // fake modem line); unset in the programs.
  std::function<std::unique_ptr<Channel>(const ChannelRequest&)> openChannel;
};

class BufferedLink : public SerialLink {
 public:
  static constexpr size_t kSendThreshold = 32 * 1024;
  static constexpr size_t kInputCap = 64 * 1024;
  // Past this much unsent output a Send waits for room (the stall limit applies).
  static constexpr size_t kQueueCap = 256 * 1024;

  explicit BufferedLink(LinkSettings settings);
  ~BufferedLink() override;

  bool Open() override;
  void Send(std::string_view bytes) override;
  bool CharReady() override;
  uint8_t ReadChar() override;
  bool Carrier() override;
  void SetDtr(bool on) override;
  void Flush() override;
  void Purge() override;
  void Close() override;
  int WaitFd() const override;

  // Puts what the channel takes now of the transmit queue on its way, without waiting
  // (what the idle flush hook calls); true when bytes went out.
  bool SendQueued() override;
  bool InputBuffered() const override { return InputWaiting(); }

 private:
  void Pull();
  void Take(std::string_view received);
  void Lost();
  size_t WriteWhatFits();
  void SendAll(int64_t untilMs);
  void FlushBy(int64_t untilMs);
  int64_t LeaveBy();
  bool WaitWritable(int64_t deadline);
  void WatchPending();
  void StopWatching();
  bool InputWaiting() const { return inPos_ < in_.size(); }
  void QueueWire(std::string_view bytes);
  // Character set (buffered_link_charset.cc).
  void StartCharset();
  void ProbeCharset();
  void ReadFor(int64_t ms, const std::function<bool()>& settled);
  void UseCharset(CallerCharset charset);
  std::string_view Translated(std::string_view data);
  std::string_view Decoded(std::string_view data);
  std::string_view KeysOf(std::string_view data);
  void AwaitRestOfKey();
  void Admit(std::string_view keys);

  LinkSettings settings_;
  std::unique_ptr<Channel> channel_;
  std::unique_ptr<TelnetCodec> telnet_;
  std::optional<CrFilter> crFilter_;
  std::string out_;
  std::string in_;
  size_t inPos_ = 0;
  std::optional<CallerEncoder> encoder_;
  std::optional<CallerDecoder> decoder_;
  bool awaitingRest_ = false;  // AwaitRestOfKey is reading on
  std::optional<CharsetProbe> probe_;  // until no cursor report can come any more
  bool probing_ = false;               // the caller's keys wait for the probe's answer
  std::string decoded_, filtered_, probed_, translated_, encoded_;  // scratch
  bool gone_ = false;
  bool sending_ = false;
  int64_t blockedSince_ = -1;  // last progress while output is pending; -1: none pending
  size_t nextSendAt_ = kSendThreshold;
  int64_t leaveBy_ = -1;  // once leaving began: the moment every wait of it ends
  bool looksAtCarrier_ = false;
};

}  // namespace serial
