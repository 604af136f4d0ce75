// Door start-up: configuration, switches, drop files, the local name prompt, the
// caller's link and the start-up errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "door/startup.h"
#include "platform/exithandlers.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string E = "\x1b";

// The row of the local screen that holds `text`, or 0.
int RowWith(const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (ConsoleScreen().RowText(row).find(text) != std::string::npos) return row;
  return 0;
}

std::string DoorSysFile(const std::string& port, const std::string& rate, const std::string& name,
                        const std::string& minutes, const std::string& graphics) {
  std::vector<std::string> lines(20, "Y");
  lines[0] = port;
  lines[4] = rate;
  lines[9] = name;
  lines[14] = "50";
  lines[18] = minutes;
  lines[19] = graphics;
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

class DoorStartup : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Door.ConfigFileName = "brogh.cfg";
    unsetenv("BROGH_LINK");
  }
  void TearDown() override {
    unsetenv("BROGH_LINK");
    DoorTest::TearDown();
  }

  void Config(const std::string& dropType, const std::string& rate = "0", const std::string& name = "Sysop Name") {
    WriteFile("brogh.cfg", "My BBS  \n" + name + "\n" + dropType + "\n" + rate + "\nline 5\n");
  }

  // DoorInit, which must end the program: the exit code, or -1.
  int InitEndCode(const std::vector<std::string>& args = {}) {
    try {
      DoorInit(args);
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }

  int Fg(int col, int row) { return ConsoleScreen().At(col, row).attr & 0x0F; }
};

TEST_F(DoorStartup, DefaultsBeforeTheProgramStarts) {
  Door.ComPort = 0;
  Door.InactivityMinutes = 1;
  LocalAnsi.Fg = 3;
  DoorDefaults();
  EXPECT_EQ(Door.ComPort, 1);
  EXPECT_EQ(Door.ConfigFileName, "door.cfg");
  EXPECT_EQ(Door.InactivityMinutes, 5);
  EXPECT_EQ(Door.StatusFg, 14);
  EXPECT_EQ(Door.StatusBg, 5);
  EXPECT_TRUE(Door.StatusLineOn);
  EXPECT_EQ(LocalAnsi.Fg, 15);
  EXPECT_EQ(ConsoleAttr(), 0x0F);
  EXPECT_EQ(Door.IdleStart, 9 * 3600 + 5 * 60);
}

TEST_F(DoorStartup, LocalModeKeepsTheDefaultNameOnEnter) {
  Config("  local ", "2400 ");  // blanks around the values are trimmed
  ConsoleInjectKeys("\r");
  DoorInit({});
  EXPECT_TRUE(Door.LocalOnly);
  EXPECT_EQ(Door.BbsName, "My BBS");
  EXPECT_EQ(Door.ConfigBitRate, 2400);
  EXPECT_EQ(Door.UserName, "Sysop Name");
  EXPECT_EQ(Door.FirstName, "SYSOP");
  EXPECT_EQ(Door.LastName, "name");
  EXPECT_TRUE(Door.AnsiOn);
  EXPECT_EQ(Door.TimeLeftMinutes, 120);
  EXPECT_EQ(Door.SecurityLevel, 255);
  EXPECT_EQ(Door.ComPort, -1);
  EXPECT_EQ(Door.NodeNumber, 1);
  EXPECT_EQ(Door.CurrentFg, 14);  // the first text shows in yellow on black
  EXPECT_EQ(Door.CurrentBg, 0);
  EXPECT_EQ(link->opens, 0);
  EXPECT_EQ(link->sends, 0);

  int prompt = RowWith("Enter your name [hit enter for Sysop Name]");
  ASSERT_NE(prompt, 0);
  EXPECT_EQ(RowWith("Running door locally...."), prompt - 1);
  EXPECT_EQ(Row(prompt + 1).substr(0, 2), "> ");
  EXPECT_EQ(Row(25).substr(0, 8), " Node #1");
  EXPECT_EQ(Row(25).substr(11, 10), "Sysop Name");
  EXPECT_EQ(ConsoleScreen().GetWindow().y2, 24);
}

