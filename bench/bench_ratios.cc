// Every figure of the door's cost beside the machine's floor for the same job, both
// measured in this run, with their ratio. The floors are minimal C programs built
// next to this one (bench/floor/): a program blocking in poll() for idling, one
// drawing a spinner frame every 40 ms for a spinner prompt (on one terminal, or on
// two like a door with the sysop's mirror), a raw echo program on the same kind of
// pty for echo (its keys interleaved with the door's, so both meet the same
// machine), a program writing one byte at start for start-up; for saves, a fresh
// process writing the same new score file the plainest way (copy_file_range or
// read/write, fsync, rename, directory fsync), beside a fresh door process's save.
//
// The door runs as a BBS starts it: a caller on its standard input and output (a pty
// that this program reads as the caller's terminal), a DOOR.SYS saying remote, and
// the sysop's screen mirrored on a second pty that a thread keeps reading — or, for
// the headless figures, no sysop's screen (how a Linux BBS starts a door on stdio).
// With two cores or more, this program keeps to one and the door or floor it measures
// runs on another, the same for both.
//
//   bench_ratios [seconds]   seconds per idle figure (default 20; 60 for a minute's average)
//
// Figures, not pass/fail.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/save_runs.h"
#include "game/scorefile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBuild = BROGH_BUILD_DIR;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Pty {
  int master = -1, slave = -1;
  std::string slavePath;
};

// Every pty end is closed on exec: each program gets only the terminals given to it
// (a floor program would take another program's descriptor 3 for its second one).
Pty OpenPty() {
  Pty p;
  char name[128];
  winsize size{25, 80, 0, 0};  // a sysop's terminal of the door's own size
  if (openpty(&p.master, &p.slave, name, nullptr, &size) != 0) std::perror("openpty");
  fcntl(p.master, F_SETFD, FD_CLOEXEC);
  fcntl(p.slave, F_SETFD, FD_CLOEXEC);
  p.slavePath = name;
  return p;
}

// In a child before exec: fd as descriptor `at`, kept across the exec.
void Give(int fd, int at) {
  if (fd == at) {
    fcntl(fd, F_SETFD, 0);
  } else {
    dup2(fd, at);
  }
}

// A program under measurement: its standard input and output are the caller's pty.
struct Program {
  pid_t pid = -1;
  Pty caller;
  Pty console;  // the sysop's screen (doors only)
  std::atomic<bool> stop{false};
  std::thread consoleReader;
  std::string seen;  // the caller's bytes since the last Expect
};

// Where things run. With two cores or more this program (the caller's side and the
// sysop's screen) keeps to one and every program it measures, door or floor, to
// another: a door and its floor then meet the same core in the same state. Left to
// the scheduler, a floor that lands on this program's core answers without waking
// the other one, and on a virtual machine a wake-up across cores can cost
// milliseconds when the host runs both on one.
struct Placement {
  bool pinned = false;
  cpu_set_t bench{}, measured{};
};

Placement& Cores() {
  static Placement placement = [] {
    Placement p;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return p;
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    CPU_ZERO(&p.bench);
    CPU_ZERO(&p.measured);
    CPU_SET(cpus[0], &p.bench);
    CPU_SET(cpus[1], &p.measured);
    p.pinned = true;
    return p;
  }();
  return placement;
}

