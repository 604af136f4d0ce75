// Reading the small text files that come from outside (configuration, drop files).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files.h"
#include "platform/idle.h"

namespace {
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};
}  // namespace

SmallFile ReadSmallFile(const std::string& path, size_t cap) {
  SmallFile file;
  // O_NONBLOCK: opening a FIFO that has no writer, or a device, returns at once.
  OpenFile fd(open(ResolveFileName(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    file.error = errno;
    file.status = errno == ENOENT ? SmallFileStatus::Missing : SmallFileStatus::Unopenable;
    return file;
  }
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) {
    file.error = errno;
    file.status = SmallFileStatus::Unopenable;
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    file.status = SmallFileStatus::NotAPlainFile;
    return file;
  }
  size_t expected = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  file.bytes.resize(expected < cap ? expected + 1 : cap);  // + 1 sees a file that grew
  size_t have = 0;
  while (have < file.bytes.size()) {
    idle::CheckTermination();
    ssize_t n = read(fd.Get(), file.bytes.data() + have, file.bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file.error = errno;
      file.status = SmallFileStatus::ReadFailed;
      file.bytes.clear();
      return file;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
    if (have == file.bytes.size() && have < cap) file.bytes.resize(std::min(cap, have * 2));
  }
  file.bytes.resize(have);
  file.status = SmallFileStatus::Read;
  return file;
}
