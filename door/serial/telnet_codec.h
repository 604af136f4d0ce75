#pragma once
// The telnet layer of a socket link, on libtelnet: commands and option negotiation
// from the caller are taken out of the input (and answered), an IAC byte sent is
// doubled. At the start the door offers to echo and to suppress go-ahead, which puts
// a telnet client into character-at-a-time mode (the door echoes what it wants
// shown); binary mode is accepted when the client asks for it, and every other
// option is refused.

#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace serial {

class TelnetCodec {
 public:
  TelnetCodec();
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // The door's opening negotiation, appended to `wire`.
  void Start(std::string& wire);
  // Caller's data bytes go to `data`, the answers to negotiation to `wire`.
  void Decode(std::string_view received, std::string& data, std::string& wire);
  // The door's bytes, escaped, appended to `wire`.
  void Encode(std::string_view bytes, std::string& wire);

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;
  std::string* wire_ = nullptr;
};

}  // namespace serial
