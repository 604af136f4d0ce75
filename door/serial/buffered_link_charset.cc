// The caller's character set on a BufferedLink: chosen at Open from the settings or
// BROGH_CHARSET, probed when it is "auto", and applied to every byte both ways (the
// clear screen's home and the UTF-8 keys in every character set).
#include <poll.h>

#include <cerrno>
#include <cstdlib>

#include "door/serial/buffered_link.h"
#include "platform/clock.h"
#include "platform/signals.h"

namespace serial {
namespace {
// An unknown setting keeps the bytes of old: a caller on a code page 437 terminal
// sees what always worked, and nothing is sent that such a terminal cannot take.
CallerCharset CharsetFromEnvironment() {
  const char* setting = std::getenv("BROGH_CHARSET");
  return ParseCallerCharset(setting ? setting : "").value_or(CallerCharset::Cp437);
}
}  // namespace

void BufferedLink::StartCharset() {
  CallerCharset charset = settings_.charset.value_or(CharsetFromEnvironment());
  if (charset == CallerCharset::Auto) return ProbeCharset();
  UseCharset(charset);
}

void BufferedLink::UseCharset(CallerCharset charset) {
  encoder_.emplace(charset);
  decoder_.emplace(charset);
}

// Reads from the caller (answering telnet at once) until `settled` says so, `ms` pass,
// the line goes, or a hang-up or termination signal comes: the key waits then deal
// with those.
void BufferedLink::ReadFor(int64_t ms, const std::function<bool()>& settled) {
  int64_t deadline = MonotonicMs() + ms;
  while (!gone_ && !settled() && !HangupSignalled() && TerminationSignal() == 0) {
    int64_t left = deadline - MonotonicMs();
    if (left <= 0) break;
    pollfd fds[2] = {{channel_->ReadFd(), POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    int n = poll(fds, 2, static_cast<int>(left));
    if (n < 0 && errno != EINTR) break;
    if (n > 0 && fds[1].revents != 0) DrainSignalWakeFd();  // the flags say what came
    if (n > 0 && fds[0].revents != 0) {
      Pull();
      SendQueued();  // answers to telnet negotiation
    }
  }
}

// Sends the probe and waits, in poll, for the terminal's answer or the end of its
// time. Keys the caller types meanwhile are kept and count once the set is known. A
// hang-up or a termination signal ends the wait; the key waits then deal with them.
void BufferedLink::ProbeCharset() {
  probe_.emplace();
  probing_ = true;
  QueueWire(CharsetProbe::Request());
  SendQueued();
  ReadFor(CharsetProbe::kAnswerMs, [this] { return probe_->Answered(); });
  probing_ = false;
  probe_->GiveUp();
  if (gone_) return;
  QueueWire(probe_->Cleanup());
  UseCharset(probe_->Result());
  probed_ = probe_->TakeKeys();
  if (!probe_->Listening()) probe_.reset();
  Admit(KeysOf(probed_));
}

// Received data (telnet taken out) as the caller's code page 437 keys: a cursor
// report from the probe taken out, UTF-8 decoded.
std::string_view BufferedLink::Translated(std::string_view data) {
  if (probe_) {
    probe_->Feed(data);
    if (probing_) return {};
    probed_ = probe_->TakeKeys();
    if (!probe_->Listening()) probe_.reset();
    data = probed_;
  }
  return KeysOf(data);
}

std::string_view BufferedLink::Decoded(std::string_view data) {
  if (!decoder_) return data;
  translated_.clear();
  decoder_->Decode(data, translated_);
  return translated_;
}

// The keys of received data. When it ends in a byte held for the next one, the keys
// before it join the queue at once and the rest is read on for (AwaitRestOfKey);
// every key has then joined the queue, in order.
std::string_view BufferedLink::KeysOf(std::string_view data) {
  std::string_view keys = Decoded(data);
  if (awaitingRest_ || !decoder_ || !decoder_->HoldsKeys()) return keys;
  Admit(keys);
  AwaitRestOfKey();
  return {};
}

// Reads on, in poll, until the held bytes are settled: the next byte completes a
// UTF-8 character or shows they were keys of their own, or keyHoldMs passes and they
// count as keys. A hang-up or a termination signal ends the wait; the key waits then
// deal with them.
void BufferedLink::AwaitRestOfKey() {
  awaitingRest_ = true;
  SendQueued();  // what is owed to the caller does not wait for this
  ReadFor(settings_.keyHoldMs, [this] { return !decoder_->HoldsKeys(); });
  awaitingRest_ = false;
  if (gone_ || !decoder_->HoldsKeys()) return;
  translated_.clear();
  decoder_->Release(translated_);
  Admit(translated_);
}

}  // namespace serial
