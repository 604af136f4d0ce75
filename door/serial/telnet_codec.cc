#include "door/serial/telnet_codec.h"

#include <libtelnet.h>

namespace serial {
namespace {
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};
}  // namespace

TelnetCodec::TelnetCodec() : telnet_(telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this)) {}

TelnetCodec::~TelnetCodec() {
  if (telnet_) telnet_free(telnet_);
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto* codec = static_cast<TelnetCodec*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (codec->data_) codec->data_->append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      if (codec->wire_) codec->wire_->append(event->data.buffer, event->data.size);
      break;
    default:  // negotiation is answered by libtelnet; commands and errors are ignored
      break;
  }
}

void TelnetCodec::Start(std::string& wire) {
  if (!telnet_) return;
  wire_ = &wire;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  wire_ = nullptr;
}

void TelnetCodec::Decode(std::string_view received, std::string& data, std::string& wire) {
  if (!telnet_) {  // no memory for the protocol state: pass the bytes through
    data.append(received);
    return;
  }
  data_ = &data;
  wire_ = &wire;
  telnet_recv(telnet_, received.data(), received.size());
  data_ = nullptr;
  wire_ = nullptr;
}

void TelnetCodec::Encode(std::string_view bytes, std::string& wire) {
  if (!telnet_) {
    wire.append(bytes);
    return;
  }
  wire_ = &wire;
  telnet_send(telnet_, bytes.data(), bytes.size());
  wire_ = nullptr;
}

}  // namespace serial
