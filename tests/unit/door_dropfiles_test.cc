// The drop-file parsers (lines in, fields out) and the text-file reader behind them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "door/dropfiles.h"
#include "platform/files.h"
#include "platform/programend.h"
#include "platform/signals.h"
#include "tests/support/door_fixture.h"

namespace {

// A DOOR.SYS with the lines that matter set and the rest filler.
std::vector<std::string> DoorSys(const std::string& port, const std::string& rate, const std::string& name,
                                 const std::string& minutes, const std::string& graphics) {
  std::vector<std::string> lines(20, "Y");
  lines[0] = port;
  lines[4] = rate;
  lines[9] = name;
  lines[10] = "Springfield, IL";
  lines[11] = "555-1234";
  lines[14] = "30";
  lines[18] = minutes;
  lines[19] = graphics;
  return lines;
}

// The security level is fixed at " 20 " with blanks on both sides, so the 20 expected in
// NamesAndNumbers also shows that numbers are trimmed. The minutes come last in the file but also
// last in the arguments, where they can be left out.
std::vector<std::string> Dorinfo(const std::string& port, const std::string& rate, const std::string& first,
                                 const std::string& last, const std::string& graphics,
                                 const std::string& minutes = "60") {
  return {"My BBS", "SYSOP", "NAME", port, rate, "0", first, last, "Anytown", graphics, " 20 ", minutes};
}

// The port is a single digit after COM, with or without the colon. COM10: must not be cut to port
// 1: two digits make the line unreadable, and an unreadable line gives port 0. In this table port
// 0 and local go together.
TEST(DoorDropFilesDoorSys, ComPortTable) {
  struct Case {
    std::string line;
    int port;
    bool local;
  } cases[] = {{"COM1:", 1, false}, {"COM2:", 2, false}, {"COM0:", 0, true}, {"COM1", 1, false},
               {"COM9:", 9, false}, {"COM10:", 0, true}, {"COM12:", 0, true}, {"", 0, true},
               {"COM", 0, true},    {"COMx:", 0, true}};
  for (const auto& c : cases) {
    DropInfo info = ParseDoorSys(DoorSys(c.line, "2400", "A B", "30", "GR"));
    EXPECT_EQ(info.ComPort, c.port) << c.line;
    EXPECT_EQ(info.LocalOnly, c.local) << c.line;
  }
}

// The name is split at blanks into an upper-case first word and an upper-case rest joined without
// blanks, so "bob  de  la cruz" gives BOB and DELACRUZ. A leading blank ends an empty first word,
// which is why " lead" has no first name but the last name LEAD.
TEST(DoorDropFilesDoorSys, NameTable) {
  struct Case {
    std::string line, first, last;
  } cases[] = {{"John Smith", "JOHN", "SMITH"},
               {"Mary Ann Jones", "MARY", "ANNJONES"},  // further words run together
               {"Cher", "CHER", ""},
               {"bob  de  la cruz", "BOB", "DELACRUZ"},
               {" lead", "", "LEAD"},
               {"", "", ""}};
  for (const auto& c : cases) {
    DropInfo info = ParseDoorSys(DoorSys("COM1:", "2400", c.line, "30", "GR"));
    EXPECT_EQ(info.UserName, c.line);  // unchanged
    EXPECT_EQ(info.FirstName, c.first) << c.line;
    EXPECT_EQ(info.LastName, c.last) << c.line;
  }
}

// The rate is kept in 16 bits, so 115200 wraps to 115200 - 65536 = 49664. Minutes are capped at
// 999 before they are narrowed: 70000 gives 999, where narrowing first would leave 4464. Negative
// minutes pass through. A leading blank before the rate is skipped, but a trailing one makes the
// whole number unreadable and gives 0. Graphics must match GR or RIP exactly; lower case or a
// trailing blank falls back to mode 1.
TEST(DoorDropFilesDoorSys, MinutesRateAndGraphics) {
  struct Case {
    std::string rate, minutes, graphics;
    uint16_t bitRate;
    int16_t left;
    uint8_t mode;
  } cases[] = {
      {"19200", "1500", "GR", 19200, 999, 3}, {"38400", "999", "GR ", 38400, 999, 1},
      {"115200", "45", "RIP", 49664, 45, 5},  {"57600", "-5", "gr", 57600, -5, 1},
      {"", "abc", "NG", 0, 0, 1},             {" 2400", "1000", "", 2400, 999, 1},
      {"2400 ", "70000", "RIP ", 0, 999, 1},
  };
  for (const auto& c : cases) {
    DropInfo info = ParseDoorSys(DoorSys("COM1:", c.rate, "A B", c.minutes, c.graphics));
    EXPECT_EQ(info.BitRate, c.bitRate) << c.rate;
    EXPECT_EQ(info.TimeLeftMinutes, c.left) << c.minutes;
    EXPECT_EQ(info.Graphics, c.mode) << '"' << c.graphics << '"';
  }
}

// These three values sit at indexes 10, 11 and 14, which DoorSys fills with fixed text, so a
// parser that is off by one line would pick up the filler "Y" or a neighbour.
TEST(DoorDropFilesDoorSys, OtherLines) {
  DropInfo info = ParseDoorSys(DoorSys("COM1:", "2400", "A B", "30", "GR"));
  EXPECT_EQ(info.UserCity, "Springfield, IL");
  EXPECT_EQ(info.UserPhone, "555-1234");
  EXPECT_EQ(info.SecurityLevel, 30);
}

// The list ends at the rate, index 4. The name, minutes and graphics lie beyond its end, and the
// parser must take them as empty strings rather than index past the vector, which gives 0 minutes
// and graphics mode 1.
TEST(DoorDropFilesDoorSys, ShortFileReadsMissingLinesAsEmpty) {
  DropInfo info = ParseDoorSys({"COM2:", "x", "x", "x", "9600"});
  EXPECT_EQ(info.ComPort, 2);
  EXPECT_FALSE(info.LocalOnly);
  EXPECT_EQ(info.BitRate, 9600);
  EXPECT_EQ(info.UserName, "");
  EXPECT_EQ(info.TimeLeftMinutes, 0);
  EXPECT_EQ(info.Graphics, 1);
}

// The caller is local when either the port or the rate comes out as 0, so COM0 stays local even at
// 19200. The number ends at the first character that is not a digit, a blank or a comma alike, and
// text without a number counts as 0. Blanks around the rate do no harm here, unlike a trailing one
// in DOOR.SYS. The rate wraps in 16 bits as it does there, and 49664 still counts as remote.
TEST(DoorDropFilesDorinfo, PortAndRateTable) {
  struct Case {
    std::string port, rate;
    int comPort;
    uint16_t bitRate;
    bool local;
  } cases[] = {
      {"COM1", "19200 BAUD,N,8,1", 1, 19200, false}, {"COM2", "2400 baud,N,8,1", 2, 2400, false},
      {"COM1", "0 BAUD,N,8,1", 1, 0, true},          {"COM0", "19200 BAUD,N,8,1", 0, 19200, true},
      {"COM", "19200 BAUD,N,8,1", 0, 19200, true},   {"COM1", " 9600 BAUD,N,8,1", 1, 9600, false},
      {"COM1", "LOCAL BAUD", 1, 0, true},            {"COM1", "LOCALBAUD", 1, 0, true},
      {"COM1", "LOCAL", 1, 0, true},                 {"COM1", "57600 BAUD", 1, 57600, false},
      {"COM1", "115200 BAUD,N,8,1", 1, 49664, false}, {"COM1", "BAUD", 1, 0, true},
      // A bare rate, as ENiGMA and others write it, is a remote caller at that rate.
      {"COM1", "57600", 1, 57600, false},            {"COM1", "57600,N,8,1", 1, 57600, false},
      {"COM1", " 19200 ", 1, 19200, false},          {"COM1", "0", 1, 0, true},
      {"COM1", "0 BAUD", 1, 0, true},                {"COM1", "local", 1, 0, true},
      {"COM1", "", 1, 0, true},                      {"COM1", "fast", 1, 0, true},
      {"COM0", "57600", 0, 57600, true},
  };
  for (const auto& c : cases) {
    DropInfo info = ParseDorinfo(Dorinfo(c.port, c.rate, "john", "smith", "1"));
    EXPECT_EQ(info.ComPort, c.comPort) << c.port << " / " << c.rate;
    EXPECT_EQ(info.BitRate, c.bitRate) << c.port << " / " << c.rate;
    EXPECT_EQ(info.LocalOnly, c.local) << c.port << " / " << c.rate;
  }
}

// The values 0, 1 and 2 become modes 1, 3 and 5; another number is kept as its low 8 bits. The
// choice is made on the full number: 258 is none of the three, so it ends as 258 - 256 = 2 and not
// as 5. Text that is no number counts as 0 and gives mode 1.
TEST(DoorDropFilesDorinfo, GraphicsTable) {
  struct Case {
    std::string line;
    uint8_t mode;
  } cases[] = {{"0", 1}, {"1", 3}, {"2", 5}, {" 1   ", 3}, {"7", 7}, {"x", 1}, {"", 1}, {"  1", 3}, {"258", 2}};
  for (const auto& c : cases) {
    DropInfo info = ParseDorinfo(Dorinfo("COM1", "2400 BAUD", "a", "b", c.line));
    EXPECT_EQ(info.Graphics, c.mode) << '"' << c.line << '"';
  }
}

// This format has the name on two lines. UserName joins them with one blank in their own case,
// while FirstName and LastName are put in upper case. None of its lines supplies a phone number,
// so that field stays empty.
TEST(DoorDropFilesDorinfo, NamesAndNumbers) {
  DropInfo info = ParseDorinfo(Dorinfo("COM1", "2400 BAUD", "john", "smith", "1", " 45  "));
  EXPECT_EQ(info.UserName, "john smith");
  EXPECT_EQ(info.FirstName, "JOHN");
  EXPECT_EQ(info.LastName, "SMITH");
  EXPECT_EQ(info.UserCity, "Anytown");
  EXPECT_EQ(info.SecurityLevel, 20);
  EXPECT_EQ(info.TimeLeftMinutes, 45);
  EXPECT_EQ(info.UserPhone, "");

  // With no last name the joining blank must go too, or the name would read "prince ".
  info = ParseDorinfo(Dorinfo("COM1", "2400 BAUD", "prince", "", "1"));
  EXPECT_EQ(info.UserName, "prince");
  EXPECT_EQ(info.LastName, "");
}

// With no lines at all the port reads as 0, which is enough to make the caller local. Two empty
// names must also give an empty UserName, not a lone blank.
TEST(DoorDropFilesDorinfo, EmptyFileIsLocal) {
  DropInfo info = ParseDorinfo({});
  EXPECT_TRUE(info.LocalOnly);
  EXPECT_EQ(info.Graphics, 1);
  EXPECT_EQ(info.UserName, "");
}

// The rate at index 2 and the security level at index 7 are the same in each file built here,
// which lets the names test expect 38400 and 40 in every row.
std::vector<std::string> Door32(const std::string& type, const std::string& handle, const std::string& real,
                                const std::string& alias, const std::string& minutes,
                                const std::string& emulation, const std::string& node) {
  return {type, handle, "38400", "Some BBS 1.0", "12", real, alias, "40", minutes, emulation, node};
}

// Only the type decides whether the caller is local: type 2 with handle -1 is still remote. A type
// outside 0 to 2, or an empty one, is taken as 0. The handle is kept even then, because the link
// choice looks at it for type 0 as well. A handle that is no number becomes -1 and not 0, since 0
// is a real descriptor.
TEST(DoorDropFilesDoor32, CommTypeAndHandle) {
  struct Case {
    std::string type, handle;
    int commType, fd;
    bool local;
  } cases[] = {
      {"0", "0", 0, 0, true},      {"1", "4", 1, 4, false},   {"2", "7", 2, 7, false},
      {" 2 ", " 12 ", 2, 12, false}, {"2", "-1", 2, -1, false}, {"2", "x", 2, -1, false},
      {"3", "7", 0, 7, true},      {"", "", 0, -1, true},      {"-1", "5", 0, 5, true},
  };
  for (const auto& c : cases) {
    DropInfo info = ParseDoor32Sys(Door32(c.type, c.handle, "Jane Caller", "janey", "30", "1", "2"));
    EXPECT_EQ(info.Door32CommType, c.commType) << c.type << "/" << c.handle;
    EXPECT_EQ(info.Door32Handle, c.fd) << c.type << "/" << c.handle;
    EXPECT_EQ(info.LocalOnly, c.local) << c.type << "/" << c.handle;
  }
}

// Minutes are not capped at 999 as they are for DOOR.SYS, so 1500 stays 1500. Emulations 0, 1, 2
// and 3 give modes 1, 3, 3 and 5, and 9 falls back to 1. A node that does not fit in 8 bits
// becomes 0 instead of wrapping: 300 gives 0, not 44.
TEST(DoorDropFilesDoor32, NamesMinutesEmulationAndNode) {
  struct Case {
    std::string real, alias, minutes, emulation, node;
    std::string userName, first, last;
    int16_t left;
    uint8_t graphics, nodeNumber;
  } cases[] = {
      {"Jane Caller", "janey", "30", "1", "2", "Jane Caller", "JANE", "CALLER", 30, 3, 2},
      {"", "janey", "1500", "0", "0", "janey", "JANEY", "", 1500, 1, 0},  // no real name: the alias
      {"Mary Ann Jones", "m", "45", "3", "300", "Mary Ann Jones", "MARY", "ANNJONES", 45, 5, 0},
      {"A B", "x", "x", "2", "-4", "A B", "A", "B", 0, 3, 0},
      {"A B", "x", "10", "9", "12", "A B", "A", "B", 10, 1, 12},
  };
  for (const auto& c : cases) {
    DropInfo info = ParseDoor32Sys(Door32("2", "5", c.real, c.alias, c.minutes, c.emulation, c.node));
    EXPECT_EQ(info.UserName, c.userName) << c.real;
    EXPECT_EQ(info.Alias, c.alias) << c.real;
    EXPECT_EQ(info.FirstName, c.first) << c.real;
    EXPECT_EQ(info.LastName, c.last) << c.real;
    EXPECT_EQ(info.TimeLeftMinutes, c.left) << c.minutes;
    EXPECT_EQ(info.Graphics, c.graphics) << c.emulation;
    EXPECT_EQ(info.Node, c.nodeNumber) << c.node;
    EXPECT_EQ(info.SecurityLevel, 40);
    EXPECT_EQ(info.BitRate, 38400);
  }
}

// The tests hand the same relative names to WriteFile, mkdir and the reader, so they count on the
// fixture's directory being the current one.
class DoorDropFilesRead : public DoorTest {};

TEST_F(DoorDropFilesRead, LfAndCrLfLineEnds) {
  // The last line has no line end and must still count. In the other file the final line end must
  // not add an empty fifth line, while the blank line in the middle is kept.
  WriteFile("lf.txt", "one\ntwo\n\nfour");
  WriteFile("crlf.txt", "one\r\ntwo\r\n\r\nfour\r\n");
  for (const char* name : {"lf.txt", "crlf.txt"}) {
    bool opened = false;
    EXPECT_EQ(ReadTextLines(name, &opened), (std::vector<std::string>{"one", "two", "", "four"})) << name;
    EXPECT_TRUE(opened);
  }
}

TEST_F(DoorDropFilesRead, FoundUnderAnyCase) {
  WriteFile("door.sys", "COM1:\n");
  bool opened = false;
  EXPECT_EQ(ReadTextLines("DOOR.SYS", &opened), std::vector<std::string>{"COM1:"});
  EXPECT_TRUE(opened);
}

TEST_F(DoorDropFilesRead, MissingFileOrDirectoryDoesNotOpen) {
  mkdir("DOOR.SYS", 0755);
  for (const char* name : {"missing.txt", "DOOR.SYS"}) {
    // The flag starts at the opposite of what is expected, so the test fails if the reader leaves
    // it untouched.
    bool opened = true;
    EXPECT_TRUE(ReadTextLines(name, &opened).empty());
    EXPECT_FALSE(opened) << name;
  }
}

// Names that stand for something other than a plain file are refused unread and at
// once: a FIFO with no writer would block the open for ever, /dev/zero never ends.
TEST_F(DoorDropFilesRead, OnlyAPlainFileIsRead) {
  mkdir("dir", 0755);
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero.sys"), 0);
  ASSERT_EQ(symlink("dir", "dirlink.sys"), 0);
  ASSERT_EQ(symlink("fifo", "fifolink.sys"), 0);
  // A symbolic link is judged by what it leads to: these are refused, while link.sys below, which
  // leads to a plain file, is read. /dev/null would read as an empty file, so an empty result
  // alone proves nothing and the flag and status are checked too.
  for (const char* name : {"fifo", "zero.sys", "dirlink.sys", "fifolink.sys", "/dev/null"}) {
    bool opened = true;
    EXPECT_TRUE(ReadTextLines(name, &opened).empty()) << name;
    EXPECT_FALSE(opened) << name;
    EXPECT_EQ(ReadSmallFile(name).status, SmallFileStatus::NotAPlainFile) << name;
  }
  WriteFile("plain.sys", "COM1:\n");
  ASSERT_EQ(symlink("plain.sys", "link.sys"), 0);
  bool opened = false;
  EXPECT_EQ(ReadTextLines("link.sys", &opened), std::vector<std::string>{"COM1:"});
  EXPECT_TRUE(opened);
}

// A plain file is read up to 64 KiB: a huge one without line ends is one cut line.
TEST_F(DoorDropFilesRead, OnlyTheFirst64KiBAreRead) {
  // The first line end sits one byte past the cap. The reader therefore sees a single line of x,
  // which the line length limit cuts to 255 characters.
  WriteFile("huge.sys", std::string(kSmallFileCap, 'x') + "\nbeyond the cap\n" + std::string(1 << 20, 'y'));
  bool opened = false;
  EXPECT_EQ(ReadTextLines("huge.sys", &opened), std::vector<std::string>{std::string(255, 'x')});
  EXPECT_TRUE(opened);
  EXPECT_EQ(ReadSmallFile("huge.sys").bytes.size(), kSmallFileCap);
  // The 5 bytes of "last\n" end exactly at the cap, so the last byte allowed must still be read.
  // The file has kSmallFileCap - 4 lines, so the line limit is raised to 100000 to keep it from
  // stopping the read first.
  WriteFile("exact.sys", std::string(kSmallFileCap - 5, '\n') + "last\n");
  EXPECT_EQ(ReadTextLines("exact.sys", nullptr, 100000).back(), "last");
}

// A termination signal that comes while a file is read ends the program (through its
// exit handlers) rather than wait for the read to finish.
TEST_F(DoorDropFilesRead, TerminationSignalEndsTheRead) {
  WriteFile("DOOR.SYS", "COM1:\n");
  // The handlers must be in place before the raise, since the default action of SIGTERM would kill
  // the test process. The signal is then already pending as a flag when the read begins.
  InstallSignalHandlers();
  raise(SIGTERM);
  int code = -1;
  try {
    ReadTextLines("DOOR.SYS", nullptr);
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  // The flag outlives the read that threw, so it is cleared here or the next read in this process
  // would end the program as well.
  ResetSignalFlags();
  EXPECT_EQ(code, 128 + SIGTERM);
}

TEST_F(DoorDropFilesRead, LineLimitCtrlZAndLongLines) {
  WriteFile("many.txt", "1\n2\n3\n4\n5\n");
  EXPECT_EQ(ReadTextLines("many.txt", nullptr, 3), (std::vector<std::string>{"1", "2", "3"}));

  WriteFile("dos.txt", "GR\x1a" "garbage\n");  // a DOS end-of-file mark ends the text
  EXPECT_EQ(ReadTextLines("dos.txt", nullptr), std::vector<std::string>{"GR"});

  // What is beyond 255 characters is dropped up to the line end, not carried into a line of its
  // own: the 300 characters lose 45 and "next" follows directly. A line of exactly 255 is neither
  // cut nor followed by an empty one.
  WriteFile("long.txt", std::string(300, 'a') + "\r\nnext\r\n" + std::string(255, 'b') + "\r\n");
  std::vector<std::string> lines = ReadTextLines("long.txt", nullptr);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'a'));
  EXPECT_EQ(lines[1], "next");
  EXPECT_EQ(lines[2], std::string(255, 'b'));
}

}  // namespace
