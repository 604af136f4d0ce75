// Drop files read as a sysop means them: the caller's minutes past what the field
// holds are capped (never wrapped to 0), a file that names no caller is refused, and
// a DOOR32.SYS handle (or the os2 door's /H) that cannot carry a caller is refused
// with what it is. Both flavours build this file; the start-up tests run each one's
// own DoorInit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/dropfiles.h"
#include "door/flavour.h"
#include "door/linkchoice.h"
#include "door/startup.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

TEST(DoorMinutesField, Table) {
  struct Case {
    const char* text;
    bool number;
    int16_t minutes;
  } cases[] = {
      {"60", true, 60},
      {" 60 ", true, 60},  // a blank after the number is still the number
      {"0", true, 0},
      {"-5", true, -5},
      {"+7", true, 7},
      {"$3C", true, 60},
      {"32767", true, 32767},
      {"32768", true, 32767},
      {"99999999999", true, 32767},  // past 32 bits: once read as 0
      {"4294967356", true, 32767},   // 2^32 + 60: wraps to 60 in 32 bits
      {"2147483648", true, 32767},
      {"65596", true, 32767},  // 2^16 + 60: wraps to 60 in 16 bits
      {"40000", true, 32767},  // a negative number in 16 bits
      {"-99999999999", true, -32768},
      {"60x", false, 0},
      {"1e3", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"6 0", false, 0},
      {"$3G", false, 0},
  };
  for (const auto& c : cases) {
    DropMinutes field = ReadDropMinutes(c.text);
    EXPECT_EQ(field.number, c.number) << '"' << c.text << '"';
    EXPECT_EQ(field.minutes, c.minutes) << '"' << c.text << '"';
  }
}

std::vector<std::string> DoorSysLines(const std::string& minutes) {
  std::vector<std::string> lines(20, "");
  lines[0] = "COM1:";
  lines[4] = "38400";
  lines[9] = "Jane Caller";
  lines[18] = minutes;
  lines[19] = "GR";
  return lines;
}

std::vector<std::string> DorinfoLines(const std::string& minutes) {
  return {"BBS", "Tam", "Reddish", "COM1", "38400 BAUD,N,8,1", "0", "JANE", "CALLER", "Leeds", "1", "30", minutes};
}

std::vector<std::string> Door32Lines(const std::string& minutes, const std::string& handle = "-1") {
  return {"2", handle, "38400", "BBS 1.0", "7", "Jane Caller", "janey", "30", minutes, "1", "1"};
}

std::vector<std::string> FirstLines(std::vector<std::string> lines, size_t n) {
  lines.resize(n);
  return lines;
}

// The parsers never wrap: DOOR.SYS stops at 999 as it always has, the others at the
// field's largest value, which each start-up caps (below).
TEST(DoorMinutesField, ParsersCapHugeMinutes) {
  for (const char* huge : {"99999999999", "4294967356", "65596"}) {
    EXPECT_EQ(ParseDoorSys(DoorSysLines(huge)).TimeLeftMinutes, 999) << huge;
    EXPECT_EQ(ParseDorinfo(DorinfoLines(huge)).TimeLeftMinutes, 32767) << huge;
    EXPECT_EQ(ParseDoor32Sys(Door32Lines(huge)).TimeLeftMinutes, 32767) << huge;
  }
  EXPECT_EQ(ParseDoorSys(DoorSysLines("45 ")).TimeLeftMinutes, 45);
  EXPECT_EQ(ParseDorinfo(DorinfoLines(" 45")).TimeLeftMinutes, 45);
}