TEST_F(DoorStartup, LocalModeTypedNameAndOneWordDefault) {
  Config("LOCAL", "0", "Sysop");
  ConsoleInjectKeys("  jane doe  \r");
  DoorInit({});
  EXPECT_NE(RowWith("Enter your name [hit enter for Sysop]"), 0);
  EXPECT_EQ(Door.UserName, "jane doe");
  EXPECT_EQ(Door.FirstName, "JANE");
  EXPECT_EQ(Door.LastName, "doe");
}

TEST_F(DoorStartup, LocalModeTakesTheNodeFromTheFirstArgument) {
  struct Case {
    std::vector<std::string> args;
    int node;
  } cases[] = {{{"4"}, 4}, {{"/N7"}, 7}, {{"0", "/N5"}, 5}, {{"x", "/N5"}, 5}, {{"99"}, 99}};
  for (const auto& c : cases) {
    Config("LOCAL");
    ConsoleInjectKeys("\r");
    DoorInit(c.args);
    EXPECT_EQ(Door.NodeNumber, c.node) << c.args[0];
    std::string shown = " Node #" + std::to_string(c.node);
    EXPECT_EQ(Row(25).substr(0, shown.size()), shown) << c.args[0];
    EXPECT_NE(Row(25)[shown.size()], '0') << c.args[0];
  }
}

TEST_F(DoorStartup, DoorSysOnComZeroRunsLocallyWithoutAPrompt) {
  Config("DOOR.SYS");
  WriteFile("door.sys", DoorSysFile("COM0:", "0", "Ann Lee", "30", "GR"));
  ConsoleInjectKeys("");  // the sysop is at the door's screen
  DoorInit({});
  EXPECT_TRUE(Door.LocalOnly);
  EXPECT_EQ(RowWith("Enter your name"), 0);
  EXPECT_EQ(Door.UserName, "Ann Lee");
  EXPECT_EQ(Door.ComPort, -1);
  EXPECT_EQ(Door.TimeLeftMinutes, 30);
  EXPECT_EQ(link->opens, 0);
}

TEST_F(DoorStartup, DoorSysOnComTwoOpensTheLink) {
  Config("DOOR.SYS");
  WriteFile("DOOR.SYS", DoorSysFile("COM2:", "19200", "Mary Ann Jones", "1500", "GR"));
  DoorInit({});
  EXPECT_FALSE(Door.LocalOnly);
  EXPECT_EQ(Door.ComPort, 1);
  EXPECT_EQ(Door.BitRate, 19200);
  EXPECT_EQ(Door.UserName, "Mary Ann Jones");
  EXPECT_EQ(Door.FirstName, "MARY");
  EXPECT_EQ(Door.LastName, "annjones");
  EXPECT_EQ(Door.TimeLeftMinutes, 999);
  EXPECT_EQ(Door.SecurityLevel, 50);
  EXPECT_EQ(link->opens, 1);
  EXPECT_EQ(link->sent, E + "[1;33m" + E + "[40m");
}

TEST_F(DoorStartup, PlainTextCallerGetsNoColourSequence) {
  Config("DOOR.SYS");
  WriteFile("DOOR.SYS", DoorSysFile("COM1:", "2400", "Al", "60", "GR "));
  DoorInit({});
  EXPECT_FALSE(Door.AnsiOn);
  EXPECT_EQ(link->sent, "");
}

TEST_F(DoorStartup, SlashLOverridesTheConfiguredDropFile) {
  Config("DOOR.SYS");
  ConsoleInjectKeys("\r");
  DoorInit({"/l"});
  EXPECT_EQ(Door.DropType, 1);
  EXPECT_NE(RowWith("Enter your name"), 0);
  EXPECT_TRUE(Door.LocalOnly);
}

TEST_F(DoorStartup, NodeSwitchPicksTheDorinfoFile) {
  Config("DORINFO.DEF");
  WriteFile("dorinfo3.def",
            "BBS\nSYS\nOP\nCOM1\n19200 BAUD,N,8,1\n0\nJOHN\nSMITH\nTOWN\n1\n 10\n1500\n");
  DoorInit({"/N3"});
  EXPECT_EQ(Door.NodeNumber, 3);
  EXPECT_FALSE(Door.LocalOnly);
  EXPECT_EQ(Door.ComPort, 0);
  EXPECT_EQ(Door.BitRate, 19200);
  EXPECT_EQ(Door.UserName, "JOHN SMITH");
  EXPECT_EQ(Door.LastName, "smith");
  EXPECT_EQ(Door.TimeLeftMinutes, 999);  // capped by the start-up
  EXPECT_EQ(link->opens, 1);
}

