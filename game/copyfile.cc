// CopyFile: the block copy the score save uses. The destination is built beside the
// target under a private name and renamed over it only when whole, so a crash or a
// full disk part-way leaves the old destination as it was instead of a torn file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "game/widgets.h"
#include "platform/files.h"
#include "platform/programend.h"

namespace {

constexpr size_t kBlockSize = 2048;

enum CopyResult { kCopied = 0, kSameName = 1, kNoSource = 2, kNoDestination = 3, kDestinationFull = 4 };

// Out of room: the copy reports a full destination instead of a run-time error.
bool IsFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes now; false (errno set) when the close reports a late write error.
  bool Close() {
    if (fd_ < 0) return true;
    int rc = close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

// The half-built copy; removed again unless it was renamed into place.
class StagingFile {
 public:
  explicit StagingFile(const std::string& target) {
    auto slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    static unsigned serial = 0;
    path_ = dir + "." + base + ".partial-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  ~StagingFile() {
    if (fd_ >= 0) close(fd_);
    if (!kept_) unlink(path_.c_str());
  }
  StagingFile(const StagingFile&) = delete;
  StagingFile& operator=(const StagingFile&) = delete;

  bool Valid() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  const std::string& Path() const { return path_; }
  bool Close() {
    int rc = close(fd_);
    fd_ = -1;
    return rc == 0;
  }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

ssize_t ReadBlock(int fd, char* buffer) {
  for (;;) {
    ssize_t n = read(fd, buffer, kBlockSize);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// A failed write or sync: a full destination is a result, anything else a run-time error.
int FullOrFail(int error) {
  if (IsFull(error)) return kDestinationFull;
  FailFileError(error);
}

}  // namespace

int CopyFile(const std::string& source, const std::string& destination) {
  if (source == destination) return kSameName;
  Descriptor in(open(ResolveFileName(source).c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.Valid()) return kNoSource;

  std::string target = ResolveFileName(destination);
  struct stat from {}, to {};
  if (fstat(in.Get(), &from) != 0) FailFileError(errno);
  bool exists = stat(target.c_str(), &to) == 0;
  // Two names for one file: copying would empty the source before reading it.
  if (exists && from.st_dev == to.st_dev && from.st_ino == to.st_ino) return kSameName;
  if (exists && (!S_ISREG(to.st_mode) || access(target.c_str(), W_OK) != 0)) return kNoDestination;

  StagingFile staged(target);
  if (!staged.Valid()) return kNoDestination;
  if (exists) fchmod(staged.Get(), to.st_mode & 07777);

  char buffer[kBlockSize];
  for (;;) {
    ssize_t got = ReadBlock(in.Get(), buffer);
    if (got < 0) FailFileError(errno);
    if (got == 0) break;
    if (!WriteAll(staged.Get(), buffer, static_cast<size_t>(got))) return FullOrFail(errno);
  }
  if (!staged.Close()) return FullOrFail(errno);
  if (!ReplaceFile(staged.Path(), target)) return FullOrFail(errno);
  staged.Keep();
  return kCopied;
}