TEST(DoorCallerlessDropFile, Table) {
  struct Case {
    const char* what;
    DropFormat format;
    std::vector<std::string> lines;
    std::string refusal;  // a piece of the message; empty: accepted
  } cases[] = {
      {"empty DOOR.SYS", DropFormat::DoorSys, {}, "HEY! DOOR.SYS holds no caller: it has 0 lines"},
      {"DOOR.SYS without minutes", DropFormat::DoorSys, std::vector<std::string>(18, "x"),
       "it has 18 lines of the 19 it needs!"},
      {"DOOR.SYS of 19 lines", DropFormat::DoorSys, FirstLines(DoorSysLines("30"), 19), ""},
      {"DOOR.SYS minutes 60x", DropFormat::DoorSys, DoorSysLines("60x"),
       "HEY! DOOR.SYS line 19 (minutes left) is no number: \"60x\"!"},
      {"DOOR.SYS huge minutes", DropFormat::DoorSys, DoorSysLines("99999999999"), ""},
      {"empty DORINFO", DropFormat::Dorinfo, {}, "HEY! DORINFO1.DEF holds no caller: it has 0 lines"},
      {"DORINFO of one line", DropFormat::Dorinfo, {"BBS"}, "it has 1 line of the 12 it needs!"},
      {"DORINFO minutes empty", DropFormat::Dorinfo, DorinfoLines(""), "line 12 (minutes left) is no number: \"\"!"},
      {"DORINFO", DropFormat::Dorinfo, DorinfoLines("60"), ""},
      {"empty DOOR32.SYS", DropFormat::Door32, {}, "HEY! DOOR32.SYS holds no caller: it has 0 lines"},
      {"DOOR32.SYS of 8 lines", DropFormat::Door32, {"2", "-1", "0", "BBS", "1", "Jane", "jane", "30"},
       "it has 8 lines of the 9 it needs!"},
      {"DOOR32.SYS minutes 1e3", DropFormat::Door32, Door32Lines("1e3"), "line 9 (minutes left) is no number: \"1e3\"!"},
      {"DOOR32.SYS of 9 lines", DropFormat::Door32, {"2", "-1", "0", "BBS", "1", "Jane", "jane", "30", "60"}, ""},
  };
  for (const auto& c : cases) {
    const char* name = c.format == DropFormat::DoorSys ? "DOOR.SYS" : c.format == DropFormat::Dorinfo ? "DORINFO1.DEF" : "DOOR32.SYS";
    std::string refusal = CallerlessDropFile(c.format, c.lines, name);
    if (c.refusal.empty()) {
      EXPECT_EQ(refusal, "") << c.what;
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
    }
  }
}

// Every drop file a real BBS wrote (tests/fixtures/dropfiles) names a caller.
TEST(DoorCallerlessDropFile, EveryBbsFixtureIsAccepted) {
  int seen = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(BROGH_FIXTURE_DIR) + "/dropfiles")) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    DropFormat format = name == "DOOR.SYS"          ? DropFormat::DoorSys
                        : name.starts_with("DORINFO") ? DropFormat::Dorinfo
                                                      : DropFormat::Door32;
    bool opened = false;
    std::vector<std::string> lines = ReadTextLines(entry.path().string(), &opened);
    ASSERT_TRUE(opened) << entry.path();
    EXPECT_EQ(CallerlessDropFile(format, lines, name), "") << entry.path();
    ++seen;
  }
  EXPECT_GE(seen, 18);
}

// Each kind of descriptor a BBS might name, made in this process.
class HandleKinds : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int& fd : opened) CloseFd(fd);
  }
  int Keep(int fd) {
    EXPECT_GE(fd, 0);
    opened.push_back(fd);
    return fd;
  }
  int RegularFile() {
    char path[] = "/tmp/brogh-handle-XXXXXX";
    int fd = Keep(mkstemp(path));
    unlink(path);
    return fd;
  }
  int ListeningSocket() {
    int fd = Keep(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd, 1), 0);
    return fd;
  }
  int DevNull() { return Keep(open("/dev/null", O_RDWR | O_CLOEXEC)); }
  DescriptorPair Pair(DescriptorPair pair) {
    Keep(pair.door);
    Keep(pair.caller);
    return pair;
  }
  int Closed() {
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(fd);
    return fd;
  }
  std::vector<int> opened;
};

TEST_F(HandleKinds, WhatEachDescriptorIs) {
  DescriptorPair pipe = Pair(MakePipe());
  struct Case {
    const char* what;
    int fd;
    HandleKind kind;
    bool usable;
  } cases[] = {
      {"regular file", RegularFile(), HandleKind::RegularFile, false},
      {"pipe, read end", pipe.door, HandleKind::Pipe, false},
      {"pipe, write end", pipe.caller, HandleKind::Pipe, false},
      {"listening socket", ListeningSocket(), HandleKind::ListeningSocket, false},
      {"/dev/null", DevNull(), HandleKind::OtherDevice, false},
      {"directory", Keep(open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), HandleKind::Directory, false},
      {"connected socket", Pair(MakeSocketPair()).door, HandleKind::ConnectedSocket, true},
      {"pty", Pair(MakePty()).door, HandleKind::Terminal, true},
      {"closed", Closed(), HandleKind::NotOpen, false},
      {"-1", -1, HandleKind::NotOpen, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindOfHandle(c.fd), c.kind) << c.what;
    EXPECT_EQ(HandleCanBeLink(KindOfHandle(c.fd)), c.usable) << c.what;
  }
}

