#include "platform/pathparts.h"

#include <fcntl.h>
#include <unistd.h>

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string DirectoryPrefix(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  std::string here(cwd);
  if (path.empty()) return here;
  return here == "/" ? here + path : here + "/" + path;
}

void SyncDirectory(const std::string& dir) {
  // O_RDONLY is the only way to open a directory: one the process may not read stays unsynced.
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
