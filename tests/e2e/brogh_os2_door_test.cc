// The os2 flavour's own door revision, end to end: the BBS's handle (/H), the first
// bytes, the status line with the node, the alias and the minutes and the sysop's
// minute keys, the hang-up while no key is awaited, and the pipe codes of a hint
// shown side by side with the dos flavour's rule.

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/e2e/door_run.h"

namespace e2e {
namespace {

class BroghOs2Door : public DoorRun {
 protected:
  void SetUp() override {
    ConfigFile config;
    config.dropType = "DOOR.SYS";
    config.line4 = "5";  // inactivity minutes
    dir.WriteConfig(config);
    dir.WriteWords({{"CAT", "A small pet"}});
  }

  // The caller on a socket the BBS hands over as /H<descriptor>; DOOR.SYS names COM2.
  void StartWithHandle(std::vector<std::string> args, DoorSysFile doorSys = {}) {
    doorSys.comPort = "COM2:";
    dir.Write("DOOR.SYS", doorSys.Text());
    caller = std::make_unique<CallerSocket>();
    args.push_back("/H" + std::to_string(caller->ChildFd()));
    sysop = StartBrogh(kOs2, args, {}, {caller->ChildFd()});
    caller->ReleaseChildFd();
  }

  std::unique_ptr<TerminalSession> sysop;
  std::unique_ptr<CallerSocket> caller;
};

TEST_F(BroghOs2Door, HandleFromTheBbsIsUsedAndClosedAtTheEnd) {
  DoorSysFile doorSys;
  doorSys.node = "7";
  StartWithHandle({"/N3", "/U"}, doorSys);
  ASSERT_TRUE(Shows(*caller, "Does your system support ANSI colour and graphics?"));
  const std::string& first = caller->Transcript();  // after the telnet negotiation
  EXPECT_EQ(first.substr(first.find('\x1b'), 12), "\x1b[0;37m\x1b[40m") << "the first bytes";
  // DOOR.SYS line 4 wins over /N; /U takes the alias of line 36.
  EXPECT_TRUE(ShowsAt(*sysop, 1, 25, 8, " Node #7"));
  EXPECT_TRUE(ShowsAt(*sysop, 12, 25, 5, "Janey"));
  EXPECT_TRUE(ShowsAt(*sysop, 62, 25, 19, "Time Left: 60 mins "));
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  caller->SendKeys("q");
  ASSERT_TRUE(Shows(*caller, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_TRUE(caller->WaitUntil([&] { return caller->Ended(); })) << "the handle is closed";
  const std::string& sent = caller->Transcript();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent.substr(sent.size() - 4), "\x1b[0m") << "colours reset last";
  EXPECT_TRUE(sysop->TerminalModesRestored()) << sysop->ModesReport();
}

TEST_F(BroghOs2Door, SysopChangesTheMinutesOnTheStatusLine) {
  StartWithHandle({"/T1000"});
  ASSERT_TRUE(ShowsAt(*sysop, 73, 25, 8, "1000mins"));
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  sysop->SendKeys(AltKey('-'));
  EXPECT_TRUE(ShowsAt(*sysop, 73, 25, 8, "999mins "));
  sysop->SendKeys(AltKey('='));
  sysop->SendKeys(AltKey('='));
  EXPECT_TRUE(ShowsAt(*sysop, 73, 25, 8, "1001mins"));
  caller->SendKeys("q");
  EXPECT_EQ(sysop->WaitForExit(), 0);
}

TEST_F(BroghOs2Door, TimeSwitchReplacesTheDropFileUncapped) {
  DoorSysFile doorSys;
  doorSys.minutesLeft = "600";
  StartWithHandle({"/T15"}, doorSys);
  EXPECT_TRUE(ShowsAt(*sysop, 62, 25, 19, "Time Left: 15 mins "));
  caller->HangUp();
  EXPECT_TRUE(Shows(*sysop, "User Hung up!  Returning to BBS!"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
}

// The win dance waits for no key: the status thread sees the caller go.
TEST_F(BroghOs2Door, HangUpDuringTheWinDanceEndsTheDoor) {
  StartWithHandle({});
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*caller, *caller));
  ASSERT_TRUE(Shows(*sysop, "Make a selection"));
  caller->SendKeys("p");
  ASSERT_TRUE(Shows(*caller, "A small pet"));
  caller->SendKeys("cat");
  caller->HangUp();
  EXPECT_TRUE(Shows(*sysop, "User Hung up!  Returning to BBS!"));
  EXPECT_EQ(sysop->WaitForExit(), 0);
  EXPECT_TRUE(sysop->TerminalModesRestored()) << sysop->ModesReport();
}

// A hint's pipe codes: the os2 writer breaks the line at "|cr" and shows "|CR" and
// "|45" as text; the dos writer breaks at "|CR", shows "|cr" and drops "|45".
class BroghHintCodes : public DoorRun, public ::testing::WithParamInterface<Flavour> {};

TEST_P(BroghHintCodes, EachFlavourKeepsItsOwnRule) {
  dir.WriteConfig(ConfigFile{});
  dir.WriteWords({{"CAT", "up|45to|crlow|CRend"}});
  auto brogh = StartBrogh(GetParam());
  ASSERT_TRUE(ReachMenuLocally(*brogh));
  brogh->SendKeys("p");
  if (GetParam().Os2()) {
    ASSERT_TRUE(Shows(*brogh, "up|45to"));
    EXPECT_TRUE(Shows(*brogh, "low|CRend"));
    EXPECT_FALSE(brogh->Contains("|crlow"));
  } else {
    ASSERT_TRUE(Shows(*brogh, "upto|crlow"));
    EXPECT_TRUE(Shows(*brogh, "end"));
    EXPECT_FALSE(brogh->Contains("|CR"));
  }
  brogh->Signal(SIGTERM);
  brogh->WaitForExit();
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghHintCodes, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
