// The local ANSI interpreter: texts with escape sequences on the sysop's screen.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string E = "\x1b";

class DoorAnsiLocal : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ConsoleSetWindow(1, 1, 80, 24);  // the door's text window
  }
  int Fg() { return ConsoleAttr() & 0x0F; }
  int Bg() { return ConsoleAttr() >> 4; }
  int X() { return ConsoleCursorX(); }
  int Y() { return ConsoleCursorY(); }
  void Fill() {
    for (int row = 1; row <= 24; ++row) ScreenWriteAt(1, row, std::string(80, '#'), 7, 0);
  }
};

struct ColourCase {
  std::string params;
  int fg, bg;
};

class DoorAnsiLocalColours : public DoorAnsiLocal, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(DoorAnsiLocalColours, FromWhiteOnBlack) {
  const ColourCase& c = GetParam();
  LocalAnsiWrite(E + "[" + c.params + "mX");
  EXPECT_EQ(Fg(), c.fg) << c.params;
  EXPECT_EQ(Bg(), c.bg) << c.params;
  EXPECT_EQ(ConsoleScreen().At(1, 1).attr, c.fg + 16 * c.bg);
  EXPECT_EQ(Row(1).substr(0, 2), "X ");
  EXPECT_EQ(Door.CurrentFg, 7);  // the door's own colours are not touched
}

INSTANTIATE_TEST_SUITE_P(
    Sgr, DoorAnsiLocalColours,
    ::testing::Values(ColourCase{"1;31", 12, 0}, ColourCase{"31;1", 12, 0}, ColourCase{"", 7, 0},
                      ColourCase{"0", 7, 0}, ColourCase{"31", 4, 0},  // a colour replaces the starting white
                      ColourCase{"0;34", 1, 0}, ColourCase{"0;33", 6, 0}, ColourCase{"0;36;41", 3, 4},
                      ColourCase{"0;1;2", 15, 0},  // bold off keeps the bright bit already set
                      ColourCase{"0;1;2;32", 2, 0}, ColourCase{"0;4", 1, 0}, ColourCase{"0;7", 0, 7},
                      ColourCase{"0;32;7", 2, 7}, ColourCase{"38;48;5", 15, 0}, ColourCase{"0;44", 7, 1},
                      ColourCase{"1;;32", 2, 0},            // an empty parameter is 0
                      ColourCase{"0;1;33;44;35", 14, 1},    // a fifth parameter is ignored
                      ColourCase{"0;47;30", 0, 7}));

TEST_F(DoorAnsiLocal, SequenceSplitAcrossWrites) {
  LocalAnsiWrite("a" + E);
  LocalAnsiWrite("[1;3");
  LocalAnsiWrite("1mb");
  EXPECT_EQ(Row(1).substr(0, 3), "ab ");
  EXPECT_EQ(ConsoleScreen().At(2, 1).attr & 0x0F, 12);
  EXPECT_EQ(ConsoleScreen().At(1, 1).attr & 0x0F, 7);
}

TEST_F(DoorAnsiLocal, CursorPositionTable) {
  struct Case {
    std::string seq;
    int x, y;  // from (20, 10)
  } cases[] = {
      {"10;5H", 5, 10}, {"3;7f", 7, 3}, {"H", 1, 1},     {"5H", 1, 5},      {"0;0H", 1, 1},
      {"-3;-3H", 1, 1}, {"5;81H", 20, 10}, {"26;1H", 20, 10}, {"25;1H", 20, 10},  // row 25 is outside the window
      {"24;80H", 80, 24}, {"2A", 20, 8},  {"A", 20, 9},     {"0A", 20, 9},     {"3B", 20, 13},
      {"4C", 24, 10},   {"4D", 16, 10},  {"19D", 1, 10},    {"20D", 20, 10},   {"10A", 20, 10},
      {"15B", 20, 10},  {"61C", 20, 10}, {"2000000000A", 20, 10},
  };
  for (const auto& c : cases) {
    ConsoleGotoXY(20, 10);
    LocalAnsiWrite(E + "[" + c.seq);
    EXPECT_EQ(X(), c.x) << c.seq;
    EXPECT_EQ(Y(), c.y) << c.seq;
  }
}

