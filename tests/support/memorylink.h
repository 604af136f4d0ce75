#pragma once
// An in-memory link for tests: bytes sent are recorded, bytes to receive are queued,
// the carrier can be switched, and every call is counted.

#include <deque>
#include <string>

#include "door/serial.h"

class MemoryLink : public SerialLink {
 public:
  std::string sent;             // every byte sent, in order
  std::deque<uint8_t> incoming;  // bytes the caller "typed"
  bool carrier = true;
  bool openResult = true;
  bool dtr = true;
  int opens = 0, closes = 0, flushes = 0, purges = 0, sends = 0;

  void Type(std::string_view bytes) {
    for (char c : bytes) incoming.push_back(static_cast<uint8_t>(c));
  }
  std::string TakeSent() {
    std::string out;
    out.swap(sent);
    return out;
  }

  bool Open() override { ++opens; return openResult; }
  void Send(std::string_view bytes) override { ++sends; sent.append(bytes); }
  bool CharReady() override { return !incoming.empty(); }
  uint8_t ReadChar() override {
    if (incoming.empty()) return 0;
    uint8_t b = incoming.front();
    incoming.pop_front();
    return b;
  }
  bool Carrier() override { return carrier; }
  void SetDtr(bool on) override {
    dtr = on;
    if (!on) carrier = false;  // the modem hangs up
  }
  void Flush() override { ++flushes; }
  void Purge() override { ++purges; }
  void Close() override { ++closes; }
};