// A door gets its second terminal (the sysop's screen) by name, a floor program
// (secondOnFd3) on descriptor 3.
void Start(Program& p, const std::string& exe, const fs::path& dir, bool withConsole, bool secondOnFd3 = false) {
  p.caller = OpenPty();
  if (withConsole) p.console = OpenPty();
  p.pid = fork();
  if (p.pid == 0) {
    if (Cores().pinned) sched_setaffinity(0, sizeof(cpu_set_t), &Cores().measured);
    setsid();
    Give(p.caller.slave, 0);
    Give(p.caller.slave, 1);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Give(null, 2);
    if (withConsole && secondOnFd3) Give(p.console.slave, 3);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("BROGH_LINK", "stdio", 1);
    setenv("BROGH_CONSOLE", withConsole ? p.console.slavePath.c_str() : "none", 1);
    setenv("TERM", "xterm", 1);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(p.caller.slave);
  if (withConsole) {
    // The second terminal's slave stays open here for the run: a door opens it by
    // name a moment later, and until then its master would read as hung up.
    int fd = p.console.master;
    p.consoleReader = std::thread([&p, fd] {
      char buf[16384];
      while (!p.stop) {
        pollfd pf{fd, POLLIN, 0};
        if (poll(&pf, 1, 100) > 0 && read(fd, buf, sizeof buf) <= 0) break;
      }
    });
  }
}

void Stop(Program& p) {
  if (p.pid > 0) {
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
  }
  p.stop = true;
  if (p.consoleReader.joinable()) p.consoleReader.join();
  close(p.caller.master);
  if (p.console.master >= 0) close(p.console.master);
  if (p.console.slave >= 0) close(p.console.slave);
}

// Reads the caller's side once, waiting at most timeoutMs; false on end or time-out.
bool ReadSome(Program& p, int timeoutMs) {
  pollfd pf{p.caller.master, POLLIN, 0};
  if (poll(&pf, 1, timeoutMs) <= 0) return false;
  char buf[16384];
  ssize_t n = read(p.caller.master, buf, sizeof buf);
  if (n <= 0) return false;
  p.seen.append(buf, static_cast<size_t>(n));
  return true;
}

bool Expect(Program& p, const std::string& text, int timeoutMs = 15000) {
  auto start = Clock::now();
  size_t at;
  while ((at = p.seen.find(text)) == std::string::npos) {
    int left = timeoutMs - static_cast<int>(MsSince(start));
    if (left <= 0 || !ReadSome(p, left)) {
      std::fprintf(stderr, "bench_ratios: \"%s\" never came\n", text.c_str());
      return false;
    }
  }
  p.seen.erase(0, at + text.size());
  return true;
}

// Reads until nothing more arrives for quietMs (not at a spinner, which never rests).
void Settle(Program& p, int quietMs) {
  while (ReadSome(p, quietMs)) {
  }
  p.seen.clear();
}

// Reads whatever comes for ms.
void DrainFor(Program& p, int ms) {
  auto start = Clock::now();
  for (double left = ms; left > 0; left = ms - MsSince(start)) ReadSome(p, static_cast<int>(left) + 1);
  p.seen.clear();
}

void Send(Program& p, const std::string& bytes) {
  if (write(p.caller.master, bytes.data(), bytes.size()) < 0) std::perror("write");
}

// CPU time in nanoseconds and voluntary context switches (each a wake-up from a
// blocking call) of every thread.
struct Usage {
  double cpuNs = 0;
  long switches = 0;
};

Usage UsageOf(pid_t pid) {
  Usage u;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream sched(task.path() / "schedstat");
    double ns = 0;
    sched >> ns;
    u.cpuNs += ns;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("voluntary_ctxt_switches:"))  // a wake-up; the others are preemption
        u.switches += std::atol(line.substr(line.find(':') + 1).c_str());
    }
  }
  return u;
}

struct IdleFigure {
  double cpuPercent = 0;
  double wakeupsPerSecond = 0;
};

// A door's and its floor's figures over one window, and the median of the ratios of
// their CPU in its slices: a moment in which the machine is busy elsewhere (a vCPU
// taken away, a neighbour's burst) moves one slice, not the ratio.
struct IdleComparison {
  IdleFigure door, floor;
  double cpuRatio = 0;
};

// Keeps reading the caller's side of both programs (as a terminal would) for
// `seconds` and reports what each cost meanwhile: a door and its floor are measured
// in the same window, so both meet the machine in the same state.
IdleComparison MeasureIdle(Program& door, Program& floor, int seconds) {
  constexpr int kSliceSeconds = 5;
  const int slices = std::max(1, seconds / kSliceSeconds);
  auto figure = [](const Usage& b, const Usage& a, double wall) {
    return IdleFigure{100.0 * (a.cpuNs - b.cpuNs) / 1e9 / wall, (a.switches - b.switches) / wall};
  };
  Usage first[2] = {UsageOf(door.pid), UsageOf(floor.pid)};
  Usage before[2] = {first[0], first[1]};
  std::vector<double> ratios;
  auto start = Clock::now();
  for (int slice = 1; slice <= slices; ++slice) {
    auto sliceStart = Clock::now();
    while (MsSince(start) < seconds * 1000.0 * slice / slices) {
      pollfd fds[2] = {{door.caller.master, POLLIN, 0}, {floor.caller.master, POLLIN, 0}};
      if (poll(fds, 2, 200) <= 0) continue;
      char buf[16384];
      for (const pollfd& f : fds) {
        if (f.revents != 0 && read(f.fd, buf, sizeof buf) <= 0) return {};
      }
    }
    Usage after[2] = {UsageOf(door.pid), UsageOf(floor.pid)};
    double wall = MsSince(sliceStart) / 1000.0;
    double floorCpu = figure(before[1], after[1], wall).cpuPercent;
    if (floorCpu > 0) ratios.push_back(figure(before[0], after[0], wall).cpuPercent / floorCpu);
    before[0] = after[0];
    before[1] = after[1];
  }
  double wall = MsSince(start) / 1000.0;
  return {figure(first[0], before[0], wall), figure(first[1], before[1], wall), Median(ratios)};
}

