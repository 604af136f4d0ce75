// The rule that picks the caller's channel from the drop file and the environment.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "door/linkchoice.h"
#include "door/linkconfig.h"
#include "tests/support/door_fixture.h"
#include "tests/support/link_peer.h"

namespace {

// The map is captured by copy, so the lookup stays valid after the argument is gone. An empty
// value comes back as nullopt, the same as a missing name, so the rule sees no difference between
// the two.
EnvLookup Env(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
}

// The DOOR32 fields keep their defaults, as they would for a drop file of another format.
LinkFacts Remote(int port) {
  LinkFacts facts;
  facts.dropSaysLocal = false;
  facts.comPort = port;
  return facts;
}

// Whether the handle is open or a socket is passed in as a plain fact, so the rule can be tested
// with numbers like 7 and 9 that need not exist in this process.
LinkFacts Door32(int type, int handle, bool open, bool socket) {
  LinkFacts facts;
  facts.dropSaysLocal = type == 0;
  facts.comPort = type == 0 ? 0 : 1;
  facts.door32CommType = type;
  facts.door32Handle = handle;
  facts.handleIsOpen = open;
  facts.handleIsSocket = socket;
  return facts;
}

// Local mode beats everything, and after it BROGH_LINK beats whatever the drop file says.
// BROGH_COMn counts only for a remote caller and only for the port the file names, and in these
// rows it is the one source that asks for the rate to be set. A remote caller with nothing else to
// go by is on stdio. DOOR32 type 0 is overruled only by an open socket, and handle 1 does not
// count even then.
TEST(DoorLinkChoice, RuleTable) {
  LinkFacts localMode;
  localMode.localMode = true;
  // Nothing is set here because the defaults of LinkFacts already describe a local caller. If
  // those defaults changed, the "local drop file" row would fail.
  LinkFacts dropLocal;  // COM0: or 0 BAUD
  struct Case {
    const char* what;
    LinkFacts facts;
    std::map<std::string, std::string> env;
    std::string channel;  // "" local
    bool setRate;
  } cases[] = {
      {"remote drop file, nothing set: stdio", Remote(1), {}, "stdio", false},
      {"never a serial port on its own", Remote(2), {{"BROGH_COM1", "/dev/ttyUSB0"}}, "stdio", false},
      {"BROGH_COMn names the port", Remote(2), {{"BROGH_COM2", "/dev/ttyUSB0"}}, "/dev/ttyUSB0", true},
      {"an empty BROGH_COMn is unset", Remote(1), {{"BROGH_COM1", ""}}, "stdio", false},
      {"BROGH_LINK wins over BROGH_COMn", Remote(1), {{"BROGH_COM1", "/dev/ttyUSB0"}, {"BROGH_LINK", "fd:5"}}, "fd:5", false},
      {"BROGH_LINK makes a local drop file remote", dropLocal, {{"BROGH_LINK", "stdio"}}, "stdio", false},
      {"BROGH_LINK connect", dropLocal, {{"BROGH_LINK", "connect:127.0.0.1:2323"}}, "connect:127.0.0.1:2323", false},
      {"local drop file", dropLocal, {{"BROGH_COM1", "stdio"}}, "", false},
      {"local mode stays local", localMode, {{"BROGH_LINK", "stdio"}}, "", false},
      {"DOOR32 telnet socket", Door32(2, 7, true, true), {}, "fd:7", false},
      {"DOOR32 serial handle", Door32(1, 7, true, false), {}, "fd:7", false},
      {"DOOR32 handle not open: stdio", Door32(2, 7, false, false), {}, "stdio", false},
      {"DOOR32 type 0 is local", Door32(0, 0, true, false), {}, "", false},
      {"DOOR32 type 0 with a live socket (WWIV)", Door32(0, 9, true, true), {}, "fd:9", false},
      {"DOOR32 type 0 with a pty handle stays local", Door32(0, 9, true, false), {}, "", false},
      {"DOOR32 type 0 handle 1 is no handle", Door32(0, 1, true, true), {}, "", false},
      {"DOOR32 and BROGH_LINK", Door32(2, 7, true, true), {{"BROGH_LINK", "stdio"}}, "stdio", false},
  };
  for (const auto& c : cases) {
    CallerLink link = ChooseCallerLink(c.facts, Env(c.env));
    EXPECT_EQ(link.local, c.channel.empty()) << c.what;
    EXPECT_EQ(link.channel, c.channel) << c.what;
    EXPECT_EQ(link.setRate, c.setRate) << c.what;
  }
}

// LookAtHandle fills in the two facts from the descriptor number alone. A pipe is open but no
// socket, and -1 must come out as neither. The row with 1000 counts on the process having no
// descriptor that high.
TEST(DoorLinkChoice, HandleFactsComeFromTheProcess) {
  DescriptorPair sockets = MakeSocketPair();
  DescriptorPair pipe = MakePipe();
  struct Case {
    int fd;
    bool open, socket;
  } cases[] = {{sockets.door, true, true}, {pipe.door, true, false}, {-1, false, false}, {1000, false, false}};
  for (const auto& c : cases) {
    LinkFacts facts;
    facts.door32Handle = c.fd;
    LookAtHandle(facts);
    EXPECT_EQ(facts.handleIsOpen, c.open) << c.fd;
    EXPECT_EQ(facts.handleIsSocket, c.socket) << c.fd;
  }
  CloseFd(sockets.door);
  CloseFd(sockets.caller);
  CloseFd(pipe.door);
  CloseFd(pipe.caller);
}

TEST(DoorLinkChoice, ChannelsThatAreStandardInputOrOutput) {
  DescriptorPair other = MakePipe();
  // The copy has another number but refers to the same open file, so the row built from it passes
  // only if the files are compared and not just the numbers 0 and 1.
  int stdinCopy = dup(STDIN_FILENO);
  struct Case {
    std::string channel;
    bool stdio;
  } cases[] = {
      {"stdio", true},
      {"fd:0", true},
      {"fd:1", true},
      {"fd:" + std::to_string(stdinCopy), true},  // another descriptor of the same file
      {FdName(other.door), false},
      {"/nonexistent/tty", false},
      {"connect:localhost:23", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ChannelIsStdio(c.channel), c.stdio) << c.channel;
  close(stdinCopy);
  CloseFd(other.door);
  CloseFd(other.caller);
}

}  // namespace

namespace {

// The sysop's screen must never be the caller's own terminal, however it is named.
TEST(TerminalIsChannel, KnowsTheCallersTerminalByAnyName) {
  // The path MakePty gives back serves twice: to open the same terminal a second time and as a
  // channel name. The second pair shows that a real terminal which is not the caller's is told
  // apart.
  std::string path, otherPath;
  DescriptorPair pty = MakePty(&path);
  DescriptorPair other = MakePty(&otherPath);
  DescriptorPair socket = MakeSocketPair();
  // O_NOCTTY keeps the open from making this terminal the controlling terminal of the test
  // process.
  int again = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);  // the sysop's screen by name
  ASSERT_GE(again, 0);
  std::string door = "fd:" + std::to_string(pty.door);
  // The two descriptors differ in number and come from separate opens, so the match must rest on
  // the terminal behind them. A suffix such as ":raw" must not hide the descriptor number.
  EXPECT_TRUE(TerminalIsChannel(again, door));
  EXPECT_TRUE(TerminalIsChannel(again, door + ":raw"));
  EXPECT_TRUE(TerminalIsChannel(again, path));
  EXPECT_FALSE(TerminalIsChannel(other.door, door));
  EXPECT_FALSE(TerminalIsChannel(other.door, path));
  EXPECT_FALSE(TerminalIsChannel(again, "fd:" + std::to_string(socket.door)));
  EXPECT_FALSE(TerminalIsChannel(socket.door, door)) << "not a terminal";
  EXPECT_FALSE(TerminalIsChannel(again, "connect:127.0.0.1:23"));
  EXPECT_FALSE(TerminalIsChannel(again, ""));
  close(again);
  for (DescriptorPair* p : {&pty, &other, &socket}) {
    CloseFd(p->door);
    CloseFd(p->caller);
  }
}

// Drop files long enough to name a caller: the first lines as given, then filler up
// to the minutes line with minutes on it.
std::string DoorSysWith(const std::string& first, const char* end = "\r\n") {
  std::string text = first;
  for (int line = 2; line <= 18; ++line) text += std::string("x") + end;
  return text + "60" + end + "GR" + end;
}
std::string DorinfoWith(const std::string& port, const std::string& rate) {
  return "B\nS\nN\n" + port + "\n" + rate + "\n0\nJANE\nCALLER\nLeeds\n1\n100\n60\n";
}
std::string Door32With(const std::string& type) { return type + "\n-1\n0\nBBS\n1\nJane\nJane\n100\n60\n1\n1\n"; }

// The look ahead the program takes before its console opens.
class DoorLinkAtStart : public DoorTest {
 protected:
  // Environment variables belong to the whole process, so a value left by the last row would steer
  // the tests that run after this one.
  void TearDown() override {
    unsetenv("BROGH_LINK");
    unsetenv("BROGH_COM1");
    DoorTest::TearDown();
  }
};

// Each row writes a configuration and one drop file, asks CallerChannelAtStart for the channel and
// checks only whether that is stdio. A false therefore covers two outcomes: a local caller, whose
// channel is empty, and a caller on a device.
TEST_F(DoorLinkAtStart, TellsWhetherTheCallerWillBeOnStandardInputAndOutput) {
  mkdir("node2", 0755);
  struct Case {
    const char* what;
    std::string config;  // line 3
    std::vector<std::string> args;
    std::string file, content;
    const char* link;
    const char* com1;
    bool stdio;
  } cases[] = {
      {"DOOR.SYS naming COM1", "DOOR.SYS", {}, "DOOR.SYS", DoorSysWith("COM1:\r\n"), nullptr, nullptr, true},
      {"DOOR.SYS in the /D folder", "door.sys", {"/Dnode2"}, "node2/door.sys", DoorSysWith("COM1:\n", "\n"), nullptr,
       nullptr, true},
      {"DOOR.SYS saying local", "DOOR.SYS", {}, "DOOR.SYS", DoorSysWith("COM0:\r\n"), nullptr, nullptr, false},
      {"local, but BROGH_LINK=stdio", "DOOR.SYS", {}, "DOOR.SYS", DoorSysWith("COM0:\r\n"), "stdio", nullptr, true},
      {"BROGH_COM1 names a device", "DOOR.SYS", {}, "DOOR.SYS", DoorSysWith("COM1:\r\n"), nullptr, "/dev/ttyUSB0",
       false},
      {"DORINFO of node 3, bare rate", "DORINFO.DEF", {"/N3"}, "DORINFO3.DEF", DorinfoWith("COM1", "57600"), nullptr,
       nullptr, true},
      // a start-up that is going to fail and cannot tell local from remote takes the
      // caller to be where a remote one would be: its message stays off that terminal
      {"DORINFO of another node only", "DORINFO.DEF", {"/N3"}, "DORINFO1.DEF", DorinfoWith("COM0", "0"), nullptr,
       nullptr, true},
      {"an empty DOOR.SYS", "DOOR.SYS", {}, "DOOR.SYS", "\r\n\r\n", nullptr, nullptr, true},
      {"a DOOR.SYS cut short after saying local", "DOOR.SYS", {}, "DOOR.SYS", "COM0:\r\n", nullptr, nullptr, true},
      {"no DOOR.SYS, BROGH_COM1 a device", "DOOR.SYS", {}, "DORINFO1.DEF", "", nullptr, "/dev/ttyUSB0", false},
      {"DOOR32.SYS type 0", "DOOR32.SYS", {}, "DOOR32.SYS", Door32With("0"), nullptr, nullptr, false},
      {"DOOR32.SYS type 2 without a handle", "DOOR32.SYS", {}, "DOOR32.SYS", Door32With("2"), nullptr, nullptr, true},
      {"local mode by /L", "DOOR.SYS", {"/l"}, "DOOR.SYS", DoorSysWith("COM1:\r\n"), nullptr, nullptr, false},
      {"LOCAL", "LOCAL", {}, "DOOR.SYS", DoorSysWith("COM1:\r\n"), nullptr, nullptr, false},
      {"a bad line 3", "DOOR.BAD", {}, "DOOR.SYS", DoorSysWith("COM0:\r\n"), nullptr, nullptr, true},
      {"a bad line 3 with /L", "DOOR.BAD", {"/L"}, "DOOR.SYS", DoorSysWith("COM1:\r\n"), nullptr, nullptr, false},
      // read as the start-up reads them: a bare /D is the root's DOOR.SYS, not this
      // folder's (a local one there must not count); a node number the start-up
      // refuses names no DORINFO file
      {"a bare /D", "DOOR.SYS", {"/D"}, "DOOR.SYS", DoorSysWith("COM0:\r\n"), nullptr, nullptr, true},
      {"/N0, refused", "DORINFO.DEF", {"/N0"}, "DORINFO1.DEF", DorinfoWith("COM0", "0"), nullptr, nullptr, true},
      {"/N256, refused", "DORINFO.DEF", {"/N256"}, "DORINFO1.DEF", DorinfoWith("COM0", "0"), nullptr, nullptr, true},
      {"DORINFO rate with a comma", "DORINFO.DEF", {}, "DORINFO1.DEF", DorinfoWith("COM1", "57600,N,8,1"), nullptr,
       nullptr, true},
      {"DORINFO rate 0 BAUD", "DORINFO.DEF", {}, "DORINFO1.DEF", DorinfoWith("COM1", "0 BAUD,N,8,1"), nullptr, nullptr,
       false},
  };
  for (const auto& c : cases) {
    // Without this the "no DOOR.SYS" row would find the file the row before it wrote. Names that
    // do not exist make remove fail, which does not matter here.
    for (const char* name : {"DOOR.SYS", "node2/door.sys", "DORINFO1.DEF", "DORINFO3.DEF", "DOOR32.SYS"})
      std::remove(name);
    WriteFile("brogh.cfg", "BBS\nSysop Name\n" + c.config + "\n0\n");
    WriteFile(c.file, c.content);
    // The else branch is needed because the previous row may have set the variable.
    if (c.link) setenv("BROGH_LINK", c.link, 1); else unsetenv("BROGH_LINK");
    if (c.com1) setenv("BROGH_COM1", c.com1, 1); else unsetenv("BROGH_COM1");
    EXPECT_EQ(ChannelIsStdio(CallerChannelAtStart(c.args, "brogh.cfg")), c.stdio) << c.what;
  }
  // A DOOR32.SYS handle that cannot be the caller's (a regular file) says nothing of
  // where the caller is.
  int file = open("handle.txt", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A number below 3 would be one of the standard streams, and 0 or 1 would count as stdio
  // whatever the handle check does.
  ASSERT_GE(file, 3);
  WriteFile("brogh.cfg", "BBS\nSysop Name\nDOOR32.SYS\n0\n");
  std::string door32 = Door32With("2");
  // The search starts at index 2, past the line end after the type, and finds the one after "-1".
  // The rest is taken from there, so the new number replaces the old handle: with descriptor 5 the
  // file begins "2", "5", "0", "BBS".
  WriteFile("DOOR32.SYS", "2\n" + std::to_string(file) + door32.substr(door32.find("\n", 2)));
  EXPECT_TRUE(ChannelIsStdio(CallerChannelAtStart({}, "brogh.cfg"))) << "a regular file as the handle";
  close(file);
  // With no configuration the kind of drop file is unknown, so the caller is taken to be remote
  // and on stdio. The /L switch still settles it as local, because it needs no file.
  std::remove("brogh.cfg");
  EXPECT_TRUE(ChannelIsStdio(CallerChannelAtStart({}, "brogh.cfg"))) << "no configuration";
  EXPECT_FALSE(ChannelIsStdio(CallerChannelAtStart({"/L"}, "brogh.cfg"))) << "no configuration, /L";
}

}  // namespace
