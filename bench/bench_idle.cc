// How much processor a door idling at its main menu takes, and how soon it reacts to
// a key. Starts each flavour's brogh in local mode on a pty (as a sysop would), walks
// it to the main menu, samples its CPU time (utime + stime from /proc/<pid>/stat)
// over a few seconds, then measures the time from a key press to the screen that key
// brings up. Prints the numbers; it passes or fails nothing.
//
//   bench_idle [seconds]     (default 5)

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Door {
  pid_t pid = -1;
  int master = -1;
  std::string output;  // everything written since the last Expect
};

// Reads the pty until `text` has arrived or the time-out passes (blocking in poll).
bool Expect(Door& door, const std::string& text, int timeoutMs = 15000) {
  auto start = Clock::now();
  while (door.output.find(text) == std::string::npos) {
    int left = timeoutMs - static_cast<int>(MsSince(start));
    if (left <= 0) return false;
    pollfd p{door.master, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[8192];
    ssize_t n = read(door.master, buf, sizeof buf);
    if (n <= 0) return false;
    door.output.append(buf, static_cast<size_t>(n));
  }
  door.output.clear();
  return true;
}

// Keeps reading (so the door never blocks on a full pty) for the given time.
void DrainFor(Door& door, int ms) {
  auto start = Clock::now();
  for (int left = ms; left > 0; left = ms - static_cast<int>(MsSince(start))) {
    pollfd p{door.master, POLLIN, 0};
    if (poll(&p, 1, left) > 0) {
      char buf[8192];
      if (read(door.master, buf, sizeof buf) <= 0) return;
    }
  }
  door.output.clear();
}

void Send(Door& door, const char* keys) {
  ssize_t ignored = write(door.master, keys, std::char_traits<char>::length(keys));
  (void)ignored;
}

// utime + stime of the process, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {  // field 3 is the state
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) {
      stime = std::atol(field.c_str());
      break;
    }
  }
  return utime + stime;
}

Door Start(const std::string& program, const std::string& workDir) {
  Door door;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  door.pid = forkpty(&door.master, nullptr, nullptr, &size);
  if (door.pid == 0) {
    if (chdir(workDir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return door;
}

void Stop(Door& door) {
  kill(door.pid, SIGTERM);
  DrainFor(door, 200);
  int status = 0;
  waitpid(door.pid, &status, 0);
  close(door.master);
}

void Measure(const std::string& flavour, int seconds) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench-idle-" + flavour);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "brogh.cfg")
      << "Bench BBS\r\nBench Sysop\r\nLOCAL\r\n0\r\n\r\nTRUE\r\n-1\r\nNONE\r\n";
  std::filesystem::copy_file(std::string(BROGH_BUILD_DIR) + "/demo/words.dat", dir / "words.dat");

  Door door = Start(std::string(BROGH_BUILD_DIR) + "/" + flavour + "/brogh", dir.string());
  bool ok = Expect(door, "name");
  if (ok) Send(door, "\r");
  ok = ok && Expect(door, "ANSI");
  if (ok) Send(door, "\r");
  ok = ok && Expect(door, "continue");
  if (ok) Send(door, "\r");
  ok = ok && Expect(door, "election");
  if (!ok) {
    std::string tail = door.output.substr(door.output.size() > 400 ? door.output.size() - 400 : 0);
    for (char& c : tail)
      if (c == '\x1b') c = '^';
    std::printf("%-4s could not reach the main menu; last output: %s\n", flavour.c_str(),
                tail.c_str());
    Stop(door);
    return;
  }
  DrainFor(door, 500);  // let the menu settle

  long ticksPerSecond = sysconf(_SC_CLK_TCK);
  long before = CpuTicks(door.pid);
  auto start = Clock::now();
  DrainFor(door, seconds * 1000);
  double wallSeconds = MsSince(start) / 1000.0;
  long used = CpuTicks(door.pid) - before;
  double percent =
      100.0 * static_cast<double>(used) / static_cast<double>(ticksPerSecond) / wallSeconds;

  auto pressed = Clock::now();
  Send(door, "i");
  bool reacted = Expect(door, "nternet");
  double latencyMs = MsSince(pressed);

  std::printf("%-4s idle at the menu: %5.2f %% of a core over %.1f s", flavour.c_str(), percent,
              wallSeconds);
  if (reacted) {
    std::printf("; key to information screen: %.1f ms\n", latencyMs);
  } else {
    std::printf("; the information screen did not come\n");
  }
  Stop(door);
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  for (const char* flavour : {"dos", "os2"}) Measure(flavour, seconds);
  return 0;
}
