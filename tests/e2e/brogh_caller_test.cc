// brogh with a remote caller: on a second pty (a serial line), on a socket the BBS
// left open, on the door's standard input and output, and through a real telnet
// client. The caller must see what the sysop sees on rows 1 to 24, and every way the
// visit ends must leave both terminals in order.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/e2e/door_run.h"
#include "tests/e2e/loopback_listener.h"

namespace e2e {
namespace {

// How the caller reaches the door.
enum class Link { SerialPty, Socket, LinkOverride };

struct CallerCase {
  Flavour flavour;
  Link link;
};
std::ostream& operator<<(std::ostream& out, const CallerCase& c) {
  return out << c.flavour << " " << static_cast<int>(c.link);
}
std::string CallerCaseName(const ::testing::TestParamInfo<CallerCase>& p) {
  const char* link = p.param.link == Link::SerialPty ? "SerialPty"
                     : p.param.link == Link::Socket  ? "Socket"
                                                     : "LinkOverride";
  return std::string(p.param.flavour.name) + "_" + link;
}

// Rows 1-24 of both screens, the cell under the sysop's cursor (the spinner, which
// turns on its own clock on each side) left out.
std::string CallerRows(const Channel& screen, Position skip) {
  std::string out;
  for (int row = 1; row <= 24; ++row) {
    std::string line = row == skip.row ? screen.Text(1, row, skip.col - 1) + " " +
                                             screen.Text(skip.col + 1, row, 80 - skip.col)
                                       : screen.ScreenRow(row);
    out += line + "\n";
  }
  return out;
}

class BroghCaller : public DoorRun, public ::testing::WithParamInterface<CallerCase> {
 protected:
  void SetUp() override {
    WriteConfig("-1");
    dir.WriteWords({{"CAT", "A small pet"}});
  }

  // A remote caller through DOOR.SYS, with this many rounds a day.
  void WriteConfig(const char* playsPerDay) {
    ConfigFile config;
    config.dropType = "DOOR.SYS";
    if (GetParam().flavour.Os2()) config.line4 = "5";  // inactivity minutes
    config.playsPerDay = playsPerDay;
    dir.WriteConfig(config);
  }

  void CallerHangsUp() {
    if (callerPty) callerPty->HangUp();
    if (callerSocket) callerSocket->HangUp();
  }

  // Starts brogh with the caller connected the case's way.
  void Start(Env env = {}, bool fast = false) {
    const Flavour& flavour = GetParam().flavour;
    DoorSysFile doorSys;
    doorSys.comPort = GetParam().link == Link::LinkOverride ? "COM0:" : "COM1:";
    doorSys.minutesLeft = minutesLeft;
    dir.Write("DOOR.SYS", doorSys.Text());
    std::vector<std::string> args;
    std::vector<int> passFds;
    if (GetParam().link == Link::SerialPty) {
      callerPty = std::make_unique<CallerPty>();
      caller = callerPty.get();
      env.emplace_back("BROGH_COM1", callerPty->SlavePath());
    } else {
      callerSocket = std::make_unique<CallerSocket>();
      caller = callerSocket.get();
      std::string fd = std::to_string(callerSocket->ChildFd());
      passFds.push_back(callerSocket->ChildFd());
      if (GetParam().link == Link::LinkOverride) {
        env.emplace_back("BROGH_LINK", "fd:" + fd);
      } else if (flavour.Os2()) {
        args.push_back("/H" + fd);
      } else {
        env.emplace_back("BROGH_COM1", "fd:" + fd);
      }
    }
    if (fast) {
      ASSERT_TRUE(passFds.empty());
      sysop = StartBroghFast(flavour, args, env);
    } else {
      sysop = StartBrogh(flavour, args, env, passFds);
    }
    if (callerSocket) callerSocket->ReleaseChildFd();
  }

  // The caller answers the ANSI question and the title and reaches the menu.
  ::testing::AssertionResult CallerReachesMenu() {
    if (auto r = ReachMenuFromAnsiQuestion(*caller, *caller); !r) return r;
    return Shows(*sysop, "Make a selection");
  }

