// The os2 door's key waits: the sysop's hot keys, the inactivity limit on the
// fixture's clock (across dates too), the pause after a hang-up, the line input's wider
// character range.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "platform/clock.h"
#include "platform/programend.h"
#include "tests/support/door_fixture.h"

namespace {

const std::string kAltMinus{'\0', '\x82'}, kAltEquals{'\0', '\x83'}, kAltC{'\0', '\x2E'};

class Os2Input : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Door.StatusLineOn = false;
  }
  void MoveClock(int seconds) {
    int s = SecondsOfDay(clock) + seconds;
    clock.hour = s / 3600;
    clock.minute = s / 60 % 60;
    clock.second = s % 60;
  }
};

TEST_F(Os2Input, AltMinusAndAltEqualsChangeTheMinutesWithinBounds) {
  struct Case {
    int before;
    std::string key;
    int after;
  } cases[] = {{30, kAltEquals, 31}, {30, kAltMinus, 29}, {9999, kAltEquals, 9999},
               {0, kAltMinus, 0},    {20000, kAltMinus, 19999}};
  GoLocal();
  for (const Case& c : cases) {
    Door.TimeLeftMinutes = static_cast<int16_t>(c.before);
    ConsoleInjectKeys(c.key);
    EXPECT_EQ(DoorReadKey(), 0) << "the wait returns 0";
    EXPECT_EQ(Door.TimeLeftMinutes, c.after) << c.before;
  }
}

TEST_F(Os2Input, AltCChatsAndReturnsZero) {
  GoLocal();
  ConsoleInjectKeys(kAltC + "\x1b" + "k");
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_NE(Row(2).find("You are now in CHAT"), std::string::npos);
  EXPECT_EQ(DoorReadKey(), 'k');
}

TEST_F(Os2Input, OtherExtendedKeysFollowTheirZero) {
  GoLocal();
  ConsoleInjectKeys(std::string{'\0', 'H'});
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_EQ(DoorReadKey(), 'H');  // the arrow's scan code
}

TEST_F(Os2Input, RemoteByteComesBeforeTheLocalKey) {
  GoRemote();
  link->Type("r");
  ConsoleInjectKeys("l");
  EXPECT_EQ(DoorReadKey(), 'r');
  EXPECT_TRUE(Door.RemoteKey);
  EXPECT_EQ(DoorReadKey(), 'l');
  EXPECT_FALSE(Door.RemoteKey);
}

TEST_F(Os2Input, InactivityLimitOnTheClock) {
  struct Case {
    int minutes, idleSeconds;
    bool ends;
  } cases[] = {{0, 100000, false}, {5, 299, false}, {5, 300, true}, {2, 120, true}};
  GoRemote();
  for (const Case& c : cases) {
    clock = LocalTime{1997, 12, 25, 4, 9, 5, 0};
    Door.InactivityMinutes = static_cast<int16_t>(c.minutes);
    ResetIdleTimer();
    MoveClock(c.idleSeconds % 86000);
    bool ended = false;
    try {
      CheckInactivity();
    } catch (const ProgramEnd& end) {
      ended = end.code == 0;
    }
    EXPECT_EQ(ended, c.ends) << c.minutes << " minutes, " << c.idleSeconds << " s idle";
  }
  EXPECT_NE(link->sent.find("No activity in "), std::string::npos);
}

