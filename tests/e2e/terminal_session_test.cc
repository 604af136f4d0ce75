// The harness itself, driven by small shell programs: a harness that reads colours
// wrongly or calls a raw terminal "restored" would let every door test pass blind.

#include "tests/support/terminal_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace e2e {
namespace {

std::unique_ptr<TerminalSession> RunShell(const std::string& script,
                                          std::vector<int> passFds = {}) {
  LaunchOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  options.workDir = "/";
  options.passFds = std::move(passFds);
  return std::make_unique<TerminalSession>(options);
}

TEST(TerminalSession, ExitCodeAndSignal) {
  EXPECT_EQ(RunShell("exit 3")->WaitForExit(), 3);
  EXPECT_EQ(RunShell("kill -TERM $$")->WaitForExit(), -SIGTERM);
}

TEST(TerminalSession, ModesLeftRawAreNoticed) {
  auto raw = RunShell("stty raw -echo");
  EXPECT_EQ(raw->WaitForExit(), 0);
  EXPECT_FALSE(raw->TerminalModesRestored());

  auto restored = RunShell("s=$(stty -g); stty raw -echo; stty \"$s\"");
  EXPECT_EQ(restored->WaitForExit(), 0);
  EXPECT_TRUE(restored->TerminalModesRestored()) << restored->ModesReport();
}

TEST(TerminalSession, HiddenCursorIsNoticed) {
  auto hidden = RunShell("printf '\\033[?25l'");
  hidden->WaitForExit();
  EXPECT_FALSE(hidden->CursorShownAtEnd());
  auto shown = RunShell("printf '\\033[?25lx\\033[?25h'");
  shown->WaitForExit();
  EXPECT_TRUE(shown->CursorShownAtEnd());
}

TEST(TerminalSession, ColoursReadAsPcColours) {
  // Bold red, green on blue, 256-colour bright red, VGA brown as RGB, defaults.
  auto s = RunShell(
      "printf '\\033[1;31mA\\033[0;32;44mB\\033[0;38;5;9mC\\033[0;38;2;170;85;0mD"
      "\\033[0mE\\033[7;33mF\\033[0m'");
  ASSERT_TRUE(s->WaitForText("ABCDEF"));
  auto at = s->Find("ABCDEF");
  EXPECT_EQ(s->Colours(at->col, at->row), (CellColours{12, 0}));
  EXPECT_EQ(s->Colours(at->col + 1, at->row), (CellColours{2, 1}));
  EXPECT_EQ(s->Colours(at->col + 2, at->row), (CellColours{12, 0}));
  EXPECT_EQ(s->Colours(at->col + 3, at->row), (CellColours{6, 0}));
  EXPECT_EQ(s->Colours(at->col + 4, at->row), (CellColours{7, 0}));
  EXPECT_EQ(s->Colours(at->col + 5, at->row), (CellColours{0, 6}));  // reverse video
}

TEST(TerminalSession, TextDrawnAndWipedInOneBurstIsSeen) {
  auto s = RunShell("printf 'FLASH\\033[2J\\033[Hgone'; sleep 1");
  EXPECT_TRUE(s->WaitForText("FLASH"));
  EXPECT_TRUE(s->WaitForText("gone"));
  EXPECT_FALSE(s->Contains("FLASH"));
}

TEST(TerminalSession, PositionsAndWideRows) {
  auto s = RunShell("printf '\\033[5;20H\\342\\226\\223x'; sleep 1");
  ASSERT_TRUE(s->WaitForText("▓x"));
  EXPECT_EQ(s->Find("▓x"), (Position{20, 5}));
  EXPECT_EQ(s->Text(21, 5, 1), "x");
  EXPECT_EQ(s->CursorPos(), (Position{22, 5}));
}

TEST(TerminalSession, WindowIs80By25) {
  auto s = RunShell("stty size");
  EXPECT_TRUE(s->WaitForText("25 80"));
}

// A caller's terminal: code page 437 bytes, and clear screen homes the cursor.
TEST(CallerSocket, ShowsCodePage437AndHomesOnClear) {
  CallerSocket caller;
  std::string fd = std::to_string(caller.ChildFd());
  auto s = RunShell("printf 'xx\\033[2J\\262\\304ok' >&" + fd, {caller.ChildFd()});
  caller.ReleaseChildFd();
  ASSERT_TRUE(caller.WaitForText("▓─ok")) << caller.Dump();
  EXPECT_EQ(caller.Find("▓─ok"), (Position{1, 1}));
  EXPECT_EQ(s->WaitForExit(), 0);
  EXPECT_TRUE(caller.WaitUntil([&] { return caller.Ended(); }));
}

TEST(CallerPty, KeysReachTheProgramAndModesAreWatched) {
  CallerPty caller;
  auto s = RunShell("stty raw -echo < " + caller.SlavePath() + "; head -c 3 < " +
                    caller.SlavePath() + " > /dev/tty");
  caller.SendKeys("abc");
  EXPECT_TRUE(s->WaitForText("abc"));
  EXPECT_EQ(s->WaitForExit(), 0);
  EXPECT_FALSE(caller.ModesRestored());
}

}  // namespace
}  // namespace e2e
