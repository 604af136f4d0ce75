// The line and field inputs: the caller's keys into the door's line input (the link
// hangs up when they run out), the sysop's keys into the editor's field.
#include <cstdlib>

#include "door/input.h"
#include "editor/fieldinput.h"
#include "fuzz/fuzz_support.h"
#include "platform/programend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int width = data[0] % 90;  // past the screen's width too
  std::string_view keys = fuzz::Bytes(data + 1, size - 1);
  fuzz::FreshDoor(true, keys);
  try {
    std::string line = DoorReadLine(width, 11, 1);
    if (line.size() > static_cast<size_t>(width)) std::abort();
  } catch (const ProgramEnd&) {
    // the caller hung up with the keys read
  }
  fuzz::FreshDoor(false);
  // Enter ends the field; twice, in case the input ends in the 0 of an extended key.
  ConsoleInjectKeys(std::string(keys) + "\r\r");
  std::string field = ReadField(width, 1 + data[0] % 80, 19, 15, 1, '.');
  if (field.size() > static_cast<size_t>(width)) std::abort();
  return 0;
}
