// Leaving is bounded. A caller whose side reads nothing (its kernel buffer full from
// the start, never read) still gets a door that serves keys and the sysop, and that is
// gone within 1.5 s of Q, Alt+H or a time-out, both flavours, on a pty and a socket.
// SIGTERM is obeyed within 0.5 s in the exit flush, while connecting to a peer that
// never answers, and at start-up.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "tests/e2e/door_run.h"
#include "tests/e2e/loopback_listener.h"

namespace e2e {
namespace {

// The bounds are the door's own promises, as a release build keeps them. A build with a
// sanitizer runs the door several times slower (ThreadSanitizer most), so there they
// are widened: they still catch a door held for many seconds.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int64_t kSlowdown = 4;
#else
constexpr int64_t kSlowdown = 1;
#endif

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Writes into fd until the kernel takes no more: the caller's side is full before the
// door has written a byte, and the test never reads it.
void FillUntilFull(int fd) {
  std::string junk(4096, '.');
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (write(fd, junk.data(), junk.size()) > 0) {
  }
  fcntl(fd, F_SETFL, flags);
}

enum class Line { Pty, Socket };

struct LeavingCase {
  Flavour flavour;
  Line line;
};
std::ostream& operator<<(std::ostream& out, const LeavingCase& c) {
  return out << c.flavour << (c.line == Line::Pty ? " pty" : " socket");
}
std::string LeavingCaseName(const ::testing::TestParamInfo<LeavingCase>& p) {
  return std::string(p.param.flavour.name) + (p.param.line == Line::Pty ? "_Pty" : "_Socket");
}

class BroghSilentCaller : public DoorRun, public ::testing::WithParamInterface<LeavingCase> {
 protected:
  void SetUp() override {
    ConfigFile config;
    config.dropType = "DOOR.SYS";
    if (GetParam().flavour.Os2()) config.line4 = "5";
    dir.WriteConfig(config);
    dir.WriteWords({{"CAT", "A small pet"}});
  }
  void TearDown() override {
    if (caller >= 0) close(caller);
    if (pty.slave >= 0) close(pty.slave);
  }

  // Starts brogh with a caller whose side is full and never read.
  void Start(const std::string& minutesLeft = "60") {
    DoorSysFile doorSys;
    doorSys.minutesLeft = minutesLeft;
    dir.Write("DOOR.SYS", doorSys.Text());
    const Flavour& flavour = GetParam().flavour;
    if (GetParam().line == Line::Pty) {
      pty = OpenPty();
      caller = pty.master;
      FillUntilFull(pty.slave);
      startedAt = NowMs();
      sysop = StartBrogh(flavour, {}, {{"BROGH_COM1", pty.slavePath}});
      return;
    }
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    caller = ends[0];
    fcntl(caller, F_SETFD, FD_CLOEXEC);
    int doorEnd = ends[1];
    FillUntilFull(doorEnd);
    std::string fd = std::to_string(doorEnd);
    std::vector<std::string> args;
    Env env;
    if (flavour.Os2()) {
      args.push_back("/H" + fd);
    } else {
      env.emplace_back("BROGH_COM1", "fd:" + fd);
    }
    startedAt = NowMs();
    sysop = StartBrogh(flavour, args, env, {doorEnd});
    close(doorEnd);
  }

