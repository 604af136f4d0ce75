// The os2 door's key waits: the sysop's hot keys, the inactivity limit on the
// fixture's clock, the line input's wider character range.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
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