fs::path DoorDir(const std::string& flavour) {
  fs::path dir = fs::temp_directory_path() / ("bench-ratios-" + flavour);
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "brogh.cfg") << "Bench BBS\r\nBench Sysop\r\nDOOR.SYS\r\n0\r\n\r\nTRUE\r\n-1\r\nNONE\r\n";
  std::ofstream sys(dir / "DOOR.SYS");
  const char* lines[] = {"COM1:", "57600", "8", "1", "57600", "Y", "Y", "Y", "Y", "Bench Caller", "Here",
                         "555", "555", "x", "100", "1", "01/01/97", "3600", "60", "GR"};
  for (const char* line : lines) sys << line << "\r\n";
  sys.close();
  fs::copy_file(kBuild + "/demo/words.dat", dir / "words.dat");
  return dir;
}

std::string DoorExe(const std::string& flavour) { return kBuild + "/" + flavour + "/brogh"; }

bool ReachMenu(Program& p) {
  return Expect(p, "[Y/n]") && (Send(p, "y"), Expect(p, "To continue.")) &&
         (Send(p, "\r"), Expect(p, "election"));
}

void PrintRow(const char* what, double door, double floor, const char* unit) {
  if (floor > 0)
    std::printf("  %-44s %10.4f %-6s floor %10.4f   ratio %6.2f\n", what, door, unit, floor, door / floor);
  else
    std::printf("  %-44s %10.4f %-6s floor %10.4f\n", what, door, unit, floor);
}

// A floor program to run beside a door: the poll program, or the C spinner on one
// terminal or (mirrored) on two.
void StartFloor(Program& p, const char* name, bool mirrored = false) {
  Start(p, kBuild + "/bench/floor_" + name, fs::temp_directory_path(), mirrored, mirrored);
  DrainFor(p, 100);  // a spinner never rests
}

void PrintIdle(const std::string& what, const std::string& flavour, const IdleComparison& m) {
  PrintRow((what + ", CPU % of a core (" + flavour + ")").c_str(), m.door.cpuPercent, m.floor.cpuPercent, "%");
  if (m.cpuRatio > 0)
    std::printf("  %-44s %10.2f   (median of the ratios of its 5 s slices)\n",
                (what + ", CPU ratio (" + flavour + ")").c_str(), m.cpuRatio);
  PrintRow((what + ", wake-ups/s (" + flavour + ")").c_str(), m.door.wakeupsPerSecond, m.floor.wakeupsPerSecond,
           "/s");
}

void IdleFigures(const std::string& flavour, int seconds) {
  Program door;
  Start(door, DoorExe(flavour), DoorDir(flavour), true);
  if (ReachMenu(door)) {
    DrainFor(door, 200);
    Program floor;
    StartFloor(floor, "spinner", true);
    auto spin = MeasureIdle(door, floor, seconds);
    Stop(floor);
    Send(door, "p");
    if (Expect(door, "core")) {
      Settle(door, 200);  // a guess: nothing moves
      Program idle;
      StartFloor(idle, "idle_poll");
      PrintIdle("idle at a guess", flavour, MeasureIdle(door, idle, seconds));
      Stop(idle);
    }
    PrintIdle("idle at the menu spinner, mirrored", flavour, spin);
  }
  Stop(door);

  Program headless;
  Start(headless, DoorExe(flavour), DoorDir(flavour), false);
  if (ReachMenu(headless)) {
    DrainFor(headless, 200);
    Program floor;
    StartFloor(floor, "spinner");
    PrintIdle("idle at the menu spinner, headless", flavour, MeasureIdle(headless, floor, seconds));
    Stop(floor);
  }
  Stop(headless);
}

// Milliseconds from sending `key` until the caller's side shows `answer` beginning.
double TimeAnswer(Program& p, const std::string& key, const std::string& answer) {
  p.seen.clear();
  // From before the write: a pty may hand the byte over and the other side answer
  // before the write even returns.
  auto start = Clock::now();
  Send(p, key);
  size_t at;
  while ((at = p.seen.find(answer)) == std::string::npos) {
    if (!ReadSome(p, 5000)) return -1;
  }
  double ms = MsSince(start);
  p.seen.erase(0, at + answer.size());  // what follows belongs to the next step
  return ms;
}

