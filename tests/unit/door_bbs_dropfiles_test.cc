// Drop files as real BBSes write them (ENiGMA½, WWIV, Synchronet, Mystic, Talisman,
// Maximus; tests/fixtures/dropfiles), read by the door's parsers, and the caller's
// link each one leads to when the sysop sets nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/dropfiles.h"
#include "door/linkchoice.h"

namespace {

enum class Format { DoorSys, Dorinfo, Door32 };

DropInfo Parse(Format format, const std::string& fixture) {
  bool opened = false;
  std::vector<std::string> lines = ReadTextLines(std::string(BROGH_FIXTURE_DIR) + "/dropfiles/" + fixture, &opened);
  EXPECT_TRUE(opened) << fixture;
  switch (format) {
    case Format::DoorSys: return ParseDoorSys(lines);
    case Format::Dorinfo: return ParseDorinfo(lines);
    case Format::Door32: return ParseDoor32Sys(lines);
  }
  return {};
}

struct BbsCase {
  const char* fixture;
  Format format;
  bool local;
  uint16_t bitRate;
  const char* userName;
  int16_t minutes;
  uint8_t graphics;
  int commType = -1;
  int handle = -1;
  int node = 0;
};

const BbsCase kCases[] = {
    // ENiGMA½ writes COM1: and a bare 57600 whatever the caller's link is.
    {"enigma/DOOR.SYS", Format::DoorSys, false, 57600, "Jane Caller", 256, 3},
    {"enigma/DORINFO3.DEF", Format::Dorinfo, false, 57600, "janey janey", 546, 3},
    {"enigma/DOOR32.SYS", Format::Door32, false, 57600, "Jane Caller", 546, 3, 2, -1, 3},
    // WWIV: LF line ends, COM1 without a colon, door32.sys type 0 with the socket.
    {"wwiv/door.sys", Format::DoorSys, false, 57600, "Jane Caller", 59, 3},
    {"wwiv/dorinfo1.def", Format::Dorinfo, false, 57600, "JANEY", 59, 3},
    {"wwiv/door32.sys", Format::Door32, true, 57600, "Jane Caller", 59, 3, 0, 9, 2},
    {"wwiv-local/dorinfo1.def", Format::Dorinfo, true, 0, "TAM REDDISH", 60, 3},
    // Synchronet: 115200 is kept in 16 bits as the DOS door did (the link maps it back).
    {"synchronet/DOOR.SYS", Format::DoorSys, false, 49664, "Jane Caller", 90, 3},
    {"synchronet/DORINFO4.DEF", Format::Dorinfo, false, 49664, "JANE CALLER", 90, 3},
    {"synchronet/DOOR32.SYS", Format::Door32, false, 49664, "Jane Caller", 90, 3, 2, 5, 4},
    {"synchronet-stdio/DOOR32.SYS", Format::Door32, true, 49664, "Jane Caller", 90, 1, 0, -1, 4},
    {"mystic/DOOR32.SYS", Format::Door32, false, 38400, "Jane Caller", 58, 3, 2, 6, 1},
    {"mystic/DOOR.SYS", Format::DoorSys, false, 38400, "Janey", 58, 3},
    {"mystic/DORINFO1.DEF", Format::Dorinfo, false, 38400, "Janey", 58, 3},
    {"talisman/DOOR32.SYS", Format::Door32, false, 38400, "Jane Caller", 45, 3, 2, 8, 2},
    {"talisman/DOOR.SYS", Format::DoorSys, false, 38400, "Jane Caller", 45, 3},
    {"maximus/DORINFO1.DEF", Format::Dorinfo, false, 19200, "JANE CALLER", 75, 3},
    {"maximus-local/DORINFO1.DEF", Format::Dorinfo, true, 0, "TAM REDDISH", 75, 3},
};

TEST(DoorBbsDropFiles, EveryBbsFixtureReadsAsWritten) {
  for (const BbsCase& c : kCases) {
    DropInfo info = Parse(c.format, c.fixture);
    EXPECT_EQ(info.LocalOnly, c.local) << c.fixture;
    EXPECT_EQ(info.BitRate, c.bitRate) << c.fixture;
    EXPECT_EQ(info.UserName, c.userName) << c.fixture;
    EXPECT_EQ(info.TimeLeftMinutes, c.minutes) << c.fixture;
    EXPECT_EQ(info.Graphics, c.graphics) << c.fixture;
    EXPECT_EQ(info.Door32CommType, c.commType) << c.fixture;
    EXPECT_EQ(info.Door32Handle, c.handle) << c.fixture;
    EXPECT_EQ(info.Node, c.node) << c.fixture;
  }
}

TEST(DoorBbsDropFiles, Door32NamesTheAliasApart) {
  DropInfo info = Parse(Format::Door32, "synchronet/DOOR32.SYS");
  EXPECT_EQ(info.Alias, "Janey");
  EXPECT_EQ(info.FirstName, "JANE");
  EXPECT_EQ(info.LastName, "CALLER");
  EXPECT_EQ(info.SecurityLevel, 50);
}

// With nothing set by the sysop, the link each BBS's drop file leads to.
TEST(DoorBbsDropFiles, TheLinkEachBbsGetsWithoutSettings) {
  auto noEnvironment = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  struct Case {
    const char* fixture;
    Format format;
    bool handleOpen, handleSocket;
    std::string channel;  // "" for local
  } cases[] = {
      {"enigma/DOOR.SYS", Format::DoorSys, false, false, "stdio"},
      {"enigma/DORINFO3.DEF", Format::Dorinfo, false, false, "stdio"},
      {"enigma/DOOR32.SYS", Format::Door32, false, false, "stdio"},  // handle -1
      {"wwiv/door.sys", Format::DoorSys, false, false, "stdio"},
      {"wwiv/door32.sys", Format::Door32, true, true, "fd:9"},  // type 0, but a live socket
      {"wwiv/door32.sys", Format::Door32, false, false, ""},
      {"wwiv-local/dorinfo1.def", Format::Dorinfo, false, false, ""},
      {"synchronet/DOOR32.SYS", Format::Door32, true, true, "fd:5"},
      {"synchronet-stdio/DOOR32.SYS", Format::Door32, false, false, ""},
      {"mystic/DOOR32.SYS", Format::Door32, true, true, "fd:6"},
      {"maximus-local/DORINFO1.DEF", Format::Dorinfo, false, false, ""},
  };
  for (const auto& c : cases) {
    DropInfo info = Parse(c.format, c.fixture);
    LinkFacts facts;
    facts.dropSaysLocal = info.LocalOnly;
    facts.comPort = info.ComPort;
    facts.door32CommType = info.Door32CommType;
    facts.door32Handle = info.Door32Handle;
    facts.handleIsOpen = c.handleOpen;
    facts.handleIsSocket = c.handleSocket;
    CallerLink link = ChooseCallerLink(facts, noEnvironment);
    EXPECT_EQ(link.local, c.channel.empty()) << c.fixture;
    EXPECT_EQ(link.channel, c.channel) << c.fixture;
    EXPECT_FALSE(link.setRate) << c.fixture;
  }
}

}  // namespace
