// The lock that serialises the rewrites of the shared files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "platform/files.h"
#include "platform/idle.h"
#include "platform/pathparts.h"
#include "platform/programend.h"

namespace {
// The shared files whose directories the lock covers.
constexpr const char* kSharedFiles[] = {"words.dat", "scores.dat"};

struct LockedDirectory {
  dev_t device;
  ino_t inode;
  std::string path;
  bool operator<(const LockedDirectory& other) const {
    return std::tie(device, inode) < std::tie(other.device, other.inode);
  }
  bool operator==(const LockedDirectory& other) const {
    return device == other.device && inode == other.inode;
  }
};

// The current directory and every other directory a shared file is linked into,
// each once, in one order for every process (by device and inode), so that two
// processes never wait for each other's second lock.
std::vector<LockedDirectory> DirectoriesToLock() {
  std::vector<std::string> paths{"."};
  for (const char* name : kSharedFiles) {
    std::string resolved = ResolveFileName(name);
    std::string final = FinalPath(resolved);
    if (final != resolved) paths.push_back(DirectoryOf(final));
  }
  std::vector<LockedDirectory> dirs;
  for (const std::string& path : paths) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) dirs.push_back({st.st_dev, st.st_ino, path});
  }
  std::sort(dirs.begin(), dirs.end());
  dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
  return dirs;
}

// The lock file of a directory the process cannot read: created readable by every
// user whatever the umask, so nodes of other users can take it too.
int OpenOrCreateLockFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) {
    fchmod(fd, 0644);
    return fd;
  }
  if (errno != EEXIST) return -1;
  return open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}
}  // namespace

SharedFilesLock::SharedFilesLock() {
  auto hold = [this](int fd) {
    if (fd < 0) FailFileError(errno);
    fds_.push_back(fd);
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) FailFileError(errno);
      idle::CheckTermination();
    }
  };
  try {
    for (const LockedDirectory& dir : DirectoriesToLock()) {
      std::string lockFile = dir.path + "/" + kLockFileName;
      int fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) {
        // Not readable for this process: the lock file stands in for the directory.
        hold(OpenOrCreateLockFile(lockFile));
        continue;
      }
      hold(fd);
      // A node that cannot read the directory locks only the lock file: when one
      // exists, it is locked here too, so both kinds of node exclude each other.
      int lf = open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (lf >= 0 || errno != ENOENT) hold(lf);
    }
  } catch (...) {
    Release();
    throw;
  }
}

SharedFilesLock::~SharedFilesLock() { Release(); }

void SharedFilesLock::Release() {
  for (int fd : fds_) close(fd);
  fds_.clear();
}
