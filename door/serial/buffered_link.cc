#include "door/serial/buffered_link.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "door/serial/channel_io.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/programend.h"
#include "platform/signals.h"

namespace serial {
namespace {
constexpr size_t kReadChunk = 4096;
constexpr int kReadsPerPull = 16;
constexpr size_t kMaxWrite = 64 * 1024;

// The open links, whose queues the idle flush hook sends before every wait.
std::vector<BufferedLink*>& OpenLinks() {
  static std::vector<BufferedLink*> links;
  return links;
}

void SendAllQueues() {
  for (BufferedLink* link : OpenLinks()) link->SendQueued();
}

// A carrier that no descriptor reports (a serial port's DCD) is looked at by the waits.
bool AnyCarrierLost() {
  bool lost = false;
  for (BufferedLink* link : OpenLinks()) lost = !link->Carrier() || lost;
  return lost;
}

void Forget(BufferedLink* link) { std::erase(OpenLinks(), link); }
}  // namespace

BufferedLink::BufferedLink(LinkSettings settings) : settings_(std::move(settings)) {}

// Dropped without Close: what is queued is thrown away, the line is still restored.
BufferedLink::~BufferedLink() {
  Forget(this);
  if (channel_) StopWatching();
  if (channel_) channel_->Close();
}

bool BufferedLink::Open() {
  if (channel_) return true;
  channel_ = settings_.openChannel ? settings_.openChannel(settings_.channel) : OpenChannel(settings_.channel);
  if (!channel_) return false;
  gone_ = false;
  blockedSince_ = -1;
  leaveBy_ = -1;
  nextSendAt_ = kSendThreshold;
  out_.clear();
  in_.clear();
  inPos_ = 0;
  if (channel_->SpeaksTelnet()) {
    telnet_ = std::make_unique<TelnetCodec>();
    telnet_->Start(out_);
  }
  crFilter_.emplace(telnet_ != nullptr);
  OpenLinks().push_back(this);
  idle::AddFlushHook(&SendAllQueues, /*callerFirst=*/true);
  if (int every = channel_->CarrierLookMs(); every > 0) {
    idle::SetCarrierLook(every, &AnyCarrierLost);
    looksAtCarrier_ = true;
  }
  StartCharset();
  return true;
}

void BufferedLink::Send(std::string_view bytes) {
  if (!channel_ || gone_) return;
  if (encoder_) {
    encoded_.clear();
    encoder_->Encode(bytes, encoded_);
    bytes = encoded_;
  }
  QueueWire(bytes);
  if (out_.size() >= nextSendAt_) {
    SendQueued();
    nextSendAt_ = out_.size() + kSendThreshold;
  }
  if (out_.size() > kQueueCap) SendAll(idle::kNever);
}

void BufferedLink::QueueWire(std::string_view bytes) {
  if (telnet_) {
    telnet_->Encode(bytes, out_);
  } else {
    out_.append(bytes);
  }
}

bool BufferedLink::CharReady() {
  if (!InputWaiting()) Pull();
  return InputWaiting();
}

uint8_t BufferedLink::ReadChar() {
  if (!CharReady()) return 0;
  auto byte = static_cast<uint8_t>(in_[inPos_++]);
  if (inPos_ == in_.size()) {
    in_.clear();
    inPos_ = 0;
  }
  return byte;
}

// A caller who hung up is gone at once, however many keys are still queued: they
// are thrown away unplayed, so a dead line never plays on for minutes.
bool BufferedLink::Carrier() {
  if (!channel_) return false;
  if (!gone_ && (HangupSignalled() || !channel_->Carrier())) Lost();
  return !gone_;
}

void BufferedLink::SetDtr(bool on) {
  if (!channel_ || gone_) return;
  channel_->SetDtr(on);
  if (on) return;
  in_.clear();
  inPos_ = 0;
  // A modem takes a moment to hang up and then drops DCD; any other channel has
  // just ended the connection.
  if (!channel_->Carrier()) Lost();
}

void BufferedLink::Flush() {
  if (!channel_) return;
  FlushBy(ProgramEnding() ? LeaveBy() : idle::kNever);
}

// The one deadline of leaving, from the first flush or close once the program ends.
int64_t BufferedLink::LeaveBy() {
  if (leaveBy_ < 0) leaveBy_ = MonotonicMs() + kCloseGraceMs;
  return leaveBy_;
}

void BufferedLink::FlushBy(int64_t untilMs) {
  SendAll(untilMs);
  if (!gone_) channel_->Drain(settings_.stallMs, untilMs);
}

void BufferedLink::Purge() {
  out_.clear();
  blockedSince_ = -1;
  WatchPending();
  if (channel_ && !gone_) channel_->Discard();
}

// One deadline for the whole of leaving (a flush at the end included): the queue, the
// device's own queue and the reader's moment all end by it, and a termination or hang-up signal ends them at once.
// What the caller has not taken by then is dropped.
void BufferedLink::Close() {
  if (!channel_) return;
  int64_t until = LeavingSignalled() ? MonotonicMs() : LeaveBy();
  FlushBy(until);
  // A BBS may stop reading as soon as the door exits: the last screen must be taken
  // before the line closes.
  if (!gone_ && channel_->Carrier()) {
    int64_t left = until - MonotonicMs();
    if (left > 0) channel_->AwaitReader(static_cast<int>(left));
  }
  Forget(this);
  StopWatching();
  channel_->Close();
  channel_.reset();
  telnet_.reset();
  encoder_.reset();
  decoder_.reset();
  probe_.reset();
  out_.clear();
  in_.clear();
  inPos_ = 0;
}

int BufferedLink::WaitFd() const { return channel_ && !gone_ ? channel_->ReadFd() : -1; }

bool BufferedLink::SendQueued() {
  if (sending_ || !channel_ || out_.empty()) return false;
  if (gone_) {
    out_.clear();
    return false;
  }
  sending_ = true;
  size_t sent = WriteWhatFits();
  if (!gone_ && blockedSince_ >= 0 && MonotonicMs() - blockedSince_ >= settings_.stallMs) Lost();
  sending_ = false;
  WatchPending();
  return sent > 0;
}

size_t BufferedLink::WriteWhatFits() {
  size_t sent = 0;
  while (sent < out_.size()) {
    Io io = channel_->Write(out_.data() + sent, std::min(out_.size() - sent, kMaxWrite));
    if (io.gone) {
      Lost();
      return sent;
    }
    if (io.bytes == 0) break;
    sent += io.bytes;
  }
  out_.erase(0, sent);
  // The stall clock runs from the last progress while output is pending.
  if (out_.empty()) {
    blockedSince_ = -1;
  } else if (sent > 0 || blockedSince_ < 0) {
    blockedSince_ = MonotonicMs();
  }
  return sent;
}

void BufferedLink::SendAll(int64_t untilMs) {
  if (sending_ || !channel_ || out_.empty()) return;
  if (gone_) {
    out_.clear();
    return;
  }
  sending_ = true;
  // Whatever way this ends (a termination signal may end the program from the wait),
  // the queue keeps its order and the waits know what is pending.
  struct Done {
    BufferedLink* link;
    ~Done() {
      link->sending_ = false;
      link->WatchPending();
    }
  } done{this};
  for (;;) {
    WriteWhatFits();
    if (gone_ || out_.empty()) return;
    int64_t stallAt = blockedSince_ + settings_.stallMs;
    int64_t now = MonotonicMs();
    if (now >= stallAt) return Lost();
    if (now >= untilMs) {
      out_.clear();  // the caller had its moment
      blockedSince_ = -1;
      return;
    }
    if (!WaitWritable(std::min(stallAt, untilMs))) {
      if (HangupSignalled()) return Lost();
      out_.clear();  // a termination signal while the program ends
      blockedSince_ = -1;
      return;
    }
  }
}

// Blocks until the channel may take output or the deadline passes (true: the loop
// above looks again). False when a signal says to stop: a hang-up, or a termination
// while the program is already ending (before that, the termination ends the program
// from here).
bool BufferedLink::WaitWritable(int64_t deadline) {
  for (;;) {
    if (HangupSignalled()) return false;
    if (TerminationSignal() != 0) {
      if (ProgramEnding()) return false;
      idle::CheckTermination();
    }
    int64_t left = deadline - MonotonicMs();
    if (left <= 0) return true;
    pollfd fds[2] = {{channel_->WriteFd(), POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}};
    int n = poll(fds, 2, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    if (n < 0 && errno != EINTR) return true;
    if (n > 0 && fds[1].revents != 0) DrainSignalWakeFd();
    if (n > 0 && fds[0].revents != 0) return true;  // room, or an error the write reports
  }
}

// The waits watch the channel for room while output is pending, until the moment the
// caller counts as gone.
void BufferedLink::WatchPending() {
  if (CurrentSerialLink() != this) return;
  bool pending = channel_ && !gone_ && !out_.empty();
  idle::WatchOutput(pending ? channel_->WriteFd() : -1,
                    pending && blockedSince_ >= 0 ? blockedSince_ + settings_.stallMs : idle::kNever);
}

void BufferedLink::StopWatching() {
  if (CurrentSerialLink() == this) {
    idle::Watch(idle::Source::Link, -1);
    idle::WatchOutput(-1, idle::kNever);
  }
  if (looksAtCarrier_) idle::SetCarrierLook(0, nullptr);
  looksAtCarrier_ = false;
}

void BufferedLink::Pull() {
  if (!channel_ || gone_) return;
  char buffer[kReadChunk];
  for (int i = 0; i < kReadsPerPull; ++i) {
    Io io = channel_->Read(buffer, sizeof buffer);
    if (io.gone) return Lost();
    if (io.bytes == 0) return;
    Take(std::string_view(buffer, io.bytes));
    if (io.bytes < sizeof buffer) return;  // drained: spare the read that says so
  }
}

void BufferedLink::Take(std::string_view received) {
  std::string_view data = received;
  if (telnet_) {
    decoded_.clear();
    telnet_->Decode(received, decoded_, out_);  // answers to negotiation queue up
    data = decoded_;
  }
  Admit(Translated(data));
}

// The caller's keys, in code page 437, join the receive queue.
void BufferedLink::Admit(std::string_view keys) {
  filtered_.clear();
  crFilter_->Apply(keys, filtered_);
  if (inPos_ > 0) {
    in_.erase(0, inPos_);
    inPos_ = 0;
  }
  size_t room = kInputCap - std::min(kInputCap, in_.size());
  in_.append(filtered_, 0, std::min(room, filtered_.size()));
}

// The channel failed or the caller left: nothing more is sent, and the descriptor is
// no longer watched, so a wait cannot wake over and over for a dead line.
void BufferedLink::Lost() {
  gone_ = true;
  out_.clear();
  blockedSince_ = -1;
  in_.clear();
  inPos_ = 0;
  StopWatching();
}

}  // namespace serial
