// The status line: row 25 of the local console, below the caller's 24-row window,
// written cell by cell so that neither the cursor, the window nor the colours move.
// Nothing of it goes to the caller. Its refresh also enforces the caller's time.
//
//  col 1       10  12                             43 46            59 62        73
//  " Node #1"  .   UserName                       .  ALT-C to Chat  .  Time Left: 117 mins
#include "door/status.h"

#include <string>

#include "console/console.h"
#include "door/doorstate.h"
#include "door/output.h"
#include "door/serial.h"
#include "door/text.h"
#include "platform/clock.h"
#include "platform/programend.h"

namespace {

void WriteStatus(int col, std::string_view text) {
  ScreenWriteAt(col, kStatusLineRow, text, Door.StatusFg, Door.StatusBg);
}

// Always seven characters, so a shorter number leaves nothing stale behind.
void DrawMinutes(int16_t minutes) {
  if (minutes < 0 || minutes > 999) return;
  const char* unit = minutes <= 9 ? "  mins" : minutes <= 99 ? " mins" : "mins";
  WriteStatus(73, IntToText(minutes) + unit);
}

void EndOutOfTime() {
  RestoreCursor();
  if (Door.TimeOutText.empty()) {
    DoorWriteLn("You ran out of time!");
  } else {
    DoorWritePipeLn(Door.TimeOutText);
  }
  DoorNewLine();
  EndProgram(0);
}

}  // namespace

TimeSpan TimeDiff(int laterHour, int laterMinute, int laterSecond, int earlierHour, int earlierMinute,
                  int earlierSecond) {
  if (laterHour < earlierHour) laterHour += 24;  // midnight has passed
  int32_t d = (laterHour * 3600 + laterMinute * 60 + laterSecond) -
              (earlierHour * 3600 + earlierMinute * 60 + earlierSecond);
  TimeSpan span;
  span.hours = d >= 3600 ? d / 3600 : 0;
  d -= (d / 3600) * 3600;
  span.minutes = d >= 60 ? d / 60 : 0;
  d -= (d / 60) * 60;
  span.seconds = d;
  return span;
}

int16_t MinutesUsed() {
  LocalTime now = Now();
  TimeSpan used = TimeDiff(now.hour, now.minute, now.second, Door.StartHour, Door.StartMinute, Door.StartSecond);
  return static_cast<int16_t>(used.hours * 60 + used.minutes);
}

int16_t TimeLeft() { return static_cast<int16_t>(Door.TimeLeftMinutes - MinutesUsed()); }

void DrawStatusLine() {
  if (Door.StatusRedraw) {
    DrawStatusFixedParts(true);
    Door.StatusRedraw = false;
  }
  int16_t left = TimeLeft();
  DrawMinutes(left);
  if (left < Door.MinMinutes && Door.TimeLimitOn) EndOutOfTime();
}

int64_t MsUntilMinuteTurns() {
  LocalTime now = Now();
  TimeSpan used = TimeDiff(now.hour, now.minute, now.second, Door.StartHour, Door.StartMinute, Door.StartSecond);
  return MsUntilSecondsPass(60 - used.seconds);
}
