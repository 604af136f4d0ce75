// The caller's character set on a BufferedLink: chosen at Open from the settings or
// BROGH_CHARSET, probed when it is "auto", and applied to every byte both ways.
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
  if (charset == CallerCharset::Utf8) {
    encoder_.emplace();
    decoder_.emplace();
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
  int64_t deadline = MonotonicMs() + CharsetProbe::kAnswerMs;
  while (!gone_ && !probe_->Answered() && !HangupSignalled() && TerminationSignal() == 0) {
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
  probing_ = false;
  probe_->GiveUp();
  if (gone_) return;
  QueueWire(probe_->Cleanup());
  if (probe_->Result() == CallerCharset::Utf8) {
    encoder_.emplace();
    decoder_.emplace();
  }
  probed_ = probe_->TakeKeys();
  if (!probe_->Listening()) probe_.reset();
  Admit(Decoded(probed_));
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
  return Decoded(data);
}

std::string_view BufferedLink::Decoded(std::string_view data) {
  if (!decoder_) return data;
  translated_.clear();
  decoder_->Decode(data, translated_);
  return translated_;
}

}  // namespace serial
