// The game's fixed screens as they land on the sysop's screen: the frame, the title
// picture, the logo header and the information screen.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/console.h"
#include "door/output.h"
#include "door/text.h"
#include "game/screens.h"
#include "game/titlepicture.h"
#include "tests/unit/game_screen_fixture.h"

namespace {

constexpr char kLower = '\xDC', kUpper = '\xDF', kLight = '\xB0', kMedium = '\xB1', kDark = '\xB2';

class GameScreensTest : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    GoLocal();
    DoorClearScreen();
  }
};

struct FrameSide {
  int row;
  char block;
  int fg, bg;  // colours of both side cells
};

// The sides fade from ▓ at the corners through ▒ to ░; rows 2 and 21 stand on red.
constexpr FrameSide kFrameSides[]{
    {2, kDark, 12, 4},    {3, kDark, 4, 0},    {4, kMedium, 4, 0},  {5, kLight, 4, 0},
    {16, kLight, 8, 0},   {17, kLight, 8, 0},  {18, kLight, 4, 0},  {19, kMedium, 4, 0},
    {20, kDark, 4, 0},    {21, kDark, 12, 4},
};

TEST_F(GameScreensTest, FrameSidesFadeAndLeaveTheMiddleOpen) {
  DrawFrame();
  for (const FrameSide& side : kFrameSides) {
    SCOPED_TRACE(side.row);
    std::string row = Row(side.row);
    EXPECT_EQ(row[0], side.block);
    EXPECT_EQ(row[78], side.block);
    EXPECT_EQ(row.substr(1, 77), std::string(77, ' '));
    EXPECT_EQ(row[79], ' ');
    for (int col : {1, 79}) {
      EXPECT_EQ(Fg(col, side.row), side.fg);
      EXPECT_EQ(Bg(col, side.row), side.bg);
    }
    EXPECT_EQ(Bg(40, side.row), 0) << "the inside stays black";
  }
  for (int row = 6; row <= 15; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
}

TEST_F(GameScreensTest, FrameEdgesAreRaggedBlocksSeventyNineWide) {
  DrawFrame();
  // Top and bottom edges mirror each other: ▄ above, ▀ below, gaps in the same places.
  std::string top = Row(1), bottom = Row(22);
  const std::string shape = "xxxxxx xxx xx x x" + std::string(47, ' ') + "x x xx xxx xxxx ";
  ASSERT_EQ(shape.size(), 80u);
  for (size_t col = 0; col < shape.size(); ++col) {
    SCOPED_TRACE(col + 1);
    EXPECT_EQ(top[col], shape[col] == 'x' ? kLower : ' ');
    EXPECT_EQ(bottom[col], shape[col] == 'x' ? kUpper : ' ');
  }
  EXPECT_EQ(Fg(1, 1), 12);
  EXPECT_EQ(Fg(3, 1), 4);
  EXPECT_EQ(Fg(17, 1), 8);
  EXPECT_EQ(Fg(79, 22), 12);
}

TEST_F(GameScreensTest, FrameLeavesTheCursorOnRow23InLightRed) {
  DrawFrame();
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(CursorRow(), 23);
  EXPECT_EQ(ConsoleAttr(), 0x0C);
  EXPECT_EQ(Row(23), std::string(80, ' '));
}

TEST_F(GameScreensTest, FrameGoesToTheCallerRowByRow) {
  CallerTypes("");
  DoorClearScreen();
  link->TakeSent();
  DrawFrame();
  std::string sent = link->TakeSent();
  size_t lineEnds = 0;
  for (size_t at = sent.find("\r\n"); at != std::string::npos; at = sent.find("\r\n", at + 2)) ++lineEnds;
  EXPECT_EQ(lineEnds, 22u);
  EXPECT_EQ(sent.find('|'), std::string::npos) << "pipe codes become colour sequences";
  EXPECT_NE(sent.find("\x1b[41m\xB2"), std::string::npos) << "the red-backed corner";
}

// The editor writes these rows with its own pipe writer, which swallows a bar and the
// two characters after it whatever they are: only real colour codes may stand there.
TEST(GameScreenRows, SharedRowsHoldOnlyColourCodes) {
  std::vector<std::string_view> rows(kFrameRows.begin(), kFrameRows.end());
  rows.insert(rows.end(), kLogoRows.begin(), kLogoRows.end());
  for (std::string_view row : rows) {
    for (size_t at = row.find('|'); at != std::string_view::npos; at = row.find('|', at + 1)) {
      ASSERT_LE(at + 3, row.size()) << row;
      TextNumber code = TextToInt(row.substr(at + 1, 2));
      EXPECT_TRUE(code.ok && code.value >= 1 && code.value <= 23) << row.substr(at, 3);
    }
  }
}

// The editor adds "    |12Word File" and "    |12Editor" to logo rows 2 and 3 inside a
// window 76 wide, starting at its column 2.
TEST(GameScreenRows, LogoLeavesRoomForTheEditorsWords) {
  EXPECT_LE(VisibleLength(kLogoRows[1]) + VisibleLength("    |12Word File"), 75);
  EXPECT_LE(VisibleLength(kLogoRows[2]) + VisibleLength("    |12Editor"), 75);
}

struct PlacedText {
  int col, row;
  std::string text;
};

const PlacedText kTitleTexts[]{
    {12, 2, "Hangman"},
    {35, 2, "Version 1.3"},
    {7, 4, "December 25 1997"},
    {35, 4, "By Tam Reddish"},
};

TEST_F(GameScreensTest, TitleSetsItsTextsAtTheirPlaces) {
  ShowTitle();
  for (const PlacedText& t : kTitleTexts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(Text(t.col, t.row, t.text.size()), t.text);
    EXPECT_EQ(Fg(t.col, t.row), 12) << "first letter light red";
    EXPECT_EQ(Fg(t.col + 1, t.row), 4) << "the rest red";
    EXPECT_EQ(Bg(t.col, t.row), 0);
  }
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(Row(24), std::string(80, ' '));
}

TEST_F(GameScreensTest, TitleKeepsToItsPalette) {
  ShowTitle();
  const std::set<uint8_t> glyphs{' ', 176, 177, 178, 219, 220, 221, 222, 223, 254};
  const std::set<int> foregrounds{1, 2, 3, 4, 6, 7, 8, 12, 14, 15};
  const std::set<int> backgrounds{0, 1, 4, 6, 7};
  auto inText = [](int col, int row) {
    for (const PlacedText& t : kTitleTexts)
      if (row == t.row && col >= t.col && col < t.col + static_cast<int>(t.text.size())) return true;
    return false;
  };
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(Row(row)[79], ' ') << "row " << row << " wider than 79";
    for (int col = 1; col <= 79; ++col) {
      const Cell& cell = ConsoleScreen().At(col, row);
      SCOPED_TRACE(testing::Message() << "(" << col << "," << row << ")");
      EXPECT_TRUE(backgrounds.count(cell.attr >> 4));
      if (inText(col, row) || cell.ch == ' ') continue;
      EXPECT_TRUE(glyphs.count(cell.ch)) << int(cell.ch);
      EXPECT_TRUE(foregrounds.count(cell.attr & 0x0F)) << (cell.attr & 0x0F);
    }
  }
  EXPECT_EQ(ConsoleAttr() >> 4, 0) << "the picture hands back a black background";
}

