// The os2 door's start-up: configuration line 4 as inactivity minutes, the switches,
// both drop files as this door reads them, the local name prompt, the error exits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/linkconfig.h"
#include "door/startup.h"
#include "platform/exithandlers.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"

namespace {

class Os2Startup : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    DoorDefaults();
    Door.ConfigFileName = "brogh.cfg";
  }
  void Config(const std::string& line3, const std::string& line4) {
    WriteFile("brogh.cfg", "Night Owl BBS\n  Tam Reddish  \n" + line3 + "\n" + line4 + "\n");
  }
  // The exit code the operation ends the program with, or 1000 when it returns.
  template <typename F>
  int ExitCode(F&& f) {
    try {
      f();
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return 1000;
  }
  static std::string DoorSys(const std::string& port, const std::string& node, const std::string& minutes,
                             const std::string& alias = "") {
    std::vector<std::string> lines(36, "");
    lines[0] = port;
    lines[3] = node;
    lines[4] = "38400";
    lines[9] = "Ann Other";
    lines[14] = "30";
    lines[18] = minutes;
    lines[19] = "GR";
    lines[35] = alias;
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
  }
};

TEST_F(Os2Startup, ConfigLineFourIsTheInactivityLimit) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
    int minutes;
  } cases[] = {
      {"0", {}, 0},   {"none", {}, 0}, {"-3", {}, 5},        {"7", {}, 7},
      {"", {}, 0},    {"3", {"/I2"}, 2}, {"none", {"-i9"}, 9}, {"3", {"/I-4"}, 5},
      // beyond the minutes field: its largest, never a wrapped-round negative limit
      {"40000", {}, 32767}, {"3", {"/I40000"}, 32767}, {"32767", {}, 32767},
  };
  for (const Case& c : cases) {
    Config("LOCAL", c.line);
    ReadDoorConfig(c.args);
    EXPECT_EQ(Door.InactivityMinutes, c.minutes) << '"' << c.line << '"';
  }
  EXPECT_EQ(Door.BbsName, "Night Owl BBS");
  EXPECT_EQ(Door.LocalUserName, "Tam Reddish");
}

TEST_F(Os2Startup, SwitchesTakeSlashOrDash) {
  Config("DOOR.SYS", "5");
  ReadDoorConfig({"-l", "/n4", "-H17", "/t20000", "-u", "/D/var/bbs/Node1", "/B57600", "plain"});
  EXPECT_EQ(Door.DropType, 1);
  EXPECT_EQ(Door.NodeNumber, 4);
  EXPECT_EQ(Door.ComHandle, 17u);
  EXPECT_EQ(Door.TimeOverride, 20000);
  EXPECT_TRUE(Door.UseAlias);
  EXPECT_EQ(Door.DropPath, "/var/bbs/Node1/");
}

TEST_F(Os2Startup, BadDropTypeEndsWith255) {
  Config("PCBOARD", "5");
  EXPECT_EQ(ExitCode([] { ReadDoorConfig({}); }) & 0xFF, 255);
  EXPECT_NE(Row(1).find("The Drop file type you specified, \"PCBOARD\", is not valid!"), std::string::npos) << Row(1);
}

TEST_F(Os2Startup, MissingFilesEndWith255) {
  EXPECT_EQ(ExitCode([] { ReadDoorConfig({}); }) & 0xFF, 255);
  EXPECT_NE(Row(2).find("HEY! Can't Load \"brogh.cfg\", which is the Config File!"), std::string::npos);
  Door.DropType = 2;
  EXPECT_EQ(ExitCode([] { ReadDropFile({}); }) & 0xFF, 255);
}

