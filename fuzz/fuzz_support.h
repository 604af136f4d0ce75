#pragma once
// Shared set-up of the fuzz targets: a fresh door with a headless console (nothing is
// drawn anywhere), and a caller's link that hangs up once every byte is read, so an
// input that leaves a key wait unanswered ends the run instead of waiting for ever.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "door/serial.h"
#include "platform/idle.h"
#include "tests/support/memorylink.h"

namespace fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

class DrainingLink : public MemoryLink {
 public:
  bool Carrier() override { return carrier && !incoming.empty(); }
};

// A door for one input: headless console, ANSI on, no status line or time limit;
// remote with `callerKeys` queued on a link that hangs up when they are read.
inline MemoryLink* FreshDoor(bool remote, std::string_view callerKeys = {}) {
  idle::Reset();
  ConsoleResetForTest();
  Door = DoorState{};
  LocalAnsiReset();
  Door.StatusLineOn = false;
  Door.TimeLimitOn = false;
  Door.InactivityMinutes = 5;
  Door.LocalOnly = !remote;
  Door.AnsiOn = true;
  Door.Graphics = 3;
  auto link = std::make_unique<DrainingLink>();
  link->Type(callerKeys);
  MemoryLink* raw = link.get();
  SetSerialLink(std::move(link));
  ResetIdleTimer();
  return raw;
}

// Splits the input at the first "\n--\n": two texts from one input.
inline std::pair<std::string_view, std::string_view> SplitInTwo(std::string_view input) {
  size_t at = input.find("\n--\n");
  if (at == std::string_view::npos) return {input, {}};
  return {input.substr(0, at), input.substr(at + 4)};
}

}  // namespace fuzz
