// brogh-console's own rules: its command line, and the detach key taken out of what
// the sysop types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysop/arguments.h"
#include "sysop/relay.h"

namespace {

TEST(ConsoleArguments, DirectoryNodeAndList) {
  using Mode = ConsoleArguments::Mode;
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    std::string dir;
    int node;
  };
  for (const Case& c : {Case{{}, Mode::List, ".", 0}, Case{{"3"}, Mode::Attach, ".", 3},
                        Case{{"/bbs/doors/brogh", "12"}, Mode::Attach, "/bbs/doors/brogh", 12},
                        Case{{"/bbs/doors/brogh"}, Mode::List, "/bbs/doors/brogh", 0},
                        Case{{"--list"}, Mode::List, ".", 0}, Case{{"door", "-l"}, Mode::List, "door", 0},
                        Case{{"./3"}, Mode::List, "./3", 0}, Case{{"door", "--help"}, Mode::Help, ".", 0},
                        Case{{"door", "0"}, Mode::Wrong, "door", 0}, Case{{"door", "256"}, Mode::Wrong, "door", 0},
                        Case{{"door", "x"}, Mode::Wrong, "door", 0}, Case{{"3", "4"}, Mode::Wrong, ".", 0},
                        Case{{"door", "3", "4"}, Mode::Wrong, "door", 0}}) {
    ConsoleArguments parsed = ParseConsoleArguments(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(parsed.mode, c.mode) << shown;
    if (c.mode == Mode::Wrong) {
      EXPECT_FALSE(parsed.problem.empty()) << shown;
      continue;
    }
    if (c.mode == Mode::Help) continue;
    EXPECT_EQ(parsed.doorDir, c.dir) << shown;
    EXPECT_EQ(parsed.node, c.node) << shown;
  }
}

TEST(ConsoleRelay, DetachKeyEndsWhatGoesToTheDoor) {
  struct Case {
    std::string typed;
    std::string sent;
    bool detach;
  };
  for (const Case& c : {Case{"abc", "abc", false}, Case{"ab\x1d" "cd", "ab", true}, Case{"\x1d", "", true},
                        Case{"\x1b" "c", "\x1b" "c", false}, Case{"", "", false}}) {
    bool found = false;
    EXPECT_EQ(KeysBeforeDetach(c.typed, found), c.sent);
    EXPECT_EQ(found, c.detach);
  }
}

}  // namespace
