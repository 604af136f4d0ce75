// The sysop's console of a door started as a Linux BBS starts it (the caller on the
// door's standard input and output, DOOR.SYS, no terminal for the sysop): brogh-console
// on a second terminal attaches to it at any time, shows the caller's screen and the
// status line, and its keys are the sysop's keyboard. Both flavours.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "tests/e2e/door_run.h"
#include "tests/e2e/headless_run.h"

namespace e2e {
namespace {

constexpr int kNode = 3;
constexpr int kAttachBoundMs = 500;  // the bound a sysop is promised for an attach

class BroghConsoleAttach : public DoorRun, public ::testing::WithParamInterface<Flavour> {
 protected:
  void SetUp() override {
    ConfigFile config;
    config.dropType = "DOOR.SYS";
    dir.WriteConfig(config);
    dir.WriteWords({{"CAT", "A small pet"}});
    DoorSysFile doorSys;
    doorSys.node = std::to_string(kNode);
    dir.Write("DOOR.SYS", doorSys.Text());
    log = std::make_unique<SyslogSink>(dir.PathOf("syslog.sock"));
  }

  // The door with its caller on its own pty (standard input and output), headless.
  std::unique_ptr<TerminalSession> StartDoor() {
    LaunchOptions options;
    options.program = BuildPath(std::string(GetParam().name) + "/brogh");
    options.args = {"/N" + std::to_string(kNode)};
    options.workDir = dir.Path();
    options.env.emplace_back("BROGH_SYSLOG_SOCKET", log->Path());
    options.input = VirtualScreen::Input::Cp437;
    return std::make_unique<TerminalSession>(options);
  }

  std::unique_ptr<TerminalSession> StartConsole(std::vector<std::string> args) {
    LaunchOptions options;
    options.program = BuildPath("brogh-console");
    options.args = std::move(args);
    options.workDir = dir.Path();
    return std::make_unique<TerminalSession>(options);
  }

  std::unique_ptr<TerminalSession> Attach() { return StartConsole({dir.Path(), std::to_string(kNode)}); }

  // Where the README says the node's socket is.
  std::string SocketPath() const {
    struct stat st {};
    EXPECT_EQ(stat(dir.Path().c_str(), &st), 0);
    return RuntimeDir() + "/brogh-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-node" +
           std::to_string(kNode) + ".sock";
  }
  static std::string RuntimeDir() { return std::string(getenv("XDG_RUNTIME_DIR")) + "/brogh"; }

  // The door's whole screen and its status line on the attached terminal.
  ::testing::AssertionResult ShowsTheNode(TerminalSession& console, const std::string& text) {
    if (auto r = Shows(console, text); !r) return r;
    if (auto r = ShowsAt(console, 1, 25, 8, " Node #3"); !r) return r;
    return ShowsAt(console, 12, 25, 11, "Jane Caller");
  }