TEST_F(DoorAnsiLocal, ShortEscapes) {
  struct Case {
    char c;
    int x, y;
  } cases[] = {{'A', 20, 9}, {'B', 20, 11}, {'C', 21, 10}, {'H', 1, 1}, {'D', 20, 10}, {'Z', 20, 10}};
  for (const auto& c : cases) {
    ConsoleGotoXY(20, 10);
    LocalAnsiWrite(E + c.c + "q");
    EXPECT_EQ(ConsoleScreen().At(c.x, c.y).ch, 'q') << c.c;
  }
  ConsoleGotoXY(1, 1);
  LocalAnsiWrite(E + "A");  // off the window: no move
  EXPECT_EQ(Y(), 1);
}

TEST_F(DoorAnsiLocal, SaveAndRestore) {
  ConsoleGotoXY(7, 4);
  LocalAnsiWrite(E + "[1;32m" + E + "7");
  LocalAnsiWrite(E + "[0;31;44m" + E + "[12;40H");
  LocalAnsiWrite(E + "8");
  EXPECT_EQ(X(), 7);
  EXPECT_EQ(Y(), 4);
  EXPECT_EQ(ConsoleAttr(), 10);  // the saved colours come back too

  ConsoleGotoXY(30, 15);
  LocalAnsiWrite(E + "[s" + E + "[0;35m" + E + "[1;1H" + E + "[u");
  EXPECT_EQ(X(), 30);
  EXPECT_EQ(Y(), 15);
  EXPECT_EQ(Fg(), 5);  // "[u" leaves the colours alone
}

TEST_F(DoorAnsiLocal, ClearsAndErases) {
  Fill();
  ConsoleGotoXY(10, 5);
  LocalAnsiWrite(E + "[K");
  EXPECT_EQ(Row(5), std::string(9, '#') + std::string(71, ' '));
  EXPECT_EQ(X(), 10);

  Fill();
  LocalAnsiWrite(E + "[2J");
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(24), std::string(80, ' '));
  EXPECT_EQ(X(), 1);
  EXPECT_EQ(Y(), 1);

  Fill();
  LocalAnsiWrite("\f");
  EXPECT_EQ(Row(12), std::string(80, ' '));

  Fill();
  ConsoleGotoXY(5, 5);
  LocalAnsiWrite(E + "[3J" + E + "[5J");  // other values: nothing
  EXPECT_EQ(Row(5), std::string(80, '#'));
}

TEST_F(DoorAnsiLocal, EraseBelowAndAboveKeepTheCursorAndTheStatusRow) {
  for (std::string seq : {"J", "0J"}) {
    Fill();
    ScreenWriteAt(1, 25, "status", 14, 5);
    ConsoleGotoXY(10, 5);
    LocalAnsiWrite(E + "[" + seq);
    EXPECT_EQ(Row(4), std::string(80, '#')) << seq;
    EXPECT_EQ(Row(5), std::string(9, '#') + std::string(71, ' ')) << seq;
    EXPECT_EQ(Row(24), std::string(80, ' ')) << seq;
    EXPECT_EQ(Row(25).substr(0, 6), "status") << seq;
    EXPECT_EQ(X(), 10);
    EXPECT_EQ(Y(), 5);
  }
  Fill();
  ConsoleGotoXY(10, 5);
  LocalAnsiWrite(E + "[1J");
  EXPECT_EQ(Row(4), std::string(80, ' '));
  EXPECT_EQ(Row(5), std::string(10, ' ') + std::string(70, '#'));
  EXPECT_EQ(Row(6), std::string(80, '#'));
  EXPECT_EQ(X(), 10);
  EXPECT_EQ(Y(), 5);
}

