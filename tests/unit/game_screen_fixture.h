#pragma once
// The game's screens and widgets on a fresh door. The status line is off (these tests
// are not about it). Keys come either from a caller on a link that hangs up once every
// typed byte has been read, or from the sysop's keyboard with a clock that runs past
// the inactivity limit once the typed keys are used up; either way a screen that
// waits for one key more than a test typed ends the run with ProgramEnd instead of
// waiting for ever.

#include <string>
#include <string_view>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/input.h"
#include "platform/clock.h"
#include "tests/support/door_fixture.h"
#include "tests/support/game_files.h"

class GameScreenTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Door.StatusLineOn = false;
    SetClockSource([this] {
      if (Door.LocalOnly && !ConsoleKeyWaiting()) ++idleMinutes_;
      return Later(clock, idleMinutes_);
    });
    ResetIdleTimer();  // as the door start-up does
  }

  // A caller with an ANSI terminal types these bytes.
  void CallerTypes(std::string_view keys, bool ansi = true) {
    link = UseDrainingLink();
    GoRemote(ansi);
    link->Type(keys);
  }

  // The sysop types these keys locally (0 and a scan code for an extended key).
  void SysopTypes(std::string_view keys) {
    GoLocal();
    ConsoleInjectKeys(keys);
  }

  // `length` characters of a screen row from column `col` on.
  std::string Text(int col, int row, size_t length) { return Row(row).substr(col - 1, length); }
  int Fg(int col, int row) { return ConsoleScreen().At(col, row).attr & 0x0F; }
  int Bg(int col, int row) { return ConsoleScreen().At(col, row).attr >> 4; }
  int CursorCol() { return ConsoleScreen().ScreenCursorX(); }
  int CursorRow() { return ConsoleScreen().ScreenCursorY(); }

 private:
  // The clock moved on by whole minutes.
  static LocalTime Later(const LocalTime& start, int minutes) {
    int seconds = (SecondsOfDay(start) + 60 * minutes) % 86400;
    LocalTime t = start;
    t.hour = seconds / 3600;
    t.minute = seconds / 60 % 60;
    t.second = seconds % 60;
    return t;
  }

  int idleMinutes_ = 0;
};