TEST_F(GameScreensTest, LogoHeaderRowsStandInTheFrame) {
  DrawFrame();
  DrawLogoHeader();
  // The logo starts 9 blanks in on its first row and 11 on the next two.
  EXPECT_EQ(Text(2, 3, 9), std::string(9, ' '));
  EXPECT_NE(Row(3)[10], ' ');
  for (int row : {4, 5}) {
    EXPECT_EQ(Text(2, row, 11), std::string(11, ' ')) << row;
    EXPECT_NE(Row(row)[12], ' ') << row;
  }
  EXPECT_EQ(Text(12, 6, 11), "Written By:");
  EXPECT_EQ(Fg(12, 6), 13);
  EXPECT_EQ(Text(38, 6, 3), std::string(3, kUpper)) << "the g's tail";
  EXPECT_NE(Row(5)[39], ' ') << "the tail hangs from the g above it";
  EXPECT_EQ(Text(41, 6, 13), "  Tam Reddish");
  EXPECT_EQ(Text(2, 7, 63), "          Version: 1.3                   Compiled Dec. 25, 1997");
  EXPECT_EQ(Fg(12, 7), 13);
  EXPECT_EQ(Fg(21, 7), 12);
  // The frame's sides are untouched on every header row.
  for (int row = 3; row <= 5; ++row) {
    EXPECT_NE(Row(row)[0], ' ') << row;
    EXPECT_NE(Row(row)[78], ' ') << row;
  }
}

TEST_F(GameScreensTest, LogoColoursComeFromItsPalette) {
  DrawFrame();
  DrawLogoHeader();
  const std::set<uint8_t> glyphs{' ', 219, 220, 223};
  const std::set<int> colours{4, 12, 13, 15};
  for (int row = 3; row <= 5; ++row) {
    for (int col = 2; col <= 78; ++col) {
      const Cell& cell = ConsoleScreen().At(col, row);
      SCOPED_TRACE(testing::Message() << "(" << col << "," << row << ")");
      EXPECT_TRUE(glyphs.count(cell.ch));
      if (cell.ch != ' ') {
        EXPECT_TRUE(colours.count(cell.attr & 0x0F));
      }
    }
  }
}

TEST_F(GameScreensTest, InformationScreenFillsTheFrameAndWaitsForEnter) {
  SysopTypes("x\r");
  ShowInformation();
  EXPECT_EQ(Text(3, 10, 10), "Internet: ");
  EXPECT_EQ(Text(3, 12, 59), "You can also use Pipe colour codes for the Hint if you add ");
  EXPECT_EQ(Text(3, 13, 17), "a word yourself. ");
  EXPECT_EQ(Text(3, 16, 45), "entering all these words into the data file. ");
  EXPECT_EQ(Text(3, 18, 43), "my code.  Solving the stack overflows etc. ");
  EXPECT_EQ(Text(3, 21, 4), "unkn");
  EXPECT_EQ(Fg(3, 16), 8);
  EXPECT_EQ(Fg(3, 20), 10);
  EXPECT_EQ(Fg(3, 15), 7);
  EXPECT_EQ(Fg(3, 17), 7);
  // Every line stays inside the frame: the right side is still there.
  for (int row = 16; row <= 21; ++row) EXPECT_NE(Row(row)[78], ' ') << row;
  EXPECT_EQ(Text(28, 23, 26), "Press <ENTER> To continue.");
  EXPECT_FALSE(ConsoleKeyWaiting());
}

}  // namespace
