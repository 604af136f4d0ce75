// The dos door's line input takes what a caller types as text: 32 to 126, the
// characters 128-255, Backspace and Tab, and the 0 that leads an extended key (its
// scan code follows as a character). DEL is dropped; only Backspace erases.
#include "door/input.h"
#include "door/lineinput_rules.h"

namespace {
constexpr uint8_t kDelete = 127;
}  // namespace

bool LineInputTakes(uint8_t key) {
  return key == 0 || key == kBackspace || key == kTab || (key >= 32 && key != kDelete);
}

bool LineInputErases(uint8_t key) { return key == kBackspace; }
