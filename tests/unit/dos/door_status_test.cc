// The sysop's status line on row 25 and the caller's time limit.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/status.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string Dot = "\xfa";

LocalTime At(int hour, int minute, int second) { return LocalTime{1997, 12, 25, 4, hour, minute, second}; }

class DoorStatus : public DoorTest {
 protected:
  // A caller with `minutes` left who started at `start`.
  void Caller(int minutes, LocalTime start) {
    Door.TimeLeftMinutes = static_cast<int16_t>(minutes);
    Door.StartHour = static_cast<uint16_t>(start.hour);
    Door.StartMinute = static_cast<uint16_t>(start.minute);
    Door.StartSecond = static_cast<uint16_t>(start.second);
    clock = start;
  }
  std::string Minutes() { return Row(25).substr(72, 7); }
  int Fg(int col) { return ConsoleScreen().At(col, 25).attr & 0x0F; }
  int Bg(int col) { return ConsoleScreen().At(col, 25).attr >> 4; }

  // DrawStatusLine, which must end the program: the exit code, or -1.
  int DrawEndCode() {
    try {
      DrawStatusLine();
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return -1;
  }
};

TEST_F(DoorStatus, LayoutAndColours) {
  Door.NodeNumber = 3;
  Door.UserName = "Joe Caller";
  Caller(45, At(10, 0, 0));
  ConsoleSetWindow(1, 1, 80, 24);
  ConsoleGotoXY(7, 9);
  ConsoleSetFg(2);
  DrawStatusLine();

  std::string expected = " Node #3 " + Dot + " Joe Caller" + std::string(21, ' ') + " " + Dot + " ALT-C to Chat " +
                         Dot + " Time Left: 45 mins ";
  EXPECT_EQ(Row(25), expected);
  for (int col = 1; col <= 80; ++col) {
    bool dot = col == 10 || (col >= 43 && col <= 45) || (col >= 59 && col <= 61);
    EXPECT_EQ(Fg(col), dot ? 3 : 14) << "column " << col;
    EXPECT_EQ(Bg(col), 5) << "column " << col;
  }
  // Nothing else moved: cursor, window and colours are the game's.
  EXPECT_EQ(ConsoleCursorX(), 7);
  EXPECT_EQ(ConsoleCursorY(), 9);
  EXPECT_EQ(ConsoleAttr(), 2);
  EXPECT_EQ(ConsoleScreen().GetWindow().y2, 24);
  EXPECT_EQ(Row(9), std::string(80, ' '));
}

TEST_F(DoorStatus, LongNameIsCoveredFromColumnFortyThree) {
  Door.UserName = std::string(60, 'N');
  Caller(10, At(10, 0, 0));
  DrawStatusLine();
  EXPECT_EQ(Row(25).substr(11, 31), std::string(31, 'N'));
  EXPECT_EQ(Row(25).substr(42, 16), " " + Dot + " ALT-C to Chat");
}

TEST_F(DoorStatus, MinutesFieldIsAlwaysSevenCharacters) {
  struct Case {
    int left;
    std::string shown;
  } cases[] = {{100, "100mins"}, {99, "99 mins"}, {45, "45 mins"}, {10, "10 mins"},
               {9, "9  mins"},   {5, "5  mins"}, {999, "999mins"}, {1, "1  mins"}};
  for (const auto& c : cases) {
    Caller(c.left, At(12, 0, 0));
    DrawStatusLine();
    EXPECT_EQ(Minutes(), c.shown) << c.left;
  }
}

TEST_F(DoorStatus, MinutesOutsideTheFieldLeaveTheOldText) {
  Door.TimeLimitOn = false;
  Caller(45, At(12, 0, 0));
  DrawStatusLine();
  for (int left : {1000, -1, 5000}) {
    Caller(left, At(12, 0, 0));
    DrawStatusLine();
    EXPECT_EQ(Minutes(), "45 mins") << left;
  }
}

TEST_F(DoorStatus, FixedPartsAreDrawnOncePerRun) {
  Door.UserName = "First";
  Caller(30, At(12, 0, 0));
  DrawStatusLine();
  Door.UserName = "Second";
  DrawStatusLine();
  EXPECT_EQ(Row(25).substr(11, 6), "First ");
  Door.StatusRedraw = true;
  DrawStatusLine();
  EXPECT_EQ(Row(25).substr(11, 6), "Second");
}

TEST_F(DoorStatus, TimeRunsAcrossMidnight) {
  GoRemote();
  Caller(120, At(23, 50, 0));
  clock = At(0, 0, 0);
  DrawStatusLine();
  EXPECT_EQ(Minutes(), "110mins");
  clock = At(1, 49, 59);  // 119 whole minutes
  DrawStatusLine();
  EXPECT_EQ(Minutes(), "1  mins");
  EXPECT_EQ(link->sent, "");
  clock = At(1, 50, 0);
  EXPECT_EQ(DrawEndCode(), 0);
  EXPECT_EQ(link->sent, "You ran out of time!\r\n\r\n");
  EXPECT_NE(ConsoleScreen().RowText(ConsoleCursorY() - 2).find("You ran out of time!"), std::string::npos);
}

TEST_F(DoorStatus, TimeOutTextReplacesTheMessage) {
  GoRemote();
  Door.TimeOutText = "|12Bye";
  Caller(0, At(8, 0, 0));
  EXPECT_EQ(DrawEndCode(), 0);
  EXPECT_EQ(link->sent, "\x1b[1;31mBye\r\n\r\n");
}

TEST_F(DoorStatus, LimitOffOrAboveMinimumKeepsTheDoorRunning) {
  Caller(0, At(8, 0, 0));
  Door.TimeLimitOn = false;
  EXPECT_EQ(DrawEndCode(), -1);
  Door.TimeLimitOn = true;
  Door.MinMinutes = 0;
  EXPECT_EQ(DrawEndCode(), -1);  // 0 left is not below a minimum of 0
  Door.MinMinutes = 1;
  EXPECT_EQ(DrawEndCode(), 0);
}

TEST(DoorStatusTimeDiff, AcrossOneMidnightAndBackwards) {
  struct Case {
    int lh, lm, ls, eh, em, es;
    int hours, minutes, seconds;
  } cases[] = {
      {10, 30, 15, 10, 0, 0, 0, 30, 15},  {12, 0, 0, 10, 59, 59, 1, 0, 1},
      {0, 0, 0, 23, 50, 0, 0, 10, 0},     {1, 50, 0, 23, 50, 0, 2, 0, 0},
      {9, 0, 0, 9, 0, 0, 0, 0, 0},        {23, 59, 59, 0, 0, 0, 23, 59, 59},
      {10, 10, 0, 10, 30, 0, 0, 0, 0},    // later minute earlier in the same hour
      {10, 29, 1, 10, 30, 0, 0, 0, -59},
  };
  for (const auto& c : cases) {
    TimeSpan d = TimeDiff(c.lh, c.lm, c.ls, c.eh, c.em, c.es);
    EXPECT_EQ(d.hours, c.hours) << c.lh << ":" << c.lm << ":" << c.ls << " - " << c.eh << ":" << c.em;
    EXPECT_EQ(d.minutes, c.minutes) << c.lh << ":" << c.lm << ":" << c.ls << " - " << c.eh << ":" << c.em;
    EXPECT_EQ(d.seconds, c.seconds) << c.lh << ":" << c.lm << ":" << c.ls << " - " << c.eh << ":" << c.em;
  }
}

TEST_F(DoorStatus, MinutesUsedCountsWholeMinutesOnly) {
  Caller(60, At(10, 0, 30));
  clock = At(10, 1, 29);
  EXPECT_EQ(MinutesUsed(), 0);
  EXPECT_EQ(TimeLeft(), 60);
  clock = At(10, 1, 30);
  EXPECT_EQ(MinutesUsed(), 1);
  clock = At(12, 0, 30);
  EXPECT_EQ(MinutesUsed(), 120);
  EXPECT_EQ(TimeLeft(), -60);
}

}  // namespace
