// brogh run by the sysop in local mode, as the demo does: the name prompt, the ANSI
// question, the title, the menu, the information screen and the farewell; and the
// ways a local run ends other than Q.

#include <gtest/gtest.h>
#include <signal.h>

#include "tests/e2e/door_run.h"

namespace e2e {
namespace {

class BroghLocal : public DoorRun, public ::testing::WithParamInterface<Flavour> {
 protected:
  void SetUp() override {
    dir.WriteConfig(ConfigFile{});
    dir.WriteWords({{"CAT", "A small pet"}});
  }
};

TEST_P(BroghLocal, DemoWalkFromNamePromptToFarewell) {
  auto brogh = StartBrogh(GetParam());
  TerminalSession& s = *brogh;

  ASSERT_TRUE(Shows(s, "Running door locally...."));
  auto running = s.Find("Running door locally....");
  ASSERT_TRUE(running);
  EXPECT_TRUE(ColoursAt(s, running->col, running->row, {9, 0}));
  EXPECT_TRUE(ColoursAt(s, running->col + 20, running->row, {11, 0}));
  ASSERT_TRUE(Shows(s, "Enter your name [hit enter for Test Sysop]"));
  // The prompt character opens the next line.
  auto prompt = s.Find("Enter your name");
  ASSERT_TRUE(prompt);
  EXPECT_TRUE(ShowsAt(s, 1, prompt->row + 1, 2, "> "));
  s.SendKeys(kEnter);

  ASSERT_TRUE(Shows(s, "Does your system support ANSI colour and graphics?"));
  ASSERT_TRUE(Shows(s, "ANSI [Y/n]"));
  auto ansi = s.Find("ANSI [Y/n]");
  ASSERT_TRUE(ansi);
  EXPECT_TRUE(ColoursAt(s, ansi->col, ansi->row, {12, 0}));
  EXPECT_TRUE(ColoursAt(s, ansi->col + 1, ansi->row, {14, 0}));
  EXPECT_TRUE(ColoursAt(s, ansi->col + 2, ansi->row, {15, 0}));
  EXPECT_TRUE(ColoursAt(s, ansi->col + 3, ansi->row, {9, 0}));
  s.SendKeys("y");

  ASSERT_TRUE(Shows(s, "To continue."));
  EXPECT_TRUE(ShowsAt(s, 12, 2, 7, "Hangman"));
  EXPECT_TRUE(ShowsAt(s, 35, 2, 11, "Version 1.3"));
  EXPECT_TRUE(ShowsAt(s, 7, 4, 16, "December 25 1997"));
  EXPECT_TRUE(s.ScreenRow(24).find("Press <ENTER> To continue.") != std::string::npos) << s.Dump();
  s.SendKeys(kEnter);

  ASSERT_TRUE(Shows(s, "Make a selection"));
  EXPECT_TRUE(ShowsAt(s, 25, 9, 17, "(P) Play The Game"));
  EXPECT_TRUE(ShowsAt(s, 25, 10, 18, "(A) Add a new word"));
  EXPECT_TRUE(ShowsAt(s, 25, 11, 27, "(I) Information On The Door"));
  EXPECT_TRUE(ShowsAt(s, 25, 12, 15, "(H) High Scores"));
  EXPECT_TRUE(ShowsAt(s, 25, 13, 8, "(Q) Quit"));
  EXPECT_TRUE(ShowsAt(s, 12, 15, 17, "Make a selection:"));
  // "(P) Play": white bracket, light red key, light red capital, red rest.
  EXPECT_TRUE(ColoursAt(s, 25, 9, {15, 0}));
  EXPECT_TRUE(ColoursAt(s, 26, 9, {12, 0}));
  EXPECT_TRUE(ColoursAt(s, 29, 9, {12, 0}));
  EXPECT_TRUE(ColoursAt(s, 30, 9, {4, 0}));
  // The frame's corner block of row 2 stands on red.
  EXPECT_TRUE(ShowsAt(s, 1, 2, 1, "▓"));
  EXPECT_TRUE(s.WaitUntil([&] { return s.Colours(1, 2).bg == 4; })) << s.Colours(1, 2);
  EXPECT_TRUE(ShowsAt(s, 79, 2, 1, "▓"));
  EXPECT_TRUE(ShowsAt(s, 1, 18, 1, "░"));

  s.SendKeys("I");
  ASSERT_TRUE(Shows(s, "You can also use Pipe colour codes for the Hint if you add"));
  EXPECT_TRUE(ShowsAt(s, 3, 12, 58, "You can also use Pipe colour codes for the Hint if you add"));
  EXPECT_TRUE(ShowsAt(s, 3, 16, 44, "entering all these words into the data file."));
  EXPECT_TRUE(ColoursAt(s, 3, 16, {8, 0}));
  s.SendKeys(kEnter);
  ASSERT_TRUE(Shows(s, "Make a selection"));

  s.SendKeys("q");
  ASSERT_TRUE(Shows(s, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.TerminalModesRestored()) << s.ModesReport();
  EXPECT_TRUE(s.CursorShownAtEnd());
}

TEST_P(BroghLocal, StatusLineShowsTheLocalCaller) {
  auto brogh = StartBrogh(GetParam());
  ASSERT_TRUE(ReachMenuLocally(*brogh));
  TerminalSession& s = *brogh;
  EXPECT_TRUE(ShowsAt(s, 1, 25, 8, " Node #1"));
  EXPECT_TRUE(ShowsAt(s, 10, 25, 1, "·"));
  EXPECT_TRUE(ColoursAt(s, 10, 25, {3, 5}));
  EXPECT_TRUE(ShowsAt(s, 12, 25, 10, "Test Sysop"));
  EXPECT_TRUE(ColoursAt(s, 12, 25, {14, 5}));
  EXPECT_TRUE(ShowsAt(s, 46, 25, 13, "ALT-C to Chat"));
  if (GetParam().Os2()) {
    EXPECT_TRUE(ShowsAt(s, 64, 25, 14, "[ local mode ]"));
    EXPECT_TRUE(ColoursAt(s, 64, 25, {7, 5}));
  } else {
    EXPECT_TRUE(ShowsAt(s, 62, 25, 10, "Time Left:"));
    EXPECT_TRUE(ShowsAt(s, 73, 25, 7, "120mins"));
  }
  ASSERT_TRUE(QuitFromMenu(s));
}

TEST_P(BroghLocal, TypedNameIsTheCallersName) {
  auto brogh = StartBrogh(GetParam());
  ASSERT_TRUE(Shows(*brogh, "Enter your name"));
  brogh->SendKeys("Alice Smithh");
  brogh->SendKeys(kBackspace);
  brogh->SendKeys(kEnter);
  ASSERT_TRUE(ReachMenuFromAnsiQuestion(*brogh, *brogh));
  EXPECT_TRUE(ShowsAt(*brogh, 12, 25, 12, "Alice Smith "));
  ASSERT_TRUE(QuitFromMenu(*brogh));
  // The visit made the caller's score record under that name.
  auto scores = ParseScoreFile(dir.Read("scores.dat"), GetParam().wideScores);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].name, "Alice Smith");
}

TEST_P(BroghLocal, NoAtTheAnsiQuestionSaysFarewellWithoutScoreFile) {
  auto brogh = StartBrogh(GetParam());
  ASSERT_TRUE(Shows(*brogh, "Enter your name"));
  brogh->SendKeys(kEnter);
  ASSERT_TRUE(Shows(*brogh, "ANSI [Y/n]"));
  brogh->SendKeys("x");  // ignored
  brogh->SendKeys("n");
  ASSERT_TRUE(Shows(*brogh, "Reloading Quib's Test BBS ......"));
  EXPECT_EQ(brogh->WaitForExit(), 0);
  EXPECT_FALSE(dir.Exists("scores.dat"));
  EXPECT_TRUE(brogh->TerminalModesRestored()) << brogh->ModesReport();
}

TEST_P(BroghLocal, MenuWithoutAddWordIgnoresA) {
  ConfigFile config;
  config.addWord = "True";  // only the exact TRUE enables adding
  dir.WriteConfig(config);
  auto brogh = StartBrogh(GetParam());
  ASSERT_TRUE(ReachMenuLocally(*brogh));
  TerminalSession& s = *brogh;
  EXPECT_TRUE(ShowsAt(s, 25, 10, 27, "(I) Information On The Door"));
  EXPECT_TRUE(ShowsAt(s, 25, 12, 8, "(Q) Quit"));
  EXPECT_TRUE(ShowsAt(s, 12, 14, 17, "Make a selection:"));
  EXPECT_FALSE(s.Contains("Add a new word"));
  // "a" and "x" are ignored; a lower-case "i" is taken.
  s.SendKeys("axi");
  ASSERT_TRUE(Shows(s, "entering all these words into the data file."));
  EXPECT_FALSE(s.Contains("Enter a new word"));
  s.SendKeys(kEnter);
  ASSERT_TRUE(Shows(s, "Make a selection"));
  ASSERT_TRUE(QuitFromMenu(s));
}

// A sysop stopping the door with a signal: out through the exit handler, the terminal
// as it was found.
struct StopSignal {
  int signo;
  const char* name;
};

class BroghSignalled : public DoorRun,
                       public ::testing::WithParamInterface<std::tuple<Flavour, StopSignal>> {};

TEST_P(BroghSignalled, EndsCleanlyAtTheMenu) {
  const auto& [flavour, sig] = GetParam();
  dir.WriteConfig(ConfigFile{});
  auto brogh = StartBrogh(flavour);
  ASSERT_TRUE(ReachMenuLocally(*brogh));
  brogh->Signal(sig.signo);
  EXPECT_EQ(brogh->WaitForExit(), 128 + sig.signo);
  EXPECT_TRUE(brogh->TerminalModesRestored()) << brogh->ModesReport();
  EXPECT_TRUE(brogh->CursorShownAtEnd());
}

INSTANTIATE_TEST_SUITE_P(Signals, BroghSignalled,
                         ::testing::Combine(::testing::Values(kDos, kOs2),
                                            ::testing::Values(StopSignal{SIGTERM, "TERM"},
                                                              StopSignal{SIGINT, "INT"})),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" +
                                  std::get<1>(p.param).name;
                         });

