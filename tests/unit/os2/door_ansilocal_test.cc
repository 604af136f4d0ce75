// The os2 door's local ANSI interpreter: tab stops, designations, index, erase above
// and below, the scrolling region, the unanswered cursor report.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "door/ansilocal.h"
#include "door/doorstate.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string E = "\x1b";

class Os2Ansi : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ConsoleSetWindow(1, 1, 80, 24);
  }
  int Col() { return ConsoleScreen().ScreenCursorX(); }
  int Line() { return ConsoleScreen().ScreenCursorY(); }
  void Fill() {
    for (int r = 1; r <= 24; ++r) ScreenWriteAt(1, r, std::string(80, 'x'), 7, 0);
  }
};

TEST_F(Os2Ansi, TabMovesToTheNextStopWithoutWriting) {
  struct Case {
    int from, to;
  } cases[] = {{1, 9}, {8, 9}, {9, 17}, {73, 80}, {74, 80}, {80, 80}};
  for (const Case& c : cases) {
    ScreenWriteAt(1, 3, std::string(80, 'x'), 7, 0);
    ConsoleGotoXY(c.from, 3);
    LocalAnsiWrite("\t");
    EXPECT_EQ(Col(), c.to) << c.from;
    EXPECT_EQ(Row(3), std::string(80, 'x')) << "no blanks";
  }
}

TEST_F(Os2Ansi, CursorMovesAreClampedToTheWindow) {
  LocalAnsiWrite(E + "[5;5H" + E + "[99A");
  EXPECT_EQ(Line(), 1);
  LocalAnsiWrite(E + "[99B" + E + "[99C");
  EXPECT_EQ(Line(), 24);
  EXPECT_EQ(Col(), 80);
  LocalAnsiWrite(E + "[25;1H");
  EXPECT_EQ(Line(), 24);
  LocalAnsiWrite(E + "[H");
  EXPECT_EQ(Col(), 1);
  EXPECT_EQ(Line(), 1);
}

TEST_F(Os2Ansi, CursorReportSendsNothing) {
  GoRemote();
  LocalAnsiWrite(E + "[6n");
  EXPECT_TRUE(link->sent.empty());
}

TEST_F(Os2Ansi, EraseBelowAndAboveKeepTheCursor) {
  Fill();
  ConsoleGotoXY(7, 10);
  LocalAnsiWrite(E + "[0J");
  EXPECT_EQ(Row(9), std::string(80, 'x'));
  EXPECT_EQ(Row(10), std::string(80, ' '));
  EXPECT_EQ(Row(24), std::string(80, ' '));
  EXPECT_EQ(Col(), 7);
  EXPECT_EQ(Line(), 10);
  Fill();
  LocalAnsiWrite(E + "[1J");
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(10), std::string(80, ' '));
  EXPECT_EQ(Row(11), std::string(80, 'x'));
  EXPECT_EQ(ConsoleScreen().GetWindow().y2, 24);
}

TEST_F(Os2Ansi, ScrollingRegionLimitsTheWindow) {
  LocalAnsiWrite(E + "[5;20r");
  EXPECT_EQ(ConsoleScreen().GetWindow().y1, 5);
  EXPECT_EQ(ConsoleScreen().GetWindow().y2, 20);
  LocalAnsiWrite(E + "[3;99r");
  EXPECT_EQ(ConsoleScreen().GetWindow().y2, 24);
  LocalAnsiWrite(E + "[0;10r");  // a zero leaves it as it is
  EXPECT_EQ(ConsoleScreen().GetWindow().y1, 3);
}

TEST_F(Os2Ansi, DesignationsAndIgnoredBytesShowNothing) {
  LocalAnsiWrite(E + "(B" + E + ")0a\x07\x0F" + std::string(1, '\0') + "b" + "c");
  EXPECT_EQ(Row(1).substr(0, 3), "abc");
}

TEST_F(Os2Ansi, IndexAndReverseIndexScroll) {
  ScreenWriteAt(1, 1, "top", 7, 0);
  LocalAnsiWrite(E + "M");
  EXPECT_EQ(Row(2).substr(0, 3), "top");
  EXPECT_EQ(Line(), 1);
  LocalAnsiWrite(E + "D");
  EXPECT_EQ(Row(1).substr(0, 3), "top");
}

TEST_F(Os2Ansi, ColoursFollowIntoTheDoorsCurrentColours) {
  LocalAnsiWrite(E + "[1;31;44m");
  EXPECT_EQ(Door.CurrentFg, 12);
  EXPECT_EQ(Door.CurrentBg, 1);
}

TEST_F(Os2Ansi, DroppedSequenceEndsWithoutEffect) {
  LocalAnsiWrite(E + "[5 x");
  EXPECT_EQ(Row(1).substr(0, 1), "x");
  EXPECT_FALSE(LocalAnsi.InCsi);
}

}  // namespace