TEST_F(Os2Startup, DoorSysNodeWinsAndTheAliasNeedsU) {
  WriteFile("DOOR.SYS", DoorSys("COM2:", "7", "600", "  Nightcrawler "));
  Door.DropType = 2;
  Door.NodeNumber = 3;
  ReadDropFile({});
  EXPECT_EQ(Door.NodeNumber, 7);
  EXPECT_EQ(Door.ComPort, 2);  // COM2, not decremented
  EXPECT_FALSE(Door.LocalOnly);
  EXPECT_TRUE(Door.AnsiOn);
  EXPECT_EQ(Door.TimeLeftMinutes, 600);  // no cap here
  EXPECT_EQ(Door.UserName, "Ann Other");
  Door.UseAlias = true;
  ReadDropFile({});
  EXPECT_EQ(Door.UserName, "Nightcrawler");
  WriteFile("DOOR.SYS", DoorSys("COM0:", "0", "600", "   "));
  ReadDropFile({});
  EXPECT_EQ(Door.UserName, "Ann Other") << "a blank line 36 keeps line 10";
  EXPECT_EQ(Door.NodeNumber, 1);
  EXPECT_TRUE(Door.LocalOnly);
}

TEST_F(Os2Startup, DorinfoAsThisDoorReadsIt) {
  WriteFile("DORINFO1.DEF",
            "Night Owl\nTam\nReddish\nCOM3\n19200 BAUD,N,8,1\n0\nANN\nOTHER\nLeeds\n1\n30\n45\n");
  Door.DropType = 3;
  ReadDropFile({});
  EXPECT_EQ(Door.ComPort, 3);
  EXPECT_EQ(Door.BitRate, 19200);
  EXPECT_FALSE(Door.LocalOnly);
  EXPECT_EQ(Door.UserName, "ANN OTHER");
  EXPECT_TRUE(Door.AnsiOn);
  EXPECT_EQ(Door.TimeLeftMinutes, 45);
  WriteFile("DORINFO1.DEF", "a\nb\nc\nCOM1\n0 BAUD\n0\nANN\n\nLeeds\n0\n30\n45\n");
  ReadDropFile({});
  EXPECT_TRUE(Door.LocalOnly);
  EXPECT_EQ(Door.UserName, "ANN");
  EXPECT_FALSE(Door.AnsiOn);
  // Rates as Linux BBSes write them, without "BAUD": a caller at that rate.
  for (const char* rate : {"57600", "57600,N,8,1", " 38400 , N,8,1"}) {
    WriteFile("DORINFO1.DEF", std::string("a\nb\nc\nCOM1\n") + rate + "\n0\nANN\n\nLeeds\n0\n30\n45\n");
    ReadDropFile({});
    EXPECT_FALSE(Door.LocalOnly) << rate;
    EXPECT_EQ(Door.BitRate, rate[1] == '3' ? 38400 : 57600) << rate;
  }
}

// The look ahead before the console opens takes "-" switches as the start-up does.
TEST_F(Os2Startup, LookAheadReadsDashSwitches) {
  mkdir("drop", 0755);
  Config("DOOR.SYS", "5");
  WriteFile("drop/DOOR.SYS", DoorSys("COM1:", "1", "60"));
  EXPECT_TRUE(ChannelIsStdio(CallerChannelAtStart({"-Ddrop"}, "brogh.cfg")));
  EXPECT_FALSE(ChannelIsStdio(CallerChannelAtStart({"-Ddrop", "-l"}, "brogh.cfg")));
}

TEST_F(Os2Startup, LocalLoginGivesFiveHundredMinutes) {
  Door.LocalUserName = "Tam Reddish";
  ConsoleInjectKeys("\r");
  LocalLogin({"4"});
  EXPECT_EQ(Door.UserName, "Tam Reddish");
  EXPECT_EQ(Door.TimeLeftMinutes, 500);
  EXPECT_TRUE(Door.LocalOnly);
  EXPECT_EQ(Door.NodeNumber, 1) << "no node from the command line";
}

TEST_F(Os2Startup, CallerWithoutTimeIsSentAwayBeforeTheStatusLine) {
  Config("DOOR.SYS", "5");
  WriteFile("DOOR.SYS", DoorSys("COM1:", "1", "0"));
  GoRemote();  // the fixture's link stands for COM1
  int code = ExitCode([] { DoorInit({}); });
  EXPECT_EQ(code, 0);
  EXPECT_NE(link->sent.find("You do not have enough time left to enter this door."), std::string::npos);
  EXPECT_EQ(link->sent.substr(0, 12), "\x1b[0;37m\x1b[40m");
  EXPECT_EQ(Row(25), std::string(80, ' ')) << "no status line";
}

}  // namespace
