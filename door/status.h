#pragma once
// The sysop's status line on row 25 (local console only), the caller's time limit and
// the sysop chat.

#include <cstdint>

struct TimeSpan {
  int32_t hours = 0, minutes = 0, seconds = 0;
};

// Time from the earlier to the later time of day, across one midnight.
TimeSpan TimeDiff(int laterHour, int laterMinute, int laterSecond, int earlierHour,
                  int earlierMinute, int earlierSecond);
int16_t MinutesUsed();
int16_t TimeLeft();
inline constexpr int kStatusLineRow = 25;

// The blanks, node, caller, dots and chat key of the status line, and "Time Left:"
// when withTimeLeft; written cell by cell, cursor and colours untouched.
void DrawStatusFixedParts(bool withTimeLeft);

// Draws the fixed parts once, rewrites the minutes, ends the door when the time is up.
void DrawStatusLine();
// Milliseconds until the next whole minute of the caller's time is used up: the
// moment the minutes shown and the time limit can next change.
int64_t MsUntilMinuteTurns();
void SysopChat();
