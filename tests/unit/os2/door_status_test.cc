// The os2 door's status line and its thread: the minutes field, the line it draws,
// its wake on a change of the minutes, its end at StatusStop.
#include <gtest/gtest.h>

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
  Door.StartHour = 23;
  Door.StartMinute = 59;
  Door.StartSecond = 30;
  clock = LocalTime{1997, 12, 26, 5, 0, 1, 29};
  EXPECT_EQ(SecondsUsed(), 119);
  EXPECT_EQ(TimeLeft(), 29);
  GoLocal();
  EXPECT_EQ(TimeLeft(), 500);
}

TEST_F(Os2Status, ThreadDrawsTheLineAndFollowsTheMinutes) {
  GoRemote();
  Door.NodeNumber = 3;
  Door.UserName = "Ann Other";
  Door.TimeLeftMinutes = 45;
  Door.StartHour = 9;
  Door.StartMinute = 5;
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
