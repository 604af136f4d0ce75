// The rule that picks the caller's channel from the drop file and the environment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "door/linkchoice.h"
#include "tests/support/link_peer.h"

namespace {

EnvLookup Env(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
}

LinkFacts Remote(int port) {
  LinkFacts facts;
  facts.dropSaysLocal = false;
  facts.comPort = port;
  return facts;
}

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

TEST(DoorLinkChoice, RuleTable) {
  LinkFacts localMode;
  localMode.localMode = true;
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
