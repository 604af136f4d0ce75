// Pipe-code texts (hints are typed by callers): the door's writer to caller and
// console, and the editor's own writer.
#include "door/output.h"
#include "editor/pipewriter.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Bytes(data, size);
  fuzz::FreshDoor(true);
  DoorWritePipe(text);
  DoorWritePipeLn(text);
  fuzz::FreshDoor(false);
  ConsoleWritePipe(text);
  ConsoleWritePipeLn(text);
  return 0;
}
