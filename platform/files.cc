#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pathparts.h"

std::string ResolveFileName(const std::string& path) {
  if (access(path.c_str(), F_OK) == 0) return path;
  auto slash = path.rfind('/');
  std::string dir = DirectoryOf(path);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = opendir(dir.c_str());
  if (!d) return path;
  std::string found = path;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, base.c_str()) == 0) {
      found = slash == std::string::npos ? std::string(e->d_name) : path.substr(0, slash + 1) + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string FinalPath(const std::string& path) {
  // As the kernel does, a chain of links longer than this is a loop.
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;  // changed meanwhile
    target.resize(static_cast<size_t>(n));
    current = target[0] == '/' ? target : DirectoryPrefix(current) + target;
  }
  return current;
}

bool FileWriteProtected(const std::string& path) {
  std::string name = FinalPath(ResolveFileName(path));
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return false;
  return (st.st_mode & 0222) == 0 || faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0;
}

int OpenPlainFile(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (fstat(fd, &st) != 0) error = errno;
  else if (!S_ISREG(st.st_mode)) error = EACCES;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  if (error == 0) return fd;
  close(fd);
  errno = error;
  return -1;
}

bool WriteAll(int fd, const void* data, size_t size) {
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReplaceFile(const std::string& staged, const std::string& target) {
  int fd = open(staged.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  int saved = errno;
  close(fd);
  if (!synced) {
    errno = saved;
    return false;
  }
  std::string into = FinalPath(ResolveFileName(target));
  if (rename(staged.c_str(), into.c_str()) != 0) return false;
  SyncDirectory(DirectoryOf(into));
  return true;
}