TEST_F(DoorStartup, DropPathKeepsItsCase) {
  Config("DOOR.SYS");
  mkdir("Drop", 0755);
  mkdir("Drop/Node1", 0755);
  WriteFile("Drop/Node1/DOOR.SYS", DoorSysFile("COM0:", "0", "Case Kept", "30", "GR"));
  ConsoleInjectKeys("");  // the sysop is at the door's screen
  DoorInit({"/dDrop/Node1"});
  EXPECT_EQ(Door.DropPath, "Drop/Node1/");
  EXPECT_EQ(Door.UserName, "Case Kept");
}

TEST_F(DoorStartup, SwitchTable) {
  struct Case {
    std::vector<std::string> args;
    std::string dropPath;
    int node, dropType;
  } cases[] = {
      {{"/Dc:/BBS"}, "c:/BBS/", 1, 2},  {{"/D/bbs/"}, "/bbs/", 1, 2},   {{"/D"}, "/", 1, 2},
      {{"/n12"}, "", 12, 2},            {{"/N$FF"}, "", 255, 2},       {{"/N255"}, "", 255, 2},
      {{"/N1"}, "", 1, 2},              {{"/L", "/N2"}, "", 2, 1},     {{"/X9", "D", "-L", "/"}, "", 1, 2},
      {{"/N5", "/N7"}, "", 7, 2},       {{"/D" + std::string(254, 'p')}, std::string(254, 'p') + "/", 1, 2},
      {{"/D" + std::string(254, 'p') + "/"}, std::string(254, 'p') + "/", 1, 2},
  };
  for (const auto& c : cases) {
    Door.DropPath.clear();
    Door.NodeNumber = 1;
    Door.DropType = 2;
    ParseCommandLine(c.args);
    EXPECT_EQ(Door.DropPath, c.dropPath) << c.args[0];
    EXPECT_EQ(Door.NodeNumber, c.node) << c.args[0];
    EXPECT_EQ(Door.DropType, c.dropType) << c.args[0];
  }
}

// A node number the door cannot hold, or a drop path longer than the path's 255
// characters, ends the start-up with a message naming it: never a wrap to another
// node's drop file, never a path cut to another directory.
TEST_F(DoorStartup, SwitchValuesThatDoNotFitAreStartUpErrors) {
  const std::string tooLong = "The Drop file path you specified is too long!";
  struct Case {
    std::vector<std::string> args;
    std::string first, second;
  } cases[] = {
      {{"/N257"}, "The node number you specified, \"257\", is not valid!", "Valid node numbers are 1 to 255."},
      {{"/N256"}, "The node number you specified, \"256\", is not valid!", "Valid node numbers are 1 to 255."},
      {{"/N0"}, "The node number you specified, \"0\", is not valid!", "Valid node numbers are 1 to 255."},
      {{"/N-1"}, "The node number you specified, \"-1\", is not valid!", "Valid node numbers are 1 to 255."},
      {{"/Nx"}, "The node number you specified, \"x\", is not valid!", "Valid node numbers are 1 to 255."},
      {{"/N"}, "The node number you specified, \"\", is not valid!", "Valid node numbers are 1 to 255."},
      {{"/N$100"}, "The node number you specified, \"$100\", is not valid!", "Valid node numbers are 1 to 255."},
      {{"/N4294967297"}, "The node number you specified, \"4294967297\", is not valid!",
       "Valid node numbers are 1 to 255."},
      {{"/D" + std::string(300, 'p')}, tooLong, "It may hold at most 254 characters before the last \"/\"."},
      {{"/D" + std::string(255, 'p')}, tooLong, "It may hold at most 254 characters before the last \"/\"."},
      {{"/D" + std::string(255, 'p') + "/"}, tooLong, "It may hold at most 254 characters before the last \"/\"."},
  };
  for (const auto& c : cases) {
    ConsoleResetForTest();
    ConsoleScreen().TakeBeeps();
    Config("DORINFO.DEF");
    WriteFile("DORINFO1.DEF", "BBS\nSYS\nOP\nCOM1\n19200 BAUD,N,8,1\n0\nJOHN\nSMITH\nTOWN\n1\n 10\n60\n");
    EXPECT_EQ(InitEndCode(c.args), 1) << c.first;
    int row = RowWith(c.first);
    ASSERT_NE(row, 0) << c.first;
    EXPECT_EQ(Row(row + 1).substr(0, c.second.size()), c.second);
    EXPECT_EQ(Fg(1, row), 12);
    EXPECT_EQ(ConsoleScreen().TakeBeeps(), 1);
    EXPECT_EQ(link->opens, 0) << c.first;  // no drop file read, no caller served
  }
}