// The link a DOOR32.SYS of comm type 2 (and type 0, as WWIV writes it) leads to, with
// the handle looked at in this process as the start-up does.
TEST_F(HandleKinds, Door32HandlesThatCannotCarryACallerAreRefused) {
  auto noEnvironment = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  int socket = Pair(MakeSocketPair()).door;
  int listening = ListeningSocket();
  struct Case {
    const char* what;
    int type, fd;
    std::string channel;  // "" local
    std::string refusedWhat;  // empty: not refused
  } cases[] = {
      {"regular file", 2, RegularFile(), "", "a regular file"},
      {"pipe", 2, Pair(MakePipe()).door, "", "a pipe or FIFO"},
      {"listening socket", 2, listening, "", "a listening socket"},
      {"/dev/null", 1, DevNull(), "", "a device that is no terminal"},
      {"standard error", 2, 2, "fd:2", "the door's own standard error"},
      {"type 0, listening socket", 0, listening, "", "a listening socket"},
      {"connected socket", 2, socket, "", ""},
      {"pty", 1, Pair(MakePty()).door, "", ""},
      {"type 0, connected socket", 0, socket, "", ""},
      {"type 0, regular file: local", 0, RegularFile(), "local", ""},
      {"type 0, standard error: local", 0, 2, "local", ""},
      {"-1 (ENiGMA): stdio", 2, -1, "stdio", ""},
      {"not open: stdio", 2, Closed(), "stdio", ""},
      {"standard input as it is", 2, 0, "fd:0", ""},
      {"standard output as it is", 2, 1, "fd:1", ""},
  };
  for (const auto& c : cases) {
    LinkFacts facts;
    facts.door32CommType = c.type;
    facts.door32Handle = c.fd;
    facts.dropSaysLocal = c.type == 0;
    LookAtHandle(facts);
    CallerLink link = ChooseCallerLink(facts, noEnvironment);
    std::string expected = c.channel.empty() ? "fd:" + std::to_string(c.fd) : c.channel;
    EXPECT_EQ(DescribeLink(link), expected) << c.what;
    EXPECT_EQ(link.refusedWhat, c.refusedWhat) << c.what;
    if (c.refusedWhat.empty()) {
      EXPECT_EQ(link.refused, "") << c.what;
      EXPECT_EQ(link.refusedHandle, -1) << c.what;
    } else {
      EXPECT_EQ(link.refusedHandle, c.fd) << c.what;
      EXPECT_EQ(link.refused, "DOOR32.SYS line 2 names handle " + std::to_string(c.fd) + " for the caller, which is " +
                                  c.refusedWhat + ": the caller's link must be a connected socket or a terminal.")
          << c.what;
      EXPECT_EQ(ChannelFailureReport(link), link.refused);
    }
  }
}

// The os2 door's /H names a descriptor the same way.
TEST_F(HandleKinds, SlashHHandlesFollowTheSameRule) {
  int file = RegularFile();
  struct Case {
    std::string channel;
    bool refused;
  } cases[] = {
      {FdName(file), true},          {FdName(ListeningSocket()), true}, {FdName(DevNull()), true},
      {"fd:2", true},                {FdName(Pair(MakeSocketPair()).door), false},
      {FdName(Pair(MakePty()).door), false}, {FdName(Closed()), false},  // the channel's own failure
      {"fd:1", false},
  };
  for (const auto& c : cases) {
    CallerLink link;
    link.local = false;
    link.channel = c.channel;
    RefuseUnusableHandle(link, "/H");
    EXPECT_EQ(!link.refused.empty(), c.refused) << c.channel;
    if (c.refused) {
      EXPECT_TRUE(link.refused.starts_with("/H names handle ")) << link.refused;
    }
  }
  CallerLink plain;
  plain.channel = "stdio";
  EXPECT_EQ(ChannelFailureReport(plain), "The caller's channel \"stdio\" cannot be opened.");
}

// The start-up of this build's flavour.
class DropEdgesStartup : public DoorTest {
 protected:
  static constexpr int kStartupError = kOs2Build ? 255 : 1;
  static constexpr int16_t kCap = kOs2Build ? 9999 : 999;