TEST_F(DoorAnsiLocal, ScrollRegionThenEraseGivesBackTheTextWindow) {
  LocalAnsiWrite(E + "[5;10r");
  EXPECT_EQ(ConsoleScreen().GetWindow().y1, 5);
  EXPECT_EQ(ConsoleScreen().GetWindow().y2, 10);
  LocalAnsiWrite(E + "[2;3H");
  EXPECT_EQ(ConsoleScreen().ScreenCursorY(), 6);
  LocalAnsiWrite(E + "[J");
  EXPECT_EQ(ConsoleScreen().GetWindow().y1, 1);
  EXPECT_EQ(ConsoleScreen().GetWindow().y2, 24);
  EXPECT_EQ(ConsoleScreen().ScreenCursorX(), 3);
  EXPECT_EQ(ConsoleScreen().ScreenCursorY(), 6);

  LocalAnsiWrite(E + "[3;30r");  // never over the status row
  EXPECT_EQ(ConsoleScreen().GetWindow().y2, 24);
  LocalAnsiWrite(E + "[r");
  EXPECT_EQ(ConsoleScreen().GetWindow().y1, 1);
  LocalAnsiWrite(E + "[9;4r");  // top below bottom: ignored
  EXPECT_EQ(ConsoleScreen().GetWindow().y1, 1);
}

TEST_F(DoorAnsiLocal, TabsGoToTheNextMultipleOfEight) {
  struct Case {
    int from, to;
  } cases[] = {{3, 8}, {1, 8}, {8, 16}, {9, 16}, {15, 16}, {79, 80}};
  for (const auto& c : cases) {
    ConsoleGotoXY(c.from, 2);
    LocalAnsiWrite("\t");
    EXPECT_EQ(X(), c.to) << c.from;
    EXPECT_EQ(Y(), 2) << c.from;
  }
  ConsoleGotoXY(80, 2);  // the blank wraps, then on to column 8 of the next row
  LocalAnsiWrite("\t");
  EXPECT_EQ(X(), 8);
  EXPECT_EQ(Y(), 3);
}

TEST_F(DoorAnsiLocal, NarrowWindowTabStillEnds) {
  ConsoleSetWindow(1, 1, 5, 24);
  LocalAnsiWrite("\t");
  EXPECT_EQ(Y(), 2);  // eight blanks at most
  EXPECT_EQ(X(), 4);
}

TEST_F(DoorAnsiLocal, CursorReportGoesToTheCallerOnly) {
  GoRemote();
  ConsoleGotoXY(5, 10);
  LocalAnsiWrite(E + "[6n");
  EXPECT_EQ(link->TakeSent(), E + "[10;5R");
  EXPECT_EQ(Row(10), std::string(80, ' '));

  GoLocal();
  LocalAnsiWrite(E + "[6n");
  EXPECT_EQ(link->sends, 1);
}

TEST_F(DoorAnsiLocal, ControlCharactersOutsideSequences) {
  LocalAnsiWrite("ab\bc\r\nd\a");
  EXPECT_EQ(Row(1).substr(0, 3), "ac ");
  EXPECT_EQ(Row(2).substr(0, 2), "d ");
  EXPECT_EQ(ConsoleScreen().TakeBeeps(), 1);
}

TEST_F(DoorAnsiLocal, UnknownParameterBytesCollectUntilAFinalLetter) {
  LocalAnsiWrite(E + "[?25x1;31m" + "T");
  EXPECT_EQ(Row(1).substr(0, 2), "T ");  // nothing of the sequence was shown
  EXPECT_FALSE(LocalAnsi.InEscape);
  EXPECT_FALSE(LocalAnsi.InCsi);
}

TEST_F(DoorAnsiLocal, OverlongSequenceIsCutAndStillEnds) {
  LocalAnsiWrite(E + "[" + std::string(400, '1') + "mZ");
  EXPECT_EQ(Row(1).substr(0, 2), "Z ");
  EXPECT_TRUE(LocalAnsi.Sequence.empty());
}

TEST_F(DoorAnsiLocal, ResetGoesBackToWhiteOnBlack) {
  LocalAnsiWrite(E + "[0;31;44m" + E + "[12");
  LocalAnsiReset();
  EXPECT_EQ(ConsoleAttr(), 0x0F);
  EXPECT_FALSE(LocalAnsi.InEscape);
  LocalAnsiWrite("H");
  EXPECT_EQ(Row(1).substr(0, 2), "H ");
}

}  // namespace
