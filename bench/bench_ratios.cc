// Every figure of the door's cost beside the machine's floor for the same job, both
// measured in this run, with their ratio. The floors are minimal C programs built
// next to this one (bench/floor/): a program blocking in poll() for idling, one
// drawing a spinner frame every 40 ms for a spinner prompt, a raw
// echo program on the same kind of pty for echo, a program writing one byte at start
// for start-up; for saves, a plain copy + fsync + rename of the same score file.
//
// The door runs as a BBS starts it: a caller on its standard input and output (a pty
// that this program reads as the caller's terminal), a DOOR.SYS saying remote, and
// the sysop's screen mirrored on a second pty that a thread keeps reading.
//
//   bench_ratios [seconds]   seconds per idle figure (default 20; 60 for a minute's average)
//
// Figures, not pass/fail.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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

#include "door/doorstate.h"
#include "game/gamesession.h"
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

Pty OpenPty() {
  Pty p;
  char name[128];
  winsize size{25, 80, 0, 0};  // a sysop's terminal of the door's own size
  if (openpty(&p.master, &p.slave, name, nullptr, &size) != 0) std::perror("openpty");
  p.slavePath = name;
  return p;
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

void Start(Program& p, const std::string& exe, const fs::path& dir, bool withConsole) {
  p.caller = OpenPty();
  if (withConsole) p.console = OpenPty();
  p.pid = fork();
  if (p.pid == 0) {
    setsid();
    dup2(p.caller.slave, 0);
    dup2(p.caller.slave, 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("BROGH_LINK", "stdio", 1);
    setenv("BROGH_CONSOLE", withConsole ? p.console.slavePath.c_str() : "none", 1);
    setenv("TERM", "xterm", 1);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(p.caller.slave);
  if (withConsole) {
    close(p.console.slave);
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

// Keeps reading the caller's side (as a terminal would) for `seconds` and reports
// what the program cost meanwhile.
IdleFigure MeasureIdle(Program& p, int seconds) {
  Usage before = UsageOf(p.pid);
  auto start = Clock::now();
  while (MsSince(start) < seconds * 1000.0) {
    ReadSome(p, 200);
    p.seen.clear();
  }
  Usage after = UsageOf(p.pid);
  double wall = MsSince(start) / 1000.0;
  return {100.0 * (after.cpuNs - before.cpuNs) / 1e9 / wall, (after.switches - before.switches) / wall};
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

void IdleFigures(const std::string& flavour, int seconds, const IdleFigure& floor, const IdleFigure& spinFloor) {
  Program door;
  Start(door, DoorExe(flavour), DoorDir(flavour), true);
  if (ReachMenu(door)) {
    DrainFor(door, 200);
    IdleFigure spin = MeasureIdle(door, seconds);
    Send(door, "p");
    if (Expect(door, "core")) {
      Settle(door, 200);  // a guess: nothing moves
      IdleFigure guess = MeasureIdle(door, seconds);
      PrintRow(("idle at a guess, CPU % of a core (" + flavour + ")").c_str(), guess.cpuPercent, floor.cpuPercent, "%");
      PrintRow(("idle at a guess, wake-ups per second (" + flavour + ")").c_str(), guess.wakeupsPerSecond,
               floor.wakeupsPerSecond, "/s");
    }
    PrintRow(("idle at the menu spinner, CPU % (" + flavour + ")").c_str(), spin.cpuPercent, spinFloor.cpuPercent,
             "%");
    PrintRow(("idle at the menu spinner, wake-ups/s (" + flavour + ")").c_str(), spin.wakeupsPerSecond,
             spinFloor.wakeupsPerSecond, "/s");
  }
  Stop(door);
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

double EchoFloor(int samples) {
  Program echo;
  Start(echo, kBuild + "/bench/floor_echo", fs::temp_directory_path(), false);
  Settle(echo, 100);
  std::vector<double> times;
  // Paced as the door's samples are (a short quiet after each answer): a machine
  // whose cores went idle in between answers more slowly than one kept busy.
  for (int i = 0; i < samples; ++i) {
    times.push_back(TimeAnswer(echo, "a", "a"));
    Settle(echo, 5);
  }
  Stop(echo);
  return Median(times);
}

void ResponseFigures(const std::string& flavour, int samples, double echoFloor) {
  Program door;
  Start(door, DoorExe(flavour), DoorDir(flavour), true);
  if (!ReachMenu(door)) return Stop(door);
  DrainFor(door, 200);
  // A key at a spinner prompt: the menu's "I" brings the information screen, whose
  // Enter brings the menu back; both answers begin by clearing the screen.
  std::vector<double> spin;
  for (int i = 0; i < samples / 2; ++i) {
    spin.push_back(TimeAnswer(door, "i", "\x1b[2J"));
    if (!Expect(door, "To continue.")) break;
    DrainFor(door, 60);
    spin.push_back(TimeAnswer(door, "\r", "\x1b[2J"));
    if (!Expect(door, "election")) break;
    DrainFor(door, 60);
  }
  PrintRow(("key at a spinner prompt to the answer, ms (" + flavour + ")").c_str(), Median(spin), echoFloor, "ms");
  // Echo in an input field: the word field of "add a word"; a letter and a
  // backspace in turn keep it below its 15 characters.
  Send(door, "a");
  std::vector<double> echo;
  if (Expect(door, "Character")) {
    Settle(door, 100);  // a field: nothing moves
    for (int i = 0; i < samples; ++i) {
      echo.push_back(TimeAnswer(door, i % 2 ? "\b" : "e", i % 2 ? "\b \b" : "e"));
      Settle(door, 5);
    }
  }
  PrintRow(("echo in an input field, ms (" + flavour + ")").c_str(), Median(echo), echoFloor, "ms");
  Stop(door);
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

// A save by a caller in the middle of a file of `players` records, against a copy of
// the same file made, synced and renamed over it.
void SaveFigures(size_t players, int saves) {
  fs::path dir = fs::temp_directory_path() / "bench-ratios-save";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path old = fs::current_path();
  fs::current_path(dir);
  {
    std::string bytes;
    unsigned char raw[kScoreRecordSize];
    for (size_t i = 0; i < players; ++i) {
      ScoreRecord record{"Player " + std::to_string(i), static_cast<int32_t>(1 + i % 30000), 3, 25, 12, 1997, 9, 5};
      EncodeScoreRecord(record, raw);
      bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
    }
    std::ofstream(kScoreFileName, std::ios::binary) << bytes;
  }
  Door = DoorState{};
  Door.LocalOnly = true;
  Door.StatusLineOn = false;
  Door.TimeLimitOn = false;
  Door.UserName = "Player " + std::to_string(players / 2);
  Game = GameSession{};
  Game.PlaysLeft = 3;
  std::vector<double> door, floor;
  for (int i = 0; i < saves; ++i) {
    auto start = Clock::now();
    SaveScore(3, 1);
    door.push_back(MsSince(start));

    start = Clock::now();
    int in = open(kScoreFileName, O_RDONLY);
    int out = open("copy.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buf(1 << 20);
    ssize_t n;
    while ((n = read(in, buf.data(), buf.size())) > 0) {
      if (write(out, buf.data(), static_cast<size_t>(n)) != n) break;
    }
    fsync(out);
    close(out);
    close(in);
    rename("copy.tmp", "copy.dat");
    int d = open(".", O_RDONLY | O_DIRECTORY);
    fsync(d);
    close(d);
    floor.push_back(MsSince(start));
  }
  fs::current_path(old);
  fs::remove_all(dir);
  PrintRow(("save with " + std::to_string(players) + " players, ms (dos)").c_str(), Median(door), Median(floor), "ms");
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  signal(SIGPIPE, SIG_IGN);
  std::printf("bench_ratios: each figure beside its floor, measured in this run (%d s per idle figure)\n",
              seconds);

  Program floorIdle;
  Start(floorIdle, kBuild + "/bench/floor_idle_poll", fs::temp_directory_path(), false);
  IdleFigure floor = MeasureIdle(floorIdle, seconds);
  Stop(floorIdle);
  // A spinner's floor: a C program drawing a frame every 40 ms, waking for a key.
  Program floorSpinner;
  Start(floorSpinner, kBuild + "/bench/floor_spinner", fs::temp_directory_path(), false);
  IdleFigure spinFloor = MeasureIdle(floorSpinner, seconds);
  Stop(floorSpinner);

  double echoFloor = EchoFloor(300);
  for (const char* flavour : {"dos", "os2"}) {
    IdleFigures(flavour, seconds, floor, spinFloor);
    ResponseFigures(flavour, 300, echoFloor);
    StartupFigures(flavour, 30);
  }
  SaveFigures(100000, 10);
  return 0;
}
