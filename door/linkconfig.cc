#include "door/linkconfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {
bool SameFile(const struct stat& a, const struct stat& b) {
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The channel named is standard input or output: "stdio", or a descriptor or device
// that is the same file (fd:0, the pty the door was started on, ...).
bool NamesStdio(const char* value) {
  if (!value || !*value) return false;
  std::string_view name = value;
  if (name == "stdio") return true;
  struct stat target {};
  if (name.starts_with("fd:")) {
    std::string_view digits = name.substr(3);
    int fd = -1;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    if (error != std::errc{}) return false;
    if (fd == STDIN_FILENO || fd == STDOUT_FILENO) return true;
    if (fstat(fd, &target) != 0) return false;
  } else if (stat(value, &target) != 0) {
    return false;
  }
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat own {};
    if (fstat(fd, &own) == 0 && SameFile(own, target)) return true;
  }
  return false;
}
}  // namespace

std::string ChannelForComPort(int port) {
  std::string name = "BROGH_COM" + std::to_string(port);
  if (const char* value = std::getenv(name.c_str()); value && *value) return value;
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::string LinkOverride() {
  const char* value = std::getenv("BROGH_LINK");
  return value ? value : "";
}

bool LinkUsesStdio() {
  if (NamesStdio(std::getenv("BROGH_LINK"))) return true;
  extern char** environ;
  for (char** env = environ; *env; ++env) {
    if (std::strncmp(*env, "BROGH_COM", 9) != 0) continue;
    const char* eq = std::strchr(*env, '=');
    if (eq && NamesStdio(eq + 1)) return true;
  }
  return false;
}