// Local mode's plain first argument is the node number: the same bounds.
TEST_F(DoorStartup, LocalNodeArgumentOutsideTheBoundsIsAStartUpError) {
  Config("LOCAL");
  for (const char* node : {"257", "260"}) {  // never the low 8 bits (4 for 260)
    ConsoleResetForTest();
    ConsoleInjectKeys("\r");
    EXPECT_EQ(InitEndCode({node}), 1) << node;
    EXPECT_NE(RowWith("The node number you specified, \"" + std::string(node) + "\", is not valid!"), 0) << node;
  }
}

TEST_F(DoorStartup, LockedRateSwitchOverridesTheDropFile) {
  Config("DOOR.SYS");
  WriteFile("DOOR.SYS", DoorSysFile("COM1:", "19200", "A B", "60", "GR"));
  DoorInit({"/B38400"});
  EXPECT_EQ(Door.BitRate, 38400);

  ParseCommandLine({});
  EXPECT_EQ(LockedBitRate(), 0);
  ParseCommandLine({"/Bfast"});
  EXPECT_EQ(LockedBitRate(), 0);
}

TEST_F(DoorStartup, CallerLinkOverrideMakesALocalDropFileRemote) {
  setenv("BROGH_LINK", "stdio", 1);
  Config("DOOR.SYS");
  WriteFile("DOOR.SYS", DoorSysFile("COM0:", "0", "Tel Net", "60", "GR"));
  DoorInit({});
  EXPECT_FALSE(Door.LocalOnly);
  EXPECT_EQ(link->opens, 1);
  EXPECT_EQ(link->sent, E + "[1;33m" + E + "[40m");
}

TEST_F(DoorStartup, CallerLinkOverrideLeavesLocalModeLocal) {
  setenv("BROGH_LINK", "stdio", 1);
  Config("LOCAL");
  ConsoleInjectKeys("\r");
  DoorInit({});
  EXPECT_TRUE(Door.LocalOnly);
  EXPECT_EQ(link->opens, 0);
}

TEST_F(DoorStartup, Door32SysFromTheDropFolderUnderAnyCase) {
  mkdir("node5", 0755);
  WriteFile("node5/door32.sys", "2\n-1\n38400\nSome BBS\n7\nJane Caller\njaney\n30\n45\n1\n7\n");
  struct Case {
    std::vector<std::string> args;
    uint8_t node;
  } cases[] = {{{"/Dnode5"}, 7}, {{"/Dnode5/", "/N2"}, 2}, {{"/dnode5", "/n3"}, 3}};
  for (const auto& c : cases) {
    Config("Door32.Sys");
    DoorInit(c.args);
    EXPECT_EQ(Door.DropType, 4);
    EXPECT_EQ(Door.NodeNumber, c.node) << c.args.size();
    EXPECT_FALSE(Door.LocalOnly);
    EXPECT_EQ(Door.UserName, "Jane Caller");
    EXPECT_EQ(Door.TimeLeftMinutes, 45);
    EXPECT_EQ(Door.SecurityLevel, 30);
    EXPECT_TRUE(Door.AnsiOn);
    EXPECT_GE(link->opens, 1);
  }
}

