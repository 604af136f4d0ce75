// Every door a test starts offers its sysop console on a socket under the runtime
// directory: the tests give them one of their own (XDG_RUNTIME_DIR, inherited by the
// programs they start), so nothing lands in the machine's /tmp or /run, and remove it
// at the end.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
struct PrivateRuntimeDir {
  PrivateRuntimeDir() {
    std::string base = (std::filesystem::temp_directory_path() / "brogh-test-run-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr) return;
    path = base;
    owner = getpid();
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~PrivateRuntimeDir() {
    std::error_code ignored;
    if (!path.empty() && getpid() == owner) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
  pid_t owner = 0;
} runtimeDir;
}  // namespace
