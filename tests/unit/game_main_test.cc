// The game's main program: the help request, the ANSI question, the main menu in
// both variants and the farewell.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/output.h"
#include "game/gamesession.h"
#include "game/mainprogram.h"
#include "platform/programend.h"
#include "tests/unit/game_screen_fixture.h"

namespace {

// ---- help ----

TEST(GameHelpText, IsTheNineLinesExactly) {
  // The trailing blanks are part of the expected text. The strings hold no line ends: the loop
  // below adds one after each line, the last one included, so HelpText() has to end in a newline.
  const std::vector<std::string> lines{
      "         Quib's Hangman Version 1.3",
      "         ---------------------------",
      "",
      "/?   - This screen ",
      "/B#  - Sets the locked baud rate to #, ex. brogh.exe /B57600 ",
      "/D?  - Path to where the Drop file is found, ex. brogh.exe /Dc:\\bbs ",
      "/L   - Local Mode ",
      "/Nx  - x is the node number, ex. brogh.exe /N1 ",
      "/Hx  - Used for passing a hot OS/2 com handle to door",
  };
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  EXPECT_EQ(HelpText(), expected);
}

TEST(GameIsHelpRequest, OnlyTheFirstArgumentAloneAsksForHelp) {
  // The first argument has to be exactly "/?" or "?". An added letter or trailing blanks make it
  // something else, and a "/?" in second place does not count, while further arguments after a
  // matching first one change nothing.
  const std::pair<std::vector<std::string>, bool> cases[]{
      {{"/?"}, true},
      {{"?"}, true},
      {{"/?", "/L"}, true},
      {{"?", "/N2"}, true},
      {{}, false},
      {{""}, false},
      {{"/?X"}, false},
      {{"/?x"}, false},
      {{"??"}, false},
      {{"-?"}, false},
      {{"/H"}, false},
      {{"/ ?"}, false},
      {{"/?        "}, false},
      {{"/L", "/?"}, false},
  };
  for (const auto& [args, help] : cases) {
    // The brackets make blanks and empty arguments visible in a failure message: one empty
    // argument shows as "[]", an empty list as nothing.
    std::string shown;
    for (const std::string& a : args) shown += "[" + a + "]";
    EXPECT_EQ(IsHelpRequest(args), help) << shown;
  }
}

// ---- the ANSI question and the farewell ----

class GameMainProgramTest : public GameScreenTest {
 protected:
  // The window is cut to 24 rows after the base set-up, so that ExpectFarewell can tell whether
  // the farewell really gave row 25 back.
  void SetUp() override {
    GameScreenTest::SetUp();
    Door.BbsName = "Quib's Demo BBS";
    // As after the door start-up: row 25 belongs to the status line.
    ConsoleSetWindow(1, 1, 80, 24);
  }

