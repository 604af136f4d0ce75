// The lock that serialises the rewrites of the shared files.
//
// Every node locks the same object whatever its user may do in the directory: the
// lock file "brogh.lck". Locking the directory itself where it can be read and the
// lock file only where it cannot would let two nodes of users with different rights
// hold different locks, and save at once.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include "platform/files.h"
#include "platform/idle.h"
#include "platform/pathparts.h"
#include "platform/programend.h"
#include "platform/syslog.h"

namespace {
// The shared files whose directories the lock covers.
constexpr const char* kSharedFiles[] = {"words.dat", "scores.dat"};

struct LockedDirectory {
  dev_t device;
  ino_t inode;
  mode_t mode;
  gid_t group;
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
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      dirs.push_back({st.st_dev, st.st_ino, st.st_mode, st.st_gid, path});
  }
  std::sort(dirs.begin(), dirs.end());
  dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
  return dirs;
}

// An existing lock file, opened in whichever way its mode lets this user open it
// (flock needs no particular access). Never follows a link, never blocks on a FIFO.
int OpenExistingLockFile(const std::string& path) {
  int error = ENOENT;
  for (int access : {O_RDWR, O_WRONLY, O_RDONLY}) {
    int fd = open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
    error = errno;
    if (error != EACCES) break;
  }
  errno = error;
  return -1;
}

// Gives a new lock file the directory's group (a setgid directory gives it anyway)
// where this user belongs to it, and its mode whatever the umask.
bool SetLockFileRights(int fd, const LockedDirectory& dir) {
  if (fchown(fd, static_cast<uid_t>(-1), dir.group) != 0) {
    // Not a member: the file stays in ours, and the mode still lets the others in.
  }
  return fchmod(fd, LockFileMode(dir.mode)) == 0;
}

// Where the file system has no hard links: created in place, its mode set at once.
bool CreateLockFileInPlace(const std::string& path, const LockedDirectory& dir) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST;  // another node made it first
  bool ready = SetLockFileRights(fd, dir);
  int error = errno;
  close(fd);
  errno = error;
  return ready;
}

// Puts a lock file with its final mode and group in place under `path`: made under a
// private name and linked to the lock file's name, so that no node ever finds it
// with the mode the umask gave it, and a node that loses the race to create it
// (EEXIST) simply opens the one that won. False with errno set on failure.
bool CreateLockFile(const std::string& path, const LockedDirectory& dir) {
  std::string privateName = path + "." + std::to_string(getpid()) + ".new";
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = open(privateName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
    if (fd < 0) unlink(privateName.c_str());  // left by a process that had our number and died
  }
  if (fd < 0) return false;
  bool ready = SetLockFileRights(fd, dir);
  int error = ready ? 0 : errno;
  close(fd);
  if (ready && link(privateName.c_str(), path.c_str()) != 0) error = errno;
  unlink(privateName.c_str());
  if (ready && (error == EPERM || error == EOPNOTSUPP || error == EMLINK))
    return CreateLockFileInPlace(path, dir);
  if (error == 0 || error == EEXIST) return true;
  errno = error;
  return false;
}

// The lock file of a directory, created when missing; never removed or replaced, so
// every node that ever opens it holds the same file.
int OpenOrCreateLockFile(const std::string& path, const LockedDirectory& dir) {
  int fd = OpenExistingLockFile(path);
  if (fd < 0 && errno == ENOENT) {
    if (!CreateLockFile(path, dir)) return -1;
    fd = OpenExistingLockFile(path);
  }
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (fstat(fd, &st) != 0) error = errno;
  else if (!S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;  // no file to lock
  if (error == 0) return fd;
  close(fd);
  errno = error;
  return -1;
}

[[noreturn]] void RefuseLock(const std::string& path, int error) {
  struct stat st {};
  bool noFile = lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  ReportToSysop("The lock file " + AbsolutePath(path) +
                (noFile ? std::string(" is not a plain file")
                        : " can be neither opened nor created (" + std::string(std::strerror(error)) + ")") +
                ": nothing is saved without it.");
  FailFileError(error);
}
}  // namespace

mode_t LockFileMode(mode_t directoryMode) {
  // The owner reads and writes; the group and the others as the directory lets them.
  return 0600 | (directoryMode & 0066);
}

SharedFilesLock::SharedFilesLock() {
  try {
    for (const LockedDirectory& dir : DirectoriesToLock()) {
      std::string lockFile = dir.path == "." ? kLockFileName : dir.path + "/" + kLockFileName;
      int fd = OpenOrCreateLockFile(lockFile, dir);
      if (fd < 0) RefuseLock(lockFile, errno);
      fds_.push_back(fd);
      while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) RefuseLock(lockFile, errno);
        idle::CheckTermination();
      }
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
