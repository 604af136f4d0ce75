// The os2 door's line input takes every character from 32 to 255, DEL among them,
// and Backspace and Tab; DEL erases like Backspace. Every other control key is
// dropped.
#include "door/input.h"
#include "door/lineinput_rules.h"

namespace {
constexpr uint8_t kDelete = 127;
}  // namespace

bool LineInputTakes(uint8_t key) { return key == kBackspace || key == kTab || key >= 32; }

bool LineInputErases(uint8_t key) { return key == kBackspace || key == kDelete; }