  std::string minutesLeft = "60";
  std::unique_ptr<TerminalSession> sysop;
  std::unique_ptr<CallerPty> callerPty;
  std::unique_ptr<CallerSocket> callerSocket;
  Channel* caller = nullptr;
};

TEST_P(BroghCaller, SeesWhatTheSysopSeesAndLeavesCleanly) {
  Start();
  ASSERT_TRUE(Shows(*sysop, "Does your system support ANSI colour and graphics?"));
  ASSERT_TRUE(Shows(*caller, "Does your system support ANSI colour and graphics?"));
  ASSERT_TRUE(CallerReachesMenu());

  // Both sides settle on the same screen.
  bool same = caller->WaitUntil([&] {
    sysop->Drain();
    Position spinner = sysop->CursorPos();
    return CallerRows(*caller, spinner) == CallerRows(*sysop, spinner);
  });
  Position spinner = sysop->CursorPos();
  EXPECT_TRUE(same) << "caller:\n"
                    << CallerRows(*caller, spinner) << "sysop:\n"
                    << CallerRows(*sysop, spinner);
  for (Position p : {Position{25, 9}, Position{26, 9}, Position{30, 9}, Position{1, 2}})
    EXPECT_EQ(caller->Colours(p.col, p.row), sysop->Colours(p.col, p.row)) << p;
  EXPECT_TRUE(ColoursAt(*caller, 30, 9, {4, 0}));
  // The status line is the sysop's alone.
  EXPECT_TRUE(ShowsAt(*sysop, 12, 25, 11, "Jane Caller"));
  EXPECT_TRUE(ShowsAt(*sysop, 62, 25, 10, "Time Left:"));
  EXPECT_TRUE(ShowsAt(*sysop, 73, 25, 7, "60 mins"));
  EXPECT_FALSE(caller->Contains("ALT-C to Chat"));

  caller->SendKeys("q");
  ASSERT_TRUE(Shows(*caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_TRUE(sysop->TerminalModesRestored()) << sysop->ModesReport();
  caller->Drain();
  // The caller's colours are reset after the farewell.
  const std::string& sent = caller->Transcript();
  EXPECT_GT(sent.rfind("\x1b[0m"), sent.rfind("eloading"));
  if (callerPty) {
    EXPECT_TRUE(callerPty->ModesRestored());
  } else {
    EXPECT_TRUE(caller->WaitUntil([&] { return caller->Ended(); }));
  }
}

TEST_P(BroghCaller, HangingUpEndsTheVisit) {
  Start();
  ASSERT_TRUE(CallerReachesMenu());
  CallerHangsUp();
  ASSERT_TRUE(Shows(*sysop, "User Hung up!  Returning to BBS!"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_TRUE(sysop->TerminalModesRestored()) << sysop->ModesReport();
  EXPECT_TRUE(sysop->CursorShownAtEnd());
}

// A caller who typed far ahead (rounds and rounds of guesses) and hung up: the visit
// ends at once, and the keys still queued are thrown away unplayed, so no round is
// played or saved for a caller who is gone. Every round counts down the plays left
// in the caller's score record; only a round already under way may still be saved.
TEST_P(BroghCaller, HangingUpEndsTheVisitWhateverIsQueued) {
  WriteConfig("30000");
  Start();
  ASSERT_TRUE(CallerReachesMenu());
  std::string rounds;
  while (rounds.size() < 100 * 1024) rounds += "pabcdefghijklmnopqrstuvwxyzy";
  caller->TypeAhead(rounds, 1000);
  auto playsLeft = [&] {
    auto scores = ParseScoreFile(dir.Read("scores.dat"), GetParam().flavour.wideScores);
    return scores.empty() ? 0 : scores.front().playsLeft;
  };
  int32_t atHangUp = playsLeft();
  CallerHangsUp();
  ASSERT_TRUE(Shows(*sysop, "User Hung up!  Returning to BBS!"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_LE(atHangUp - playsLeft(), 1);
  EXPECT_TRUE(sysop->TerminalModesRestored()) << sysop->ModesReport();
}

// A caller who hangs up during the dance after the last letter: the dos door saves
// the won round (points, one play fewer) before the visit ends at the next key wait.
// The os2 door's status thread ends the visit the moment the line drops.
TEST_P(BroghCaller, HangingUpDuringTheWinDanceKeepsTheRoundInTheDosDoor) {
  WriteConfig("3");
  Start();
  ASSERT_TRUE(CallerReachesMenu());
  caller->SendKeys("p");
  ASSERT_TRUE(Shows(*caller, "A small pet"));
  caller->SendKeys("cat");
  // The figure has taken its second step to the right.
  ASSERT_TRUE(caller->WaitUntil([&] { return caller->Transcript().find("\x1b[17;42H") != std::string::npos; }));
  CallerHangsUp();
  ASSERT_TRUE(Shows(*sysop, "User Hung up!  Returning to BBS!"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  if (GetParam().flavour.Os2()) return;
  auto scores = ParseScoreFile(dir.Read("scores.dat"), GetParam().flavour.wideScores);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_GT(scores.front().score, 0);
  EXPECT_EQ(scores.front().playsLeft, 2) << "three plays a day, one played";
}

TEST_P(BroghCaller, CallerWithoutTimeIsSentAway) {
  minutesLeft = "0";
  Start();
  const char* message = GetParam().flavour.Os2()
                            ? "You do not have enough time left to enter this door."
                            : "You ran out of time!";
  ASSERT_TRUE(Shows(*caller, message));
  ASSERT_TRUE(Shows(*sysop, message));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_FALSE(dir.Exists("scores.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Links, BroghCaller,
    ::testing::Values(CallerCase{kDos, Link::SerialPty}, CallerCase{kOs2, Link::SerialPty},
                      CallerCase{kDos, Link::Socket}, CallerCase{kOs2, Link::Socket},
                      CallerCase{kDos, Link::LinkOverride}, CallerCase{kOs2, Link::LinkOverride}),
    CallerCaseName);

// The sysop's hot keys, typed on the sysop's terminal as Alt+letter.
class BroghHotKeys : public BroghCaller {};

TEST_P(BroghHotKeys, SysopChatsWithTheCaller) {
  Start();
  ASSERT_TRUE(CallerReachesMenu());
  sysop->SendKeys(AltKey('c'));
  ASSERT_TRUE(Shows(*caller, "You are now in CHAT, ALT-C quits"));
  ASSERT_TRUE(Shows(*sysop, "You are now in CHAT, ALT-C quits"));
  caller->SendKeys("hi there\r");
  ASSERT_TRUE(Shows(*sysop, "hi there"));
  sysop->SendKeys("sysop here");
  ASSERT_TRUE(Shows(*caller, "sysop here"));
  ASSERT_TRUE(Shows(*sysop, "sysop here"));
  // The caller's typing in light red, the sysop's in light blue, on both screens.
  for (Channel* screen : {caller, static_cast<Channel*>(sysop.get())}) {
    auto theirs = screen->Find("hi there");
    auto mine = screen->Find("sysop here");
    ASSERT_TRUE(theirs && mine) << screen->Dump();
    EXPECT_TRUE(ColoursAt(*screen, theirs->col, theirs->row, {12, 0}));
    EXPECT_TRUE(ColoursAt(*screen, mine->col, mine->row, {9, 0}));
  }
  sysop->SendKeys(AltKey('c'));
  if (GetParam().flavour.Os2()) {
    // The interrupted line (the menu's prompt) again below the farewell, in its
    // colours, on both screens (the cursor's column: unit tests; the menu's spinner
    // moves it on at once).
    for (Channel* screen : {caller, static_cast<Channel*>(sysop.get())}) {
      ASSERT_TRUE(Shows(*screen, "Chat with you later!"));
      auto farewell = screen->Find("Chat with you later!");
      ASSERT_TRUE(farewell);
      EXPECT_TRUE(screen->WaitUntil([&] {
        screen->Drain();
        return screen->ScreenRow(farewell->row + 1).find("Make a selection") != std::string::npos;
      })) << screen->Dump();
      auto prompt = screen->Find("Make a selection");
      ASSERT_TRUE(prompt);
      EXPECT_TRUE(ColoursAt(*screen, prompt->col, prompt->row, {12, 0}));
    }
  } else {
    ASSERT_TRUE(Shows(*caller, "Chat with ya later.."));
  }
  // The menu's key wait goes on.
  caller->SendKeys("q");
  ASSERT_TRUE(Shows(*caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
}

TEST_P(BroghHotKeys, SysopHangsUpTheCaller) {
  Start();
  ASSERT_TRUE(CallerReachesMenu());
  sysop->SendKeys(AltKey('h'));
  ASSERT_TRUE(Shows(*sysop, "User Hung up!  Returning to BBS!"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_TRUE(sysop->TerminalModesRestored()) << sysop->ModesReport();
  if (callerSocket) {
    EXPECT_TRUE(caller->WaitUntil([&] { return caller->Ended(); }));
  }
}

INSTANTIATE_TEST_SUITE_P(Links, BroghHotKeys,
                         ::testing::Values(CallerCase{kDos, Link::SerialPty},
                                           CallerCase{kOs2, Link::SerialPty},
                                           CallerCase{kDos, Link::Socket},
                                           CallerCase{kOs2, Link::Socket}),
                         CallerCaseName);

// An idle caller is sent away after five minutes, on both screens (clock 60x faster).
class BroghIdleCaller : public BroghCaller {};

TEST_P(BroghIdleCaller, IsSentAwayAfterFiveMinutes) {
  Start({}, true);
  if (!sysop) GTEST_SKIP() << "libfaketime is not installed";
  ASSERT_TRUE(CallerReachesMenu());
  const char* message = "No activity in 5 minutes - quitting!";
  ASSERT_TRUE(caller->WaitForText(message, 120000)) << caller->Dump();
  EXPECT_TRUE(Shows(*sysop, message));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_TRUE(callerPty->ModesRestored());
}

// The caller's minutes count down on the status line while the caller thinks, and
// the visit ends when they are used up (clock 60x faster).
TEST_P(BroghIdleCaller, TimeRunsOutWhileTheCallerThinks) {
  minutesLeft = "4";
  Start({}, true);
  if (!sysop) GTEST_SKIP() << "libfaketime is not installed";
  ASSERT_TRUE(sysop->WaitUntil([&] { return sysop->Text(73, 25, 7) == "2  mins"; }, 120000))
      << sysop->Dump();
  ASSERT_TRUE(caller->WaitForText("You ran out of time!", 120000)) << caller->Dump();
  EXPECT_TRUE(Shows(*sysop, "You ran out of time!"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, BroghIdleCaller,
                         ::testing::Values(CallerCase{kDos, Link::SerialPty},
                                           CallerCase{kOs2, Link::SerialPty}),
                         CallerCaseName);

// A Linux BBS running the door on the caller's own terminal: the link is standard
// input and output, the drop file says local, and the sysop watches on another pty.
class BroghStdioCaller : public DoorRun, public ::testing::WithParamInterface<Flavour> {};

TEST_P(BroghStdioCaller, TalksToTheCallerOnStandardInputAndOutput) {
  ConfigFile config;
  config.dropType = "DOOR.SYS";
  dir.WriteConfig(config);
  DoorSysFile doorSys;
  doorSys.comPort = "COM0:";
  dir.Write("DOOR.SYS", doorSys.Text());
  CallerPty watch(VirtualScreen::Input::Utf8);
  LaunchOptions options;
  options.program = BuildPath(std::string(GetParam().name) + "/brogh");
  options.workDir = dir.Path();
  options.env = {{"BROGH_LINK", "stdio"}, {"BROGH_CONSOLE", watch.SlavePath()}};
  options.input = VirtualScreen::Input::Cp437;
  TerminalSession caller(options);

  ASSERT_TRUE(ReachMenuFromAnsiQuestion(caller, caller));
  ASSERT_TRUE(Shows(watch, "Make a selection"));
  EXPECT_TRUE(ShowsAt(watch, 12, 25, 11, "Jane Caller"));
  EXPECT_FALSE(caller.Contains("ALT-C to Chat"));
  caller.SendKeys("q");
  ASSERT_TRUE(Shows(caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(caller.WaitForExit(), 0);
  EXPECT_TRUE(caller.TerminalModesRestored()) << caller.ModesReport();
  EXPECT_TRUE(watch.ModesRestored());
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghStdioCaller, ::testing::Values(kDos, kOs2), FlavourName);

// A real telnet client: the test listens, the client connects, and the accepted
// connection is handed to the door as fd:N, as a Linux BBS does.
class BroghTelnet : public DoorRun, public ::testing::WithParamInterface<Flavour> {};

TEST_P(BroghTelnet, ClientPlaysThroughToTheFarewell) {
  if (access("/usr/bin/telnet", X_OK) != 0) GTEST_SKIP() << "no telnet client";
  ConfigFile config;
  config.dropType = "DOOR.SYS";
  dir.WriteConfig(config);
  dir.Write("DOOR.SYS", DoorSysFile{}.Text());

  sockaddr_in addr{};
  int listener = ListenOnLoopback(1, &addr);
  ASSERT_GE(listener, 0);

  LaunchOptions client;
  client.program = "/usr/bin/telnet";
  client.args = {"127.0.0.1", std::to_string(ntohs(addr.sin_port))};
  client.input = VirtualScreen::Input::Cp437;
  TerminalSession telnet(client);

  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, DefaultTimeoutMs()), 1) << telnet.Dump();
  int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  ASSERT_GE(connection, 0);
  auto brogh = StartBrogh(GetParam(), {}, {{"BROGH_LINK", "fd:" + std::to_string(connection)}},
                          {connection});
  close(connection);

  ASSERT_TRUE(ReachMenuFromAnsiQuestion(telnet, telnet));
  EXPECT_TRUE(ShowsAt(telnet, 25, 9, 17, "(P) Play The Game"));
  EXPECT_TRUE(ShowsAt(telnet, 1, 2, 1, "▓"));
  telnet.SendKeys("q");
  ASSERT_TRUE(Shows(telnet, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(brogh->WaitForExit(), 0);
  EXPECT_TRUE(Shows(telnet, "Connection closed by foreign host."));
  EXPECT_NE(telnet.WaitForExit(), TerminalSession::kTimedOut);
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghTelnet, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
