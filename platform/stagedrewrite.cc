// Rewriting a shared file through a staging file beside it.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files.h"
#include "platform/pathparts.h"

StagedRewrite::StagedRewrite(const std::string& target, const std::string& stagingName)
    : target_(FinalPath(ResolveFileName(target))),
      staging_(ResolveFileName(DirectoryPrefix(target_) + stagingName)) {}

StagedRewrite::~StagedRewrite() { Abandon(); }

bool StagedRewrite::Open() {
  // A staging file left behind (a crash, another user's node) is never written
  // through: it goes, and the new one is created fresh, ours and not a link.
  if (unlink(staging_.c_str()) != 0 && errno != ENOENT) return false;
  fd_ = open(staging_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  created_ = true;
  struct stat old {};
  if (stat(target_.c_str(), &old) != 0) return true;  // a new file: the defaults
  // Nodes may run as different users sharing the file through its group or mode:
  // owner where permitted (root), else the group where we belong to it; the
  // permissions always. The owner goes first, as a change of owner clears set-id bits.
  if (fchown(fd_, old.st_uid, old.st_gid) != 0) {
    if (fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Not a member of the group: the file stays in ours.
    }
  }
  if (fchmod(fd_, old.st_mode & 07777) != 0) {
    int error = errno;
    Abandon();
    errno = error;
    return false;
  }
  return true;
}

bool StagedRewrite::Write(const void* data, size_t size) {
  if (WriteAll(fd_, data, size)) return true;
  int error = errno;
  Abandon();
  errno = error;
  return false;
}

bool StagedRewrite::WriteParts(const iovec* parts, size_t count) {
  std::vector<iovec> rest(parts, parts + count);
  size_t at = 0;
  while (at < rest.size()) {
    if (rest[at].iov_len == 0) {
      ++at;
      continue;
    }
    int batch = static_cast<int>(std::min<size_t>(rest.size() - at, IOV_MAX));
    ssize_t n = writev(fd_, &rest[at], batch);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n == 0 ? ENOSPC : errno;
      Abandon();
      errno = error;
      return false;
    }
    auto left = static_cast<size_t>(n);
    while (at < rest.size() && left >= rest[at].iov_len) left -= rest[at++].iov_len;
    if (left > 0) {
      rest[at].iov_base = static_cast<char*>(rest[at].iov_base) + left;
      rest[at].iov_len -= left;
    }
  }
  return true;
}

bool StagedRewrite::CopyRange(int from, off_t at, size_t length) {
  while (length > 0 && kernelCopy_) {
    ssize_t n = copy_file_range(from, &at, fd_, nullptr, length, 0);
    if (n > 0) {
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      errno = EIO;  // the source is shorter than it was
      return Fail();
    }
    // Not for this pair of files (another file system, an old kernel, a special
    // file system): the bytes go through the buffer from now on.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
      return Fail();
    kernelCopy_ = false;
  }
  return length == 0 || CopyThroughBuffer(from, at, length);
}

bool StagedRewrite::CopyThroughBuffer(int from, off_t at, size_t length) {
  char buffer[64 * 1024];
  while (length > 0) {
    ssize_t n = pread(from, buffer, std::min(length, sizeof buffer), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // the source is shorter than it was
      return Fail();
    }
    if (!WriteAll(fd_, buffer, static_cast<size_t>(n))) return Fail();
    at += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool StagedRewrite::Fail() {
  int error = errno;
  Abandon();
  errno = error;
  return false;
}

bool StagedRewrite::Commit() {
  bool ok = fsync(fd_) == 0;
  int error = errno;
  if (close(fd_) != 0 && ok) {
    ok = false;
    error = errno;
  }
  fd_ = -1;
  if (ok && rename(staging_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    Abandon();
    errno = error;
    return false;
  }
  created_ = false;
  SyncDirectory(DirectoryOf(target_));
  return true;
}

void StagedRewrite::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (created_) unlink(staging_.c_str());
  created_ = false;
}