// The idle time is elapsed time on the calendar: a wait begun on the last evening of
// a month (or year) ends on time in the next, a limit longer than a day holds, and a
// clock set back starts the wait again instead of ending it or stretching it.
TEST_F(Os2Input, InactivityLimitAcrossDates) {
  struct Case {
    LocalTime idleStart, now;
    int minutes;
    bool ends;
  } cases[] = {
      {{2027, 1, 31, 0, 23, 59, 40}, {2027, 2, 1, 1, 0, 0, 39}, 1, false},
      {{2027, 1, 31, 0, 23, 59, 40}, {2027, 2, 1, 1, 0, 0, 40}, 1, true},
      {{2027, 1, 31, 0, 23, 59, 40}, {2027, 2, 1, 1, 0, 6, 40}, 1, true},
      {{1997, 12, 31, 3, 23, 58, 0}, {1998, 1, 1, 4, 0, 2, 59}, 5, false},
      {{1997, 12, 31, 3, 23, 58, 0}, {1998, 1, 1, 4, 0, 3, 0}, 5, true},
      {{2027, 1, 31, 0, 12, 0, 0}, {2027, 2, 1, 1, 21, 19, 59}, 2000, false},
      {{2027, 1, 31, 0, 12, 0, 0}, {2027, 2, 1, 1, 21, 20, 0}, 2000, true},
      {{2027, 2, 1, 1, 10, 0, 0}, {2027, 2, 1, 1, 9, 0, 0}, 1, false},  // set back
  };
  GoRemote();
  for (const Case& c : cases) {
    clock = c.idleStart;
    Door.InactivityMinutes = static_cast<int16_t>(c.minutes);
    ResetIdleTimer();
    clock = c.now;
    bool ended = false;
    try {
      CheckInactivity();
    } catch (const ProgramEnd& end) {
      ended = end.code == 0;
    }
    EXPECT_EQ(ended, c.ends) << c.minutes << " minutes, to " << c.now.month << "/" << c.now.day << " "
                             << c.now.hour << ":" << c.now.minute << ":" << c.now.second;
  }
  // After the clock was set back the wait counts from the new time.
  clock = LocalTime{2027, 2, 1, 1, 9, 1, 0};
  EXPECT_THROW(CheckInactivity(), ProgramEnd);
}

// A caller who stops typing at 23:59:40 on 31 January is sent away a minute later by
// the key wait itself (the clock moves on a second at each look; should the wait never
// end, the caller hangs up ten minutes on and the test fails instead of hanging).
TEST_F(Os2Input, IdleKeyWaitEndsAcrossTheMonthEnd) {
  GoRemote();
  Door.InactivityMinutes = 1;
  int64_t start = CalendarSeconds(LocalTime{2027, 1, 31, 0, 23, 59, 40});
  int64_t looks = 0;
  SetClockSource([&] {
    if (++looks > 600) link->carrier = false;
    time_t t = static_cast<time_t>(start + looks);
    tm at{};
    gmtime_r(&t, &at);
    return LocalTime{at.tm_year + 1900, at.tm_mon + 1, at.tm_mday, at.tm_wday, at.tm_hour, at.tm_min, at.tm_sec};
  });
  try {
    DoorReadKey();
    FAIL() << "the wait returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_FALSE(Door.HungUp) << "the caller was not sent away for inactivity";
  EXPECT_NE(link->sent.find("No activity in "), std::string::npos);
  // At 00:00:40 and a few looks: not a minute after midnight, as a count by the day
  // of the month that started again at the month's end would have it.
  EXPECT_GE(looks, 60);
  EXPECT_LT(looks, 75);
}

// Whichever wait finds the caller gone, "User Hung up!" is shown once and followed by
// the half-second pause before the door ends.
TEST_F(Os2Input, HangUpFoundByAWaitPausesHalfASecond) {
  void (*waits[])() = {[] { DoorReadKey(); }, [] { DoorKeyWaiting(); }};
  for (auto wait : waits) {
    GoRemote();
    Door.HungUp = false;
    link->carrier = false;
    ConsoleResetForTest();
    int64_t before = MonotonicMs();
    EXPECT_THROW(wait(), ProgramEnd);
    EXPECT_GE(MonotonicMs() - before, 500);
    EXPECT_TRUE(Door.HungUp);
    int shown = 0;
    for (int row = 1; row <= 25; ++row) shown += Row(row).find("User Hung up!  Returning to BBS!") != std::string::npos;
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(Os2Input, ReadLineTakesHighCharactersAndDel) {
  GoRemote();
  link->Type(std::string("ab\x82\x7F\x82\x01z\r"));
  std::string text = DoorReadLine(10, 11, 1);
  EXPECT_EQ(text, "ab\x82z");
}

TEST_F(Os2Input, HangUpDuringAKeyWaitEndsTheDoor) {
  GoRemote();
  link->carrier = false;
  try {
    DoorReadKey();
    FAIL() << "the wait returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_TRUE(Door.HungUp);
}

}  // namespace
