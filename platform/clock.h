#pragma once
// The system clock as the programs see it: local date with the day of the week and
// the time of day with seconds. Tests may put a clock of their own in its place.

#include <cstdint>
#include <functional>

struct LocalTime {
  int year = 0;       // in full, e.g. 1997
  int month = 0;      // 1-12
  int day = 0;        // 1-31
  int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
  int hour = 0;       // 0-23
  int minute = 0;
  int second = 0;
};

LocalTime Now();

// Seconds since midnight, 0-86399.
int32_t SecondsOfDay(const LocalTime& t);

// A clock that only moves forward, in milliseconds; for pacing, never for dates.
int64_t MonotonicMs();

// Milliseconds until the wall clock reads `seconds` whole seconds later than it reads
// now (at least 0): how long a wait may sleep before a change measured in seconds of
// the time of day is due. A replaced clock (tests) may jump at any call, so then the
// answer is a short interval after which the waiting program looks again.
int64_t MsUntilSecondsPass(int64_t seconds);

// Replaces the wall clock (tests); an empty function restores the system clock.
void SetClockSource(std::function<LocalTime()> source);