// One key to the echo floor: its answer time. Taken in turn with the door's keys and
// paced as they are (a short quiet after each answer), so that both meet the machine
// in the same state: one whose cores went idle in between answers more slowly than
// one kept busy, and that changes over a run.
double EchoFloorKey(Program& echo) {
  double ms = TimeAnswer(echo, "a", "a");
  Settle(echo, 5);
  return ms;
}

void ResponseFigures(const std::string& flavour, int samples, int echoSamples) {
  Program floorEcho;
  Start(floorEcho, kBuild + "/bench/floor_echo", fs::temp_directory_path(), false);
  Settle(floorEcho, 100);
  Program door;
  Start(door, DoorExe(flavour), DoorDir(flavour), true);
  if (!ReachMenu(door)) {
    Stop(door);
    return Stop(floorEcho);
  }
  DrainFor(door, 200);
  std::vector<double> floor;
  // A key at a spinner prompt: the menu's "I" brings the information screen, whose
  // Enter brings the menu back; both answers begin by clearing the screen.
  std::vector<double> spin;
  for (int i = 0; i < samples / 2; ++i) {
    floor.push_back(EchoFloorKey(floorEcho));
    spin.push_back(TimeAnswer(door, "i", "\x1b[2J"));
    if (!Expect(door, "To continue.")) break;
    DrainFor(door, 60);
    floor.push_back(EchoFloorKey(floorEcho));
    spin.push_back(TimeAnswer(door, "\r", "\x1b[2J"));
    if (!Expect(door, "election")) break;
    DrainFor(door, 60);
  }
  PrintRow(("key at a spinner prompt to the answer, ms (" + flavour + ")").c_str(), Median(spin), Median(floor),
           "ms");
  // Echo in an input field: the word field of "add a word"; a letter and a
  // backspace in turn keep it below its 15 characters.
  Send(door, "a");
  std::vector<double> echo;
  floor.clear();
  if (Expect(door, "Character")) {
    Settle(door, 100);  // a field: nothing moves
    for (int i = 0; i < echoSamples; ++i) {
      floor.push_back(EchoFloorKey(floorEcho));
      echo.push_back(TimeAnswer(door, i % 2 ? "\b" : "e", i % 2 ? "\b \b" : "e"));
      Settle(door, 5);
    }
  }
  PrintRow(("echo in an input field, ms (" + flavour + ")").c_str(), Median(echo), Median(floor), "ms");
  Stop(door);
  Stop(floorEcho);
}

// From fork to the first byte on the caller's side.
double FirstByte(const std::string& exe, const fs::path& dir) {
  Program p;
  auto start = Clock::now();
  Start(p, exe, dir, false);
  double ms = ReadSome(p, 10000) ? MsSince(start) : -1;
  Stop(p);
  return ms;
}

void StartupFigures(const std::string& flavour, int samples) {
  fs::path dir = DoorDir(flavour);
  std::vector<double> door, floor;
  for (int i = 0; i < samples; ++i) {
    floor.push_back(FirstByte(kBuild + "/bench/floor_first_byte", dir));
    door.push_back(FirstByte(DoorExe(flavour), dir));
  }
  PrintRow(("first byte to the caller, ms (" + flavour + ")").c_str(), Median(door), Median(floor), "ms");
}

// A save by a caller in the middle of a file of `players` records, made cold in a
// fresh process as a door makes it, against the plainest way to write the same new
// file, also in a fresh process (save_runs.h).
void SaveFigures(size_t players, int saves) {
  fs::path dir = fs::temp_directory_path() / "bench-ratios-save";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path old = fs::current_path();
  fs::current_path(dir);
  bench::ColdSave cold = bench::MeasureColdSaves(kBuild, players, saves);
  fs::current_path(old);
  fs::remove_all(dir);
  PrintRow(("save with " + std::to_string(players) + " players, ms (dos)").c_str(), cold.door, cold.floor, "ms");
  std::printf("  %-44s %s\n", "(the save's floor wrote with)", cold.floorWay);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  signal(SIGPIPE, SIG_IGN);
  // Before any thread starts: the sysop's screen readers keep to this core too.
  if (Cores().pinned) sched_setaffinity(0, sizeof(cpu_set_t), &Cores().bench);
  std::printf("bench_ratios: each figure beside its floor, measured in this run (%d s per idle figure%s)\n",
              seconds, Cores().pinned ? "; this program on one core, door and floor on another" : "");

  for (const char* flavour : {"dos", "os2"}) {
    IdleFigures(flavour, seconds);
    ResponseFigures(flavour, 300, 1000);
    StartupFigures(flavour, 30);
  }
  SaveFigures(100000, 31);
  return 0;
}