  // The columns follow from the BBS name set in SetUp. "Reloading " fills columns 1 to 10, the 15
  // characters of the name 11 to 25, a blank follows, and the six dots stand in 27 to 32. A name
  // of another length would move the dots and break these checks.
  void ExpectFarewell() {
    EXPECT_TRUE(Game.QuitRequested);
    EXPECT_EQ(Text(1, 1, 32), "Reloading Quib's Demo BBS ......");
    EXPECT_EQ(Fg(1, 1), 12);
    EXPECT_EQ(Fg(2, 1), 4);
    EXPECT_EQ(Fg(11, 1), 15) << "the BBS name in white";
    EXPECT_EQ(Fg(27, 1), 12) << "the dots alternate";
    EXPECT_EQ(Fg(28, 1), 4);
    EXPECT_EQ(Row(2), std::string(80, ' '));
    EXPECT_EQ(CursorRow(), 4) << "the line and two empty lines";
    const Window& window = ConsoleScreen().GetWindow();
    EXPECT_EQ(window.y2, 25) << "the whole screen is given back";
    EXPECT_EQ(window.x2, 80);
  }
};

struct AnsiAnswer {
  const char* name;
  const char* keys;
  bool quits;
};

// GoogleTest prints a parameter through this operator when it finds one beside the type; without
// it a failing case would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const AnsiAnswer& a) { return out << a.name; }

class GameAskAnsiTest : public GameMainProgramTest, public testing::WithParamInterface<AnsiAnswer> {};

TEST_P(GameAskAnsiTest, QuitsOnNoAndGoesOnOtherwise) {
  // The keys are queued before the call because AskAnsi returns only once it has read an answer.
  CallerTypes(GetParam().keys);
  AskAnsi();
  EXPECT_TRUE(link->incoming.empty()) << "every key up to the answer was taken";
  // A "no" ends in the same farewell as QuitToBbs, which clears the screen, so the checks of the
  // question's text further down apply only to the cases that go on.
  if (GetParam().quits) {
    ExpectFarewell();
    return;
  }
  EXPECT_FALSE(Game.QuitRequested);
  EXPECT_EQ(Text(1, 1, 50), "Does your system support ANSI colour and graphics?");
  EXPECT_EQ(Text(1, 2, 10), "ANSI [Y/n]");
  // One colour for each letter of "ANSI", columns 1 to 4. The question is ten characters long,
  // which puts the cursor in column 11.
  const int colours[]{12, 14, 15, 9};
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(Fg(col, 2), colours[col - 1]) << col;
  EXPECT_EQ(CursorCol(), 11) << "the spinner turns after the question";
}

// The two mixed cases put keys that are no answer in front of the real one. In "\x1bN" the escape
// ends before the N, which is no hexadecimal digit, so the caller sends Escape and then N. The
// case names hold only letters, as GoogleTest allows no blanks or punctuation in them.
INSTANTIATE_TEST_SUITE_P(GameAnsiAnswers, GameAskAnsiTest,
                         testing::Values(AnsiAnswer{"CapitalN", "N", true},
                                         AnsiAnswer{"SmallN", "n", true},
                                         AnsiAnswer{"OthersIgnoredThenN", "x1 \x1bN", true},
                                         AnsiAnswer{"EnterCountsAsYes", "\r", false},
                                         AnsiAnswer{"SmallY", "y", false},
                                         AnsiAnswer{"OthersIgnoredThenY", "qa?Y", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GameMainProgramTest, QuitToBbsShowsTheFarewellOnAClearedFullScreen) {
  GoLocal();
  // Row 20 lies far below the farewell's own line, so finding it blank afterwards shows that the
  // whole screen was cleared.
  DoorGotoXY(5, 20);
  DoorWrite("left over");
  QuitToBbs();
  ExpectFarewell();
  EXPECT_EQ(Row(20), std::string(80, ' '));
}

TEST_F(GameMainProgramTest, FarewellShowsColourCodesInTheBbsName) {
  GoLocal();
  // The codes take up no columns: "Green" starts in column 11 in colour 10, and "Board" in column
  // 17 in colour 7.
  Door.BbsName = "|10Green|07 Board";
  QuitToBbs();
  EXPECT_EQ(Text(1, 1, 29), "Reloading Green Board ...... ");
  EXPECT_EQ(Fg(11, 1), 10);
  EXPECT_EQ(Fg(17, 1), 7);
}

// ---- the main menu ----

struct MenuRow {
  int row;
  std::string text;  // from column 25 (items) or 12 (prompt)
};

struct MenuVariant {
  const char* name;
  bool addEnabled;
  std::vector<MenuRow> items;
  // Two rows below the last item, which leaves one empty row between: items up to row 13 put the
  // prompt on row 15.
  int promptRow;
};

std::ostream& operator<<(std::ostream& out, const MenuVariant& v) { return out << v.name; }

const MenuVariant kWithAdd{"WithAdd",
                           true,
                           {{9, "(P) Play The Game"},
                            {10, "(A) Add a new word"},
                            {11, "(I) Information On The Door"},
                            {12, "(H) High Scores"},
                            {13, "(Q) Quit"}},
                           15};
// Without the add item the later ones move up a row, so no gap is left in the list.
const MenuVariant kWithoutAdd{"WithoutAdd",
                              false,
                              {{9, "(P) Play The Game"},
                               {10, "(I) Information On The Door"},
                               {11, "(H) High Scores"},
                               {12, "(Q) Quit"}},
                              14};

class GameMenuTest : public GameMainProgramTest, public testing::WithParamInterface<MenuVariant> {
 protected:
  void SetUp() override {
    GameMainProgramTest::SetUp();
    // Set after the base set-up, which therefore cannot overwrite it, and before a test calls
    // MainMenu.
    Game.Config.AddWordEnabled = GetParam().addEnabled;
  }
};

// Keys that choose nothing leave the menu waiting; the caller then hangs up.
TEST_P(GameMenuTest, DrawsItsItemsAndIgnoresKeysThatChooseNothing) {
  const MenuVariant& v = GetParam();
  // With adding switched off, "a" and "A" must be ignored like other unknown keys. With it on they
  // would choose an item, so that variant types different ones.
  CallerTypes(v.addEnabled ? "xZ9 \r" : "xaA\r");
  EXPECT_THROW(MainMenu(), ProgramEnd);
  EXPECT_FALSE(Game.QuitRequested);
  for (const MenuRow& item : v.items) {
    SCOPED_TRACE(item.text);
    // Columns 2 to 24 are blank and the item begins in column 25. In "(P) Play", column 25 is the
    // bracket, 26 the key letter and 29 the first letter of the words, each checked for its
    // colour.
    EXPECT_EQ(Text(2, item.row, 23), std::string(23, ' '));
    EXPECT_EQ(Text(25, item.row, item.text.size()), item.text);
    EXPECT_EQ(Fg(25, item.row), 15);
    EXPECT_EQ(Fg(26, item.row), 12);
    EXPECT_EQ(Fg(29, item.row), 12);
  }
  EXPECT_EQ(Text(2, v.promptRow - 1, 77), std::string(77, ' ')) << "a gap above the prompt";
  // Ten blanks fill columns 2 to 11 and the 18 characters of the prompt columns 12 to 29. The
  // spinner therefore stands in column 30, which is index 29 of the row's string.
  EXPECT_EQ(Text(2, v.promptRow, 28), std::string(10, ' ') + "Make a selection: ");
  EXPECT_EQ(Fg(12, v.promptRow), 12);
  EXPECT_EQ(Fg(13, v.promptRow), 4);
  EXPECT_EQ(Fg(29, v.promptRow), 7);
  // Any of the four characters is accepted, because the test does not fix where the spinner stops
  // when the link ends.
  const std::string spinner = "\xB3/\xC4\\";
  EXPECT_NE(spinner.find(Row(v.promptRow)[29]), std::string::npos) << "the spinner turns just after the prompt";
  // The frame and the logo header stand around the menu.
  EXPECT_EQ(Row(1)[0], '\xDC');
  EXPECT_EQ(Text(12, 6, 11), "Written By:");
}

TEST_P(GameMenuTest, SmallQQuitsAndEveryMenuStartsWithPlayAgain) {
  CallerTypes("q");
  // Set to false first, so that finding it true afterwards proves that MainMenu set it.
  Game.PlayAgain = false;
  MainMenu();
  EXPECT_TRUE(Game.PlayAgain);
  ExpectFarewell();
}

TEST_P(GameMenuTest, InformationRunsToItsEndAndReturns) {
  // The "x" is ignored, "i" opens the information and Enter ends it. MainMenu then has to return
  // by itself: if it waited for one more key, the used-up link would end the test with ProgramEnd.
  CallerTypes("xi\r");
  MainMenu();
  EXPECT_FALSE(Game.QuitRequested);
  EXPECT_TRUE(Game.PlayAgain);
  EXPECT_EQ(Text(3, 13, 16), "a word yourself.");
  EXPECT_TRUE(link->incoming.empty());
}

INSTANTIATE_TEST_SUITE_P(GameMenuVariants, GameMenuTest, testing::Values(kWithAdd, kWithoutAdd),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