  void Type(std::string_view keys) { ASSERT_EQ(write(caller, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

  // The caller answers the ANSI question and the title, the sysop watches.
  ::testing::AssertionResult ReachMenu() {
    if (auto r = Shows(*sysop, "Does your system support ANSI colour and graphics?"); !r) return r;
    Type(kEnter);
    if (auto r = Shows(*sysop, "To continue."); !r) return r;
    Type(kEnter);
    return Shows(*sysop, "Make a selection");
  }

  // Milliseconds from `since` to the door's exit; its exit code in `code`.
  int64_t ExitAfter(int64_t since, int& code) {
    code = sysop->WaitForExit();
    return NowMs() - since;
  }

  PtyPair pty;
  int caller = -1;
  int64_t startedAt = 0;
  std::unique_ptr<TerminalSession> sysop;
};

TEST_P(BroghSilentCaller, QuitIsGoneWithinASecondAndAHalf) {
  Start();
  ASSERT_TRUE(ReachMenu());
  int64_t at = NowMs();
  Type("q");
  int code = 0;
  EXPECT_LE(ExitAfter(at, code), 1500 * kSlowdown);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(sysop->TerminalModesRestored()) << sysop->ModesReport();
}

TEST_P(BroghSilentCaller, SysopsHangUpIsGoneWithinASecondAndAHalf) {
  Start();
  ASSERT_TRUE(ReachMenu());
  int64_t at = NowMs();
  sysop->SendKeys(AltKey('h'));
  int code = 0;
  EXPECT_LE(ExitAfter(at, code), 1500 * kSlowdown);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(sysop->Seen("User Hung up!  Returning to BBS!"));
}

// A caller without time is sent away at once, the message queued behind the full line.
TEST_P(BroghSilentCaller, TimeOutIsGoneWithinASecondAndAHalf) {
  Start("0");
  int code = 0;
  EXPECT_LE(ExitAfter(startedAt, code), 1500 * kSlowdown);
  EXPECT_EQ(code, 0);
}

TEST_P(BroghSilentCaller, TermDuringTheExitFlushEndsItWithinHalfASecond) {
  Start();
  ASSERT_TRUE(ReachMenu());
  Type("q");
  // Well inside the exit flush, which lasts about a second for this caller.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int64_t at = NowMs();
  sysop->Signal(SIGTERM);
  int code = 0;
  EXPECT_LE(ExitAfter(at, code), 500 * kSlowdown);
  EXPECT_TRUE(code == 0 || code == 128 + SIGTERM) << code;
}

INSTANTIATE_TEST_SUITE_P(Links, BroghSilentCaller,
                         ::testing::Values(LeavingCase{kDos, Line::Pty}, LeavingCase{kOs2, Line::Pty},
                                           LeavingCase{kDos, Line::Socket},
                                           LeavingCase{kOs2, Line::Socket}),
                         LeavingCaseName);

class BroghTermSignal : public DoorRun, public ::testing::WithParamInterface<Flavour> {
 protected:
  void SetUp() override {
    ConfigFile config;
    config.dropType = "DOOR.SYS";
    dir.WriteConfig(config);
    dir.WriteWords({{"CAT", "A small pet"}});
    dir.Write("DOOR.SYS", DoorSysFile{}.Text());
  }
};

// A BBS listening with a full queue: its backlog of 0 is taken by a connection nobody
// accepts, so the door's connect is never answered.
TEST_P(BroghTermSignal, DuringAConnectThatIsNeverAnsweredEndsWithinHalfASecond) {
  sockaddr_in addr{};
  int listener = ListenOnLoopback(0, &addr);
  ASSERT_GE(listener, 0);
  int queued = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(queued, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  std::string target = "connect:127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  auto brogh = StartBrogh(GetParam(), {}, {{"BROGH_LINK", target}});
  // The connect is under way (it would wait its 10 s limit out).
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_FALSE(brogh->Exited());
  int64_t at = NowMs();
  brogh->Signal(SIGTERM);
  int code = brogh->WaitForExit();
  EXPECT_LE(NowMs() - at, 500 * kSlowdown);
  EXPECT_EQ(code, 128 + SIGTERM);
  close(queued);
  close(listener);
}

TEST_P(BroghTermSignal, AtStartUpEndsWithinHalfASecond) {
  CallerPty caller;
  int64_t at = NowMs();
  auto brogh = StartBrogh(GetParam(), {}, {{"BROGH_COM1", caller.SlavePath()}, {"BROGH_CHARSET", "auto"}});
  brogh->Signal(SIGTERM);
  int code = brogh->WaitForExit();
  EXPECT_LE(NowMs() - at, 500 * kSlowdown);
  EXPECT_TRUE(code == 128 + SIGTERM || code == -SIGTERM) << code;
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghTermSignal, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