  std::unique_ptr<SyslogSink> log;
};

TEST_P(BroghConsoleAttach, SysopAttachesWatchesChatsDetachesAndHangsUp) {
  auto caller = StartDoor();
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  caller->SendKeys("p");
  ASSERT_TRUE(Shows(*caller, "Hint: A small pet"));
  EXPECT_TRUE(std::filesystem::is_socket(SocketPath())) << log->Lines();
  EXPECT_EQ(std::filesystem::status(SocketPath()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Mid-round: the round and the status line at once.
  auto start = std::chrono::steady_clock::now();
  auto console = Attach();
  ASSERT_TRUE(ShowsTheNode(*console, "Hint: A small pet")) << console->Dump();
  auto attachMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(attachMs, kAttachBoundMs);
  EXPECT_TRUE(ShowsAt(*console, 46, 25, 13, "ALT-C to Chat"));
  // Then live: the caller's letter shows on the sysop's screen.
  caller->SendKeys("c");
  ASSERT_TRUE(Shows(*console, "C")) << console->Dump();

  // One sysop at a time: a second attach is refused with a message, the first stays.
  auto second = Attach();
  EXPECT_TRUE(Shows(*second, "another sysop is attached to this node"));
  EXPECT_EQ(second->WaitForExit(), 1);

  // Alt+C from the attached terminal: the chat on both screens.
  console->SendKeys(AltKey('c'));
  ASSERT_TRUE(Shows(*caller, "You are now in CHAT, ALT-C quits"));
  ASSERT_TRUE(Shows(*console, "You are now in CHAT, ALT-C quits"));
  caller->SendKeys("hi there\r");
  ASSERT_TRUE(Shows(*console, "hi there"));
  console->SendKeys("sysop here");
  ASSERT_TRUE(Shows(*caller, "sysop here"));
  console->SendKeys(AltKey('c'));
  ASSERT_TRUE(Shows(*caller, GetParam().Os2() ? "Chat with you later!" : "Chat with ya later.."));

  // Ctrl+]: the program ends, its terminal as it was; the caller plays on.
  console->SendKeys("\x1d");
  EXPECT_EQ(console->WaitForExit(), 0);
  EXPECT_TRUE(console->TerminalModesRestored()) << console->ModesReport();
  EXPECT_TRUE(console->CursorShownAtEnd());
  EXPECT_TRUE(log->WaitFor("the sysop's console attached on node 3 (user id", 10000)) << log->Lines();
  caller->SendKeys("at");
  ASSERT_TRUE(Shows(*caller, "Want to try again? (Y/N):"));

  // A second attach shows where the caller is now.
  auto again = Attach();
  ASSERT_TRUE(ShowsTheNode(*again, "Want to try again? (Y/N):")) << again->Dump();
  if (GetParam().Os2()) {
    // The time keys: the status line shows the new minutes at once.
    again->SendKeys(AltKey('='));
    EXPECT_TRUE(ShowsAt(*again, 73, 25, 8, "61 mins "));
    again->SendKeys(AltKey('-'));
    again->SendKeys(AltKey('-'));
    EXPECT_TRUE(ShowsAt(*again, 73, 25, 8, "59 mins "));
  }
  // Alt+H: the visit ends, exit code 0, nothing left behind.
  again->SendKeys(AltKey('h'));
  EXPECT_EQ(caller->WaitForExit(), 0);
  EXPECT_TRUE(Shows(*again, "The door on node 3 (Jane Caller) has ended."));
  EXPECT_EQ(again->WaitForExit(), 0);
  EXPECT_TRUE(again->TerminalModesRestored()) << again->ModesReport();
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  EXPECT_TRUE(log->WaitFor("the sysop's console detached", 10000)) << log->Lines();
  EXPECT_TRUE(log->WaitFor("visit ends: node 3", 10000)) << log->Lines();
}

// The sysop's terminal is resized: the door draws only what fits on it now.
class ResizableSession : public TerminalSession {
 public:
  using TerminalSession::TerminalSession;
  void Resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(fd_, TIOCSWINSZ, &size);
  }
};

TEST_P(BroghConsoleAttach, DoorDrawsWhatFitsOnTheSysopsTerminal) {
  auto caller = StartDoor();
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  LaunchOptions options;
  options.program = BuildPath("brogh-console");
  options.args = {dir.Path(), std::to_string(kNode)};
  auto console = std::make_unique<ResizableSession>(options);
  ASSERT_TRUE(ShowsTheNode(*console, "Make a selection"));
  console->Resize(20, 80);
  // Drawn again from a cleared screen: the status line's row is beyond the terminal.
  EXPECT_TRUE(console->WaitUntil([&] {
    return console->ScreenRow(25).find_first_not_of(' ') == std::string::npos && console->Contains("Make a selection");
  })) << console->Dump();
  console->Resize(25, 80);
  EXPECT_TRUE(ShowsAt(*console, 1, 25, 8, " Node #3")) << console->Dump();
  caller->SendKeys("q");
  EXPECT_EQ(caller->WaitForExit(), 0);
  EXPECT_EQ(console->WaitForExit(), 0);
}

// Killing the console program leaves the visit as it was, and the next attach works.
TEST_P(BroghConsoleAttach, KilledConsoleLeavesTheVisitRunning) {
  auto caller = StartDoor();
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  auto console = Attach();
  ASSERT_TRUE(ShowsTheNode(*console, "Make a selection"));
  console->Signal(SIGKILL);
  EXPECT_EQ(console->WaitForExit(), -SIGKILL);
  auto next = Attach();
  ASSERT_TRUE(ShowsTheNode(*next, "Make a selection"));
  // The sysop's terminal closes: the same.
  next->CloseTerminal();
  next->WaitForExit();
  caller->SendKeys("p");
  ASSERT_TRUE(Shows(*caller, "Hint: A small pet"));
  auto last = Attach();
  ASSERT_TRUE(ShowsTheNode(*last, "Hint: A small pet"));
  last->SendKeys("\x1d");
  EXPECT_EQ(last->WaitForExit(), 0);
  caller->Signal(SIGTERM);
  caller->WaitForExit();
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

// What another user's process gets when it tries to attach: its own connect, made
// from a child that drops to nobody (uid and gid 65534; no user is created).
int ConnectAsNobody(const std::string& path, std::string* firstLine) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
      _exit(100);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(errno == EACCES ? 1 : 101);
    char buf[512];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) [[maybe_unused]] auto w = write(pipeFds[1], buf, static_cast<size_t>(n));
    _exit(0);
  }
  close(pipeFds[1]);
  char buf[512];
  ssize_t n = read(pipeFds[0], buf, sizeof buf);
  if (n > 0) firstLine->assign(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(BroghConsoleAttach, AnotherUserIsRefusedAndTheRefusalLogged) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  auto caller = StartDoor();
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  std::string line;
  // The directory and the socket's modes keep others out.
  EXPECT_EQ(ConnectAsNobody(SocketPath(), &line), 1) << "connect must fail with EACCES";
  // Were they opened up by mistake, the door still refuses another user itself.
  const std::string testRuntime = getenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(chmod(testRuntime.c_str(), 0711), 0);
  ASSERT_EQ(chmod(RuntimeDir().c_str(), 0711), 0);
  ASSERT_EQ(chmod(SocketPath().c_str(), 0666), 0);
  EXPECT_EQ(ConnectAsNobody(SocketPath(), &line), 0);
  chmod(RuntimeDir().c_str(), 0700);
  chmod(testRuntime.c_str(), 0700);
  // Refused, and told nothing of the caller.
  EXPECT_TRUE(line.starts_with("BUSY\t3\t\t")) << line;
  EXPECT_EQ(line.find("Jane"), std::string::npos) << line;
  EXPECT_NE(line.find("only the door's user may attach"), std::string::npos) << line;
  EXPECT_TRUE(log->WaitFor("A console connection from user id 65534", 10000)) << log->Lines();
  // The caller never noticed; the door's own user still attaches.
  auto console = Attach();
  ASSERT_TRUE(ShowsTheNode(*console, "Make a selection"));
  caller->SendKeys("q");
  EXPECT_EQ(caller->WaitForExit(), 0);
  EXPECT_EQ(console->WaitForExit(), 0);
}

// A door killed outright leaves its socket; the next door on the node takes it over.
// A door that finds the node's socket live runs on without one and says why.
TEST_P(BroghConsoleAttach, StaleSocketIsTakenOverAndALiveOneKept) {
  auto killed = StartDoor();
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*killed, *killed));
  killed->Signal(SIGKILL);
  EXPECT_EQ(killed->WaitForExit(), -SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(SocketPath())) << "SIGKILL leaves the socket behind";