TEST_F(DoorStartup, Door32SysOfCommTypeZeroIsLocalAndAMissingOneStops) {
  Config("DOOR32.SYS");
  WriteFile("DOOR32.SYS", "0\n0\n0\nSome BBS\n7\nJane Caller\njaney\n30\n45\n0\n1\n");
  ConsoleInjectKeys("");  // the sysop is at the door's screen
  DoorInit({});
  EXPECT_TRUE(Door.LocalOnly);
  EXPECT_FALSE(Door.AnsiOn);  // emulation 0: plain text
  EXPECT_EQ(link->opens, 0);

  std::remove("DOOR32.SYS");
  ConsoleResetForTest();
  EXPECT_EQ(InitEndCode(), 1);
  EXPECT_NE(RowWith("HEY! DOOR32.SYS Can't be opened for input!"), 0);
}

TEST_F(DoorStartup, CallerWithoutTimeIsSentAwayAtOnce) {
  Config("DOOR.SYS");
  WriteFile("DOOR.SYS", DoorSysFile("COM1:", "2400", "A B", "0", "GR"));
  EXPECT_EQ(InitEndCode(), 0);
  EXPECT_EQ(link->sent, E + "[1;33m" + E + "[40m" + "You ran out of time!\r\n\r\n");
  EXPECT_NE(RowWith("You ran out of time!"), 0);
}

TEST_F(DoorStartup, ExitHandlerResetsTheCallerAndChainsOn) {
  static bool earlierRan;
  earlierRan = false;
  InstallExitHandler([] { earlierRan = true; });
  Config("DOOR.SYS");
  WriteFile("DOOR.SYS", DoorSysFile("COM1:", "2400", "A B", "60", "GR"));
  DoorInit({});
  link->TakeSent();
  // The chain runs once per process, so it runs in a child of its own.
  EXPECT_EXIT(
      {
        RunExitHandlers();
        bool ok = link->sent == E + "[0m" && link->closes == 1 && earlierRan;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DoorStartup, ConfigurationErrors) {
  struct Case {
    std::string dropType, rate, first, second;
  } cases[] = {
      {" xyz ", "0", "The Drop file type you specified, \"XYZ\", is not valid!",
       "Valid types are: LOCAL, DOOR.SYS, DORINFO.DEF and DOOR32.SYS."},
      {"door.sys ", "02400", "BPS Rate in config file, \"brogh.cfg\", is not valid!",
       "Valid rates are: 2400, 4800, 9600, 19200, 38400, 57600, and 115200."},
  };
  for (const auto& c : cases) {
    ConsoleResetForTest();
    ConsoleScreen().TakeBeeps();
    Config(c.dropType, c.rate);
    EXPECT_EQ(InitEndCode(), 1) << c.first;
    int row = RowWith(c.first);
    ASSERT_NE(row, 0) << c.first;
    EXPECT_EQ(Row(row + 1).substr(0, c.second.size()), c.second);
    EXPECT_EQ(Fg(1, row), 12);
    EXPECT_EQ(ConsoleScreen().TakeBeeps(), 1);
    EXPECT_EQ(link->sends, 0);
  }
}

TEST_F(DoorStartup, FatalErrors) {
  struct Case {
    std::string setup;  // "" no config, else the drop type configured
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"", {}, "HEY! Can't Load \"brogh.cfg\", which is the Config File!"},
      {"DOOR.SYS", {}, "HEY! DOOR.SYS Can't be opened for input!"},
      {"DORINFO.DEF", {"/N3", "/Dsub"}, "HEY! DORINFO3.DEF Can't be opened for input!"},
  };
  for (const auto& c : cases) {
    ConsoleResetForTest();
    std::remove("brogh.cfg");
    if (!c.setup.empty()) Config(c.setup);
    EXPECT_EQ(InitEndCode(c.args), 1) << c.message;
    int row = RowWith(c.message);
    ASSERT_NE(row, 0) << c.message;
    EXPECT_EQ(Row(row).substr(0, c.message.size()), c.message);
    EXPECT_EQ(Fg(1, row), 12);
    EXPECT_EQ(link->sends, 0);
  }
}

TEST_F(DoorStartup, LinkThatWillNotOpenStopsTheStartUp) {
  link->openResult = false;
  Config("DOOR.SYS");
  WriteFile("DOOR.SYS", DoorSysFile("COM1:", "2400", "A B", "60", "GR"));
  EXPECT_EQ(InitEndCode(), 1);
  EXPECT_NE(RowWith("You need a FOSSIL DRIVER to run this DOOR!"), 0);
  EXPECT_EQ(link->sends, 0);
}

}  // namespace
