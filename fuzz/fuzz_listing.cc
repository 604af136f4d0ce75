// The editor's word listing over a words.dat of any bytes (hints carry pipe codes),
// paged through and left with the keys a sysop presses.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "editor/editorstate.h"
#include "editor/listing.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

namespace {
void InScratchDirectory() {
  static bool done = false;
  if (done) return;
  char templ[] = "/tmp/brogh-fuzz-listing-XXXXXX";
  if (!mkdtemp(templ) || chdir(templ) != 0) std::abort();
  done = true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InScratchDirectory();
  int fd = open("words.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || !WriteAll(fd, data, size)) std::abort();
  close(fd);
  fuzz::FreshDoor(false);
  Editor = EditorState{};
  // Next page, back a page, next page, then Esc; spare Escs for a listing that asks more.
  ConsoleInjectKeys(std::string("\r") + "P" + "\r" + std::string(8, '\x1b'));
  ListWords();
  return 0;
}
