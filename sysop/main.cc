// brogh-console: the sysop's console of a running brogh door, on the terminal it runs
// on. See man/brogh-console.1.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/socket_path.h"
#include "platform/rawtty.h"
#include "sysop/arguments.h"
#include "sysop/connection.h"
#include "sysop/relay.h"

namespace {
constexpr int kAnswerTimeoutMs = 2000;  // the door answers within its current wait

int Fail(const std::string& message) {
  std::fprintf(stderr, "brogh-console: %s\n", message.c_str());
  return 1;
}

struct DoorDir {
  dev_t device = 0;
  ino_t inode = 0;
  uid_t owner = 0;
};

std::optional<DoorDir> LookAt(const std::string& doorDir) {
  struct stat st {};
  if (stat(doorDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return DoorDir{st.st_dev, st.st_ino, st.st_uid};
}

// The runtime directories to look in that are safe: the user's own, and for root the
// door directory owner's.
std::vector<std::string> RuntimeDirs(const DoorDir& door) {
  std::vector<std::string> safe;
  for (const std::string& dir : ConsoleRuntimeDirCandidates(std::getenv("XDG_RUNTIME_DIR"), geteuid(), door.owner))
    if (CheckRuntimeDir(dir, geteuid()).empty() || (geteuid() == 0 && CheckRuntimeDir(dir, door.owner).empty()))
      safe.push_back(dir);
  return safe;
}

int List(const std::string& doorDir) {
  auto door = LookAt(doorDir);
  if (!door) return Fail(doorDir + " is not a directory");
  std::map<int, std::string> nodes;  // node -> socket, the first place found wins
  for (const std::string& runtime : RuntimeDirs(*door)) {
    if (DIR* d = opendir(runtime.c_str())) {
      while (dirent* entry = readdir(d))
        if (auto node = ConsoleSocketNode(entry->d_name, door->device, door->inode))
          nodes.emplace(*node, runtime + "/" + entry->d_name);
      closedir(d);
    }
  }
  int shown = 0;
  for (const auto& [node, path] : nodes) {
    NodeConnection c = ConnectToNode(path, kAnswerTimeoutMs);
    if (c.fd < 0) continue;  // left by a door that was killed
    close(c.fd);
    if (shown++ == 0) std::printf("%-5s %-30s %-8s %s\n", "Node", "Caller", "Minutes", "Doing");
    std::string doing = c.reply.state.doing + (c.reply.ok ? "" : " (" + c.reply.refusal + ")");
    std::printf("%-5d %-30s %-8d %s\n", node, c.reply.state.caller.c_str(), c.reply.state.minutesLeft, doing.c_str());
  }
  if (shown == 0) std::printf("No node of the door in %s is running.\n", doorDir.c_str());
  return 0;
}

int Attach(const std::string& doorDir, int node) {
  auto door = LookAt(doorDir);
  if (!door) return Fail(doorDir + " is not a directory");
  NodeConnection c;
  std::string firstError;
  for (const std::string& runtime : RuntimeDirs(*door)) {
    c = ConnectToNode(runtime + "/" + ConsoleSocketName(door->device, door->inode, node), kAnswerTimeoutMs);
    if (c.fd >= 0) break;
    if (firstError.empty()) firstError = c.error;
  }
  if (c.fd < 0) {
    std::string where = ConsoleRuntimeDir(std::getenv("XDG_RUNTIME_DIR"), geteuid()) + "/" +
                        ConsoleSocketName(door->device, door->inode, node);
    return Fail("node " + std::to_string(node) + ": " +
                (firstError.empty() ? "no door is running there (no console at " + where + ")" : firstError));
  }
  if (!c.reply.ok) return Fail("node " + std::to_string(node) + " refuses: " + c.reply.refusal);
  RawMode raw;
  raw.Enter(STDIN_FILENO);  // keys go to the door as typed: its decoder reads them
  RelayEnd end = Relay(STDIN_FILENO, STDOUT_FILENO, c.fd);
  close(c.fd);
  // The door's mirror turns autowrap off and may hide the cursor: both back, default
  // colours, and the message on a line of its own below the screen.
  static constexpr char kRestore[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n";
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
  raw.Leave();
  std::string who = "node " + std::to_string(node) + " (" + c.reply.state.caller + ")";
  switch (end) {
    case RelayEnd::Detached: std::printf("Detached from %s; the visit goes on.\n", who.c_str()); return 0;
    case RelayEnd::DoorEnded: std::printf("The door on %s has ended.\n", who.c_str()); return 0;
    case RelayEnd::TerminalGone: return 0;
    case RelayEnd::Signalled: std::printf("Detached from %s (signal); the visit goes on.\n", who.c_str()); return 0;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  ConsoleArguments args = ParseConsoleArguments(std::vector<std::string>(argv + 1, argv + argc));
  switch (args.mode) {
    case ConsoleArguments::Mode::Help: std::fputs(ConsoleUsage().c_str(), stdout); return 0;
    case ConsoleArguments::Mode::Wrong:
      std::fprintf(stderr, "brogh-console: %s\n%s", args.problem.c_str(), ConsoleUsage().c_str());
      return 2;
    case ConsoleArguments::Mode::List: return List(args.doorDir);
    case ConsoleArguments::Mode::Attach: return Attach(args.doorDir, args.node);
  }
  return 2;
}
