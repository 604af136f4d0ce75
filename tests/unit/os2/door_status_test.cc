// The os2 door's status line and its thread: the minutes field, the time used across
// dates, the line it draws, its wake on a change of the minutes and at the turn of a
// minute, its end at StatusStop.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/os2/doorlock.h"
#include "door/os2/statusthread.h"
#include "door/status.h"
#include "tests/support/door_fixture.h"

namespace {

class Os2Status : public DoorTest {
 protected:
  void TearDown() override {
    StatusShutdown();
    DoorTest::TearDown();
  }
  // Starts the thread; the test's own thread does not hold the door lock while it
  // looks, it takes it for each look.
  void Start() {
    StatusStart();
    doorlock::ReleaseOnMainThread();
  }
  // Waits (the status thread draws on its own) until row 25 shows `text` at `col`.
  bool StatusShows(int col, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard lock(doorlock::Mutex());
        if (ConsoleScreen().RowText(25).substr(col - 1, text.size()) == text) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST(Os2MinutesField, AlwaysEightCharacters) {
  struct Case {
    int minutes;
    const char* field;
  } cases[] = {{0, "0  mins "}, {7, "7  mins "}, {10, "10 mins "}, {99, "99 mins "},
               {100, "100mins "}, {999, "999mins "}, {1000, "1000mins"}, {9999, "9999mins"},
               {10000, ""}, {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(MinutesField(c.minutes), c.field) << c.minutes;
}

TEST_F(Os2Status, TimeLeftCountsWholeMinutesAcrossMidnight) {
  GoRemote();
  Door.TimeLeftMinutes = 30;
  Door.StartClock = CalendarSeconds(LocalTime{1997, 12, 25, 4, 23, 59, 30});
  clock = LocalTime{1997, 12, 26, 5, 0, 1, 29};
  EXPECT_EQ(SecondsUsed(), 119);
  EXPECT_EQ(TimeLeft(), 29);
  GoLocal();
  EXPECT_EQ(TimeLeft(), 500);
}

// The time limit counts elapsed time on the calendar: across the end of a month or
// a year, a leap day, more than a day; a clock set back uses up no time.
TEST_F(Os2Status, TimeUsedRunsOnAcrossDatesAndDays) {
  struct Case {
    LocalTime start, now;
    int64_t used;
  } cases[] = {
      {{2027, 1, 31, 0, 23, 59, 40}, {2027, 2, 1, 1, 0, 0, 39}, 59},
      {{2027, 1, 31, 0, 23, 59, 40}, {2027, 2, 1, 1, 0, 0, 40}, 60},
      {{1997, 12, 31, 3, 23, 59, 30}, {1998, 1, 1, 4, 0, 1, 29}, 119},
      {{1997, 2, 28, 5, 23, 0, 0}, {1997, 3, 1, 6, 1, 0, 0}, 7200},
      {{2000, 2, 28, 1, 23, 0, 0}, {2000, 3, 1, 3, 1, 0, 0}, 93600},  // 29 February
      {{2027, 1, 30, 6, 10, 0, 0}, {2027, 2, 1, 1, 10, 1, 0}, 172860},
      {{2027, 3, 1, 1, 10, 0, 0}, {2027, 3, 1, 1, 9, 0, 0}, 0},
  };
  GoRemote();
  Door.TimeLeftMinutes = 9999;
  for (const Case& c : cases) {
    Door.StartClock = CalendarSeconds(c.start);
    clock = c.now;
    EXPECT_EQ(SecondsUsed(), c.used) << c.now.month << "/" << c.now.day << " " << c.now.hour;
    EXPECT_EQ(TimeLeft(), 9999 - c.used / 60);
  }
}

// The thread wakes for the turn of the minute itself: started late in a second, 59 s
// into the caller's time, it draws the new minute as the system clock turns to it.
TEST_F(Os2Status, NewMinuteIsDrawnAsItTurns) {
  SetClockSource({});
  GoRemote();
  Door.TimeLeftMinutes = 30;
  timespec now{};
  for (;;) {
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_nsec >= 600'000'000 && now.tv_nsec < 800'000'000) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Door.StartClock = now.tv_sec - 59;
  const int64_t turnMs = (static_cast<int64_t>(now.tv_sec) + 1) * 1000;
  Start();
  ASSERT_TRUE(StatusShows(73, "30 mins "));
  int64_t seenMs = 0;
  for (int i = 0; i < 3000 && seenMs == 0; ++i) {
    {
      std::lock_guard lock(doorlock::Mutex());
      timespec at{};
      clock_gettime(CLOCK_REALTIME, &at);
      if (ConsoleScreen().RowText(25).substr(72, 8) == "29 mins ") seenMs = at.tv_sec * 1000LL + at.tv_nsec / 1'000'000;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(seenMs, 0) << "the minute never turned";
  EXPECT_GE(seenMs, turnMs) << "drawn before its turn";
  EXPECT_LE(seenMs - turnMs, 100) << "drawn late";
}

TEST_F(Os2Status, ThreadDrawsTheLineAndFollowsTheMinutes) {
  GoRemote();
  Door.NodeNumber = 3;
  Door.UserName = "Ann Other";
  Door.TimeLeftMinutes = 45;
  Door.StartClock = ClockSeconds();  // 9:05 on the fixture's clock
  Start();
  EXPECT_TRUE(StatusShows(1, " Node #3"));
  EXPECT_TRUE(StatusShows(12, "Ann Other"));
  EXPECT_TRUE(StatusShows(62, "Time Left: 45 mins "));
  {
    std::lock_guard lock(doorlock::Mutex());
    Door.TimeLeftMinutes = 1234;
  }
  StatusWake();
  EXPECT_TRUE(StatusShows(73, "1234mins"));
}

TEST_F(Os2Status, LocalModeShowsNoTime) {
  GoLocal();
  Door.UserName = "Tam";
  Start();
  EXPECT_TRUE(StatusShows(64, "[ local mode ]"));
  std::lock_guard lock(doorlock::Mutex());
  EXPECT_EQ(ConsoleScreen().RowText(25).find("Time Left:"), std::string::npos);
}

TEST_F(Os2Status, ShutdownEndsTheThread) {
  GoLocal();
  Start();
  StatusShutdown();
  EXPECT_FALSE(StatusRunning());
  EXPECT_TRUE(Door.StatusStop);
}

}  // namespace
