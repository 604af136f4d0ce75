// What the door sends the caller, shown on the local console through the local ANSI
// interpreter: any bytes, sequences split anywhere. The cursor stays on the screen.
#include <cstdlib>

#include "door/ansilocal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshDoor(false);
  std::string_view text = fuzz::Bytes(data, size);
  size_t piece = size == 0 ? 1 : 1 + data[0] % 8;
  while (!text.empty()) {
    LocalAnsiWrite(text.substr(0, piece));
    text.remove_prefix(std::min(piece, text.size()));
    int x = ConsoleCursorX(), y = ConsoleCursorY();
    if (x < 1 || x > 80 || y < 1 || y > 25) std::abort();
  }
  return 0;
}
