// The BBS's drop files: the text is cut into lines and read as DOOR.SYS and as
// DORINFOn.DEF.
#include <cstdlib>

#include "door/dropfiles.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = SplitTextLines(fuzz::Bytes(data, size));
  for (const std::string& line : lines)
    if (line.size() > 255) std::abort();
  DropInfo doorSys = ParseDoorSys(lines);
  DropInfo dorinfo = ParseDorinfo(lines);
  // The start-up caps the minutes; the name is a text of 255 characters at most.
  if (doorSys.UserName.size() > 255 || dorinfo.UserName.size() > 255) std::abort();
  return 0;
}