  void SetUp() override {
    DoorTest::SetUp();
    DoorDefaults();
    Door.ConfigFileName = "brogh.cfg";
    unsetenv("BROGH_LINK");
  }
  void Config(const std::string& dropType) {
    WriteFile("brogh.cfg", "Night Owl BBS\nTam Reddish\n" + dropType + "\n0\nline 5\n");
  }
  static std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  // DoorInit's exit code (low 8 bits), or 1000 when it returns.
  int InitEndCode() {
    try {
      DoorInit({});
    } catch (const ProgramEnd& end) {
      return end.code & 0xFF;
    }
    return 1000;
  }
  bool ScreenShows(const std::string& text) {
    for (int row = 1; row <= 25; ++row)
      if (Row(row).find(text) != std::string::npos) return true;
    return false;
  }
};

// With the sysop at the screen an empty DOOR.SYS once ran as a local caller with 0
// minutes ("You ran out of time!", exit code 0).
TEST_F(DropEdgesStartup, CallerlessFilesAreRefusedWithTheSysopPresent) {
  struct Case {
    const char* type;
    const char* file;
    std::string text;
    std::string shown;
  } cases[] = {
      {"DOOR.SYS", "DOOR.SYS", "", "HEY! DOOR.SYS holds no caller: it has 0 lines"},
      {"DOOR.SYS", "DOOR.SYS", "COM0:\r\n", "HEY! DOOR.SYS holds no caller: it has 1 line of the 19"},
      {"DOOR.SYS", "DOOR.SYS", Text(DoorSysLines("60x")), "HEY! DOOR.SYS line 19 (minutes left) is no number: \"60x\"!"},
      {"DORINFO.DEF", "DORINFO1.DEF", "\r\n\r\n", "HEY! DORINFO1.DEF holds no caller: it has 2 lines"},
      {"DORINFO.DEF", "DORINFO1.DEF", Text(DorinfoLines("")), "HEY! DORINFO1.DEF line 12"},
      {"DOOR32.SYS", "DOOR32.SYS", "", "HEY! DOOR32.SYS holds no caller: it has 0 lines"},
      {"DOOR32.SYS", "DOOR32.SYS", Text(Door32Lines("1e3")), "HEY! DOOR32.SYS line 9"},
  };
  for (const auto& c : cases) {
    ConsoleClear();
    Config(c.type);
    WriteFile(c.file, c.text);
    ConsoleInjectKeys("");  // the sysop is at the door's screen
    EXPECT_EQ(InitEndCode(), kStartupError) << c.file << ": " << c.shown;
    EXPECT_TRUE(ScreenShows(c.shown)) << c.shown << "\n" << Row(1) << "\n" << Row(2);
    std::remove(c.file);
  }
}

// What the start-up reads never wraps below the door's cap, which DoorInit applies
// (the os2 door's DoorInit starts its status thread, so the end-to-end tests run it).
TEST_F(DropEdgesStartup, HugeMinutesAreNeverWrapped) {
  struct Case {
    const char* file;
    uint8_t dropType;
    std::vector<std::string> (*lines)(const std::string&);
  } formats[] = {
      {"DOOR.SYS", 2, DoorSysLines},
      {"DORINFO1.DEF", 3, DorinfoLines},
      {"DOOR32.SYS", 4, [](const std::string& m) { return Door32Lines(m); }},
  };
  for (const auto& f : formats) {
    for (const char* huge : {"99999999999", "4294967356", "65596"}) {
      WriteFile(f.file, Text(f.lines(huge)));
      Door.DropType = f.dropType;
      ReadDropFile({});
      EXPECT_GE(Door.TimeLeftMinutes, kCap) << f.file << " " << huge;
      std::remove(f.file);
    }
  }
}

TEST_F(DropEdgesStartup, ARegularFileAsTheDoor32HandleEndsTheStartUp) {
  char path[] = "/tmp/brogh-handle-XXXXXX";
  int file = mkstemp(path);
  ASSERT_GE(file, 0);
  unlink(path);
  Config("DOOR32.SYS");
  WriteFile("DOOR32.SYS", Text(Door32Lines("60", std::to_string(file))));
  EXPECT_EQ(InitEndCode(), kStartupError);
  if (kOs2Build) {
    EXPECT_TRUE(ScreenShows("Unable to use the COM handle " + std::to_string(file) + " - it is a regular file."));
  } else {
    EXPECT_TRUE(ScreenShows("You need a FOSSIL DRIVER to run this DOOR!"));
  }
  EXPECT_EQ(link->opens, 0) << "the refused handle is never opened";
  close(file);
}

}  // namespace
