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

// Replaces the wall clock (tests); an empty function restores the system clock.
void SetClockSource(std::function<LocalTime()> source);
