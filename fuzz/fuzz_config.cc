// brogh.cfg: the door's lines (drop type, rate) as its text helpers read them, the
// game's lines 6 to 8, and the values of the command-line switches.
#include <cstdlib>

#include "door/dropfiles.h"
#include "door/switchvalues.h"
#include "door/text.h"
#include "fuzz/fuzz_support.h"
#include "game/gameconfig.h"
#include "platform/programend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Bytes(data, size);
  std::vector<std::string> lines = SplitTextLines(text, 8);
  lines.resize(8);
  std::string name = TrimBoth(lines[1]);
  std::string first = SplitAt(' ', name);
  (void)first;
  (void)UpperCase(TrimBoth(lines[2]));
  (void)TextToInt(TrimBoth(lines[3]));
  try {
    GameConfig config = ParseGameConfig(text);
    if (config.LogPath.find('\n') != std::string::npos) std::abort();  // one line, kept whole
  } catch (const RunTimeError& error) {
    if (error.number != kInvalidNumericFormat) std::abort();
  }
  // Each line as a switch value.
  for (const std::string& line : lines) {
    if (auto node = NodeNumberFrom(line); node && *node == 0) std::abort();
    if (auto path = DropPathFrom(line); path && (path->size() > kDropPathCapacity || path->back() != '/')) std::abort();
  }
  return 0;
}
