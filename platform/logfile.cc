#include "platform/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/pathparts.h"

namespace {
// The directory's read and write bits for group and others, the owner's always.
mode_t ModeFromDirectory(const std::string& path) {
  struct stat dir {};
  if (stat(DirectoryOf(path).c_str(), &dir) != 0) return 0600;
  return 0600 | (dir.st_mode & 0066);
}

int OpenLog(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0 || errno != ENOENT) return fd;
  mode_t mode = ModeFromDirectory(path);
  fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd >= 0) {
    fchmod(fd, mode);  // the umask took bits away at creation
    return fd;
  }
  // Another node created it a moment ago.
  return errno == EEXIST ? open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK) : -1;
}
}  // namespace

std::string LogFileLine(std::string_view ident, long pid, std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
  std::string line(stamp);
  line.append(ident).append("[").append(std::to_string(pid)).append("]: ").append(text).append("\n");
  return line;
}

bool AppendToLogFile(const std::string& path, std::string_view line) {
  int fd = OpenLog(path);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) >= kLogFileLimit) {
    // Whichever node renames first starts the new file; the others append to it
    // rather than rename that new one over the old lines.
    close(fd);
    struct stat now {};
    if (stat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
      rename(path.c_str(), (path + ".old").c_str());
    fd = OpenLog(path);
    if (fd < 0) return false;
  }
  bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return written;
}
