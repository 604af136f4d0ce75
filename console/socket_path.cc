#include "console/socket_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string ConsoleRuntimeDir(const char* xdgRuntimeDir, uid_t uid) {
  if (xdgRuntimeDir && xdgRuntimeDir[0] == '/') return std::string(xdgRuntimeDir) + "/brogh";
  return "/tmp/brogh-" + std::to_string(uid);
}

std::vector<std::string> ConsoleRuntimeDirCandidates(const char* xdgRuntimeDir, uid_t uid, uid_t doorDirOwner) {
  std::vector<std::string> dirs;
  auto add = [&dirs](const std::string& dir) {
    for (const std::string& known : dirs)
      if (known == dir) return;
    dirs.push_back(dir);
  };
  add(ConsoleRuntimeDir(xdgRuntimeDir, uid));
  add(ConsoleRuntimeDir(nullptr, uid));
  if (uid == 0 && doorDirOwner != 0) {
    add(ConsoleRuntimeDir(nullptr, doorDirOwner));
    add("/run/user/" + std::to_string(doorDirOwner) + "/brogh");
  }
  return dirs;
}

std::string ConsoleSocketName(dev_t device, ino_t inode, int node) {
  return "brogh-" + std::to_string(static_cast<unsigned long long>(device)) + "-" +
         std::to_string(static_cast<unsigned long long>(inode)) + "-node" + std::to_string(node) + ".sock";
}

std::string ConsoleSocketPath(const std::string& doorDir, int node) {
  struct stat st {};
  if (stat(doorDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  return ConsoleRuntimeDir(std::getenv("XDG_RUNTIME_DIR"), geteuid()) + "/" +
         ConsoleSocketName(st.st_dev, st.st_ino, node);
}

std::optional<int> ConsoleSocketNode(const std::string& name, dev_t device, ino_t inode) {
  std::string prefix = ConsoleSocketName(device, inode, 0);
  prefix.resize(prefix.size() - std::string("0.sock").size());
  if (!name.starts_with(prefix) || !name.ends_with(".sock")) return std::nullopt;
  std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 5);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoi(digits);
}

std::string CheckRuntimeDir(const std::string& dir, uid_t uid) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return dir + ": " + std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return dir + " is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return dir + " is not a directory";
  if (st.st_uid != uid) return dir + " belongs to another user";
  if ((st.st_mode & 077) != 0) return dir + " is open to other users";
  return "";
}

std::string PrepareRuntimeDir(const std::string& dir, uid_t uid) {
  // Only the last part is made: a runtime directory the system did not make is no
  // place for sockets.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return dir + ": " + std::strerror(errno);
  return CheckRuntimeDir(dir, uid);
}
