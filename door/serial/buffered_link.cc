#include "door/serial/buffered_link.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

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

void Forget(BufferedLink* link) { std::erase(OpenLinks(), link); }
}  // namespace

BufferedLink::BufferedLink(LinkSettings settings) : settings_(std::move(settings)) {}

// Dropped without Close: what is queued is thrown away, the line is still restored.
BufferedLink::~BufferedLink() {
  Forget(this);
  if (channel_) channel_->Close();
}

bool BufferedLink::Open() {
  if (channel_) return true;
  channel_ = OpenChannel(settings_.channel);
  if (!channel_) return false;
  gone_ = false;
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
  if (out_.size() >= kSendThreshold) SendQueued();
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
  SendQueued();
  if (!gone_) channel_->Drain(settings_.stallMs);
}

void BufferedLink::Purge() {
  out_.clear();
  if (channel_ && !gone_) channel_->Discard();
}

void BufferedLink::Close() {
  if (!channel_) return;
  Flush();
  // A BBS may stop reading as soon as the door exits: the last screen must be taken
  // before the line closes.
  if (!gone_ && channel_->Carrier()) channel_->AwaitReader(kCloseGraceMs);
  Forget(this);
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
  size_t sent = 0;
  // Whatever way this ends (a termination signal may end the program from the wait),
  // the bytes written leave the queue and the rest keeps its order.
  struct Done {
    BufferedLink* link;
    size_t& sent;
    ~Done() {
      link->out_.erase(0, std::min(sent, link->out_.size()));
      link->sending_ = false;
    }
  } done{this, sent};
  int64_t lastProgress = MonotonicMs();
  while (sent < out_.size()) {
    Io io = channel_->Write(out_.data() + sent, std::min(out_.size() - sent, kMaxWrite));
    if (io.gone) {
      Lost();
      return false;
    }
    if (io.bytes > 0) {
      sent += io.bytes;
      lastProgress = MonotonicMs();
    } else if (!WaitWritable(lastProgress + settings_.stallMs)) {
      Lost();
      return false;
    }
  }
  return true;
}

// Blocks until the channel takes output. False when the caller is to count as gone:
// no room for stallMs, a hang-up signal, or a termination while the program ends.
bool BufferedLink::WaitWritable(int64_t deadline) {
  for (;;) {
    int64_t left = deadline - MonotonicMs();
    if (left <= 0) return false;
    pollfd fds[2] = {{channel_->WriteFd(), POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}};
    int n = poll(fds, 2, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    if (n < 0 && errno != EINTR) return false;
    if (n > 0 && fds[1].revents != 0) DrainSignalWakeFd();
    if (HangupSignalled()) return false;
    if (TerminationSignal() != 0) {
      if (ProgramEnding()) return false;
      idle::CheckTermination();
    }
    if (n > 0 && fds[0].revents != 0) return true;  // room, or an error the write reports
  }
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
  in_.clear();
  inPos_ = 0;
  if (CurrentSerialLink() == this) idle::Watch(idle::Source::Link, -1);
}

}  // namespace serial
