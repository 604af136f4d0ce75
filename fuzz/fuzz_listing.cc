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
// The listing reads words.dat from the current directory: each input is listed in a
// scratch directory of its own, and the fuzzer's own directory is current again after.
class InScratchDirectory {
 public:
  InScratchDirectory() {
    static std::string scratch;
    if (scratch.empty()) {
      char templ[] = "/tmp/brogh-fuzz-listing-XXXXXX";
      if (!mkdtemp(templ)) std::abort();
      scratch = templ;
    }
    home_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home_ < 0 || chdir(scratch.c_str()) != 0) std::abort();
  }
  ~InScratchDirectory() {
    if (fchdir(home_) != 0) std::abort();
    close(home_);
  }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  int home_ = -1;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InScratchDirectory scratch;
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