  auto caller = StartDoor();
  ASSERT_TRUE(Shows(*caller, "Does your system support ANSI colour and graphics?"));
  auto console = Attach();
  ASSERT_TRUE(ShowsTheNode(*console, "Does your system support ANSI colour and graphics?"));

  auto clash = StartDoor();
  ASSERT_TRUE(Shows(*clash, "Does your system support ANSI colour and graphics?"));
  EXPECT_TRUE(log->WaitFor("another door runs on this node", 10000)) << log->Lines();
  clash->SendKeys("n");
  EXPECT_EQ(clash->WaitForExit(), 0);
  EXPECT_TRUE(std::filesystem::exists(SocketPath())) << "the running door's socket stays";

  caller->SendKeys("n");
  EXPECT_EQ(caller->WaitForExit(), 0);
  EXPECT_EQ(console->WaitForExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

// --list: the running nodes of the door, with the caller and what the caller does.
TEST_P(BroghConsoleAttach, ListShowsTheRunningNodes) {
  auto none = StartConsole({dir.Path(), "--list"});
  EXPECT_TRUE(Shows(*none, "No node of the door in"));
  EXPECT_EQ(none->WaitForExit(), 0);
  auto caller = StartDoor();
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  auto list = StartConsole({dir.Path()});
  EXPECT_TRUE(Shows(*list, "Node"));
  EXPECT_TRUE(Shows(*list, "at the main menu"));
  auto row = list->Find("Jane Caller");
  ASSERT_TRUE(row) << list->Dump();
  EXPECT_EQ(list->Text(1, row->row, 5), "3    ");
  EXPECT_NE(list->ScreenRow(row->row).find(" 60 "), std::string::npos) << list->Dump();
  EXPECT_EQ(list->WaitForExit(), 0);
  caller->SendKeys("q");
  EXPECT_EQ(caller->WaitForExit(), 0);
}

// A door that shows its screen on a terminal of its own (local mode here) keeps it:
// an attach is refused with a message, and the door goes on.
TEST_P(BroghConsoleAttach, DoorWithItsOwnTerminalRefusesAttaches) {
  auto sysop = StartBrogh(GetParam(), {"/L", "/N" + std::to_string(kNode)},
                          {{"BROGH_SYSLOG_SOCKET", log->Path()}});
  ASSERT_TRUE(ReachMenuLocally(*sysop));
  auto console = Attach();
  EXPECT_TRUE(Shows(*console, "refuses: this node's console is on the sysop's terminal"));
  EXPECT_EQ(console->WaitForExit(), 1);
  EXPECT_TRUE(console->TerminalModesRestored()) << console->ModesReport();
  EXPECT_TRUE(QuitFromMenu(*sysop));
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghConsoleAttach, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