// The sysop's terminal window is closed under the running door: the door must end
// (the pty's hang-up), not spin on a terminal that is gone.
TEST_P(BroghLocal, EndsWhenTheSysopTerminalCloses) {
  auto brogh = StartBrogh(GetParam());
  ASSERT_TRUE(ReachMenuLocally(*brogh));
  brogh->CloseTerminal();
  int code = brogh->WaitForExit();
  EXPECT_NE(code, TerminalSession::kTimedOut);
  EXPECT_GE(code, 0) << "killed by signal " << -code;
}

// Five idle minutes at the menu end the run; the clock runs 60 times faster.
TEST_F(DoorRun, IdleMenuEndsAfterTheInactivityLimit) {
  dir.WriteConfig(ConfigFile{});
  auto brogh = StartBroghFast(kDos);
  if (!brogh) GTEST_SKIP() << "libfaketime is not installed";
  ASSERT_TRUE(ReachMenuLocally(*brogh));
  ASSERT_TRUE(brogh->WaitForText("No activity in 5 minutes - quitting!", 120000)) << brogh->Dump();
  auto at = brogh->Find("No activity in 5 minutes - quitting!");
  ASSERT_TRUE(at);
  EXPECT_TRUE(ColoursAt(*brogh, at->col, at->row, {12, 0}));
  EXPECT_TRUE(ColoursAt(*brogh, at->col + 15, at->row, {11, 0}));
  EXPECT_EQ(brogh->WaitForExit(), 0);
  EXPECT_TRUE(brogh->TerminalModesRestored()) << brogh->ModesReport();
  EXPECT_TRUE(brogh->CursorShownAtEnd());
}

INSTANTIATE_TEST_SUITE_P(Flavours, BroghLocal, ::testing::Values(kDos, kOs2), FlavourName);

}  // namespace
}  // namespace e2e
