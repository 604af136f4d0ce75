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

// Elapsed time for the caller's time limit and the inactivity limit: whole seconds on
// a count that runs on across midnight, the end of a month or year and a change to
// or from summer time (the system clock's seconds since 1970; a replaced clock's date
// and time counted the same way). Only differences of two readings mean anything.
int64_t ClockSeconds();
// The count ClockSeconds() gives while the clock reads `t` (a replaced clock's count).
int64_t CalendarSeconds(const LocalTime& t);
// Milliseconds until ClockSeconds() reaches `seconds` (0 once it has): the deadline of
// a wait for the next change measured on that count, worked out from one reading of
// the clock. A replaced clock may jump at any call, so then the answer is a short
// interval after which the waiting program looks again.
int64_t MsUntilClockSeconds(int64_t seconds);

// Replaces the wall clock (tests); an empty function restores the system clock.
void SetClockSource(std::function<LocalTime()> source);
