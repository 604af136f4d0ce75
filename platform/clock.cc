#include "platform/clock.h"

#include <ctime>

namespace {
std::function<LocalTime()>& Source() {
  static std::function<LocalTime()> source;
  return source;
}
}  // namespace

LocalTime Now() {
  if (Source()) return Source()();
  // The same clock the waits measure their sleeps against (time() may run a tick behind).
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Waits look at the clock many times a second; the local time is worked out once
  // per second of the clock (per thread: the os2 door's status thread reads it too).
  thread_local std::time_t convertedSecond = -1;
  thread_local LocalTime converted;
  if (ts.tv_sec == convertedSecond) return converted;
  std::time_t now = ts.tv_sec;
  std::tm tm{};
  localtime_r(&now, &tm);
  converted = LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                        tm.tm_hour, tm.tm_min, tm.tm_sec};
  convertedSecond = now;
  return converted;
}

int32_t SecondsOfDay(const LocalTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t MsUntilSecondsPass(int64_t seconds) {
  constexpr int64_t kReplacedClockLookMs = 5;
  if (seconds <= 0) return 0;
  if (Source()) return kReplacedClockLookMs;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // One millisecond past the turn of the second, so the clock has surely moved on.
  return seconds * 1000 - ts.tv_nsec / 1000000 + 1;
}

namespace {
// Days from 1 January 1970 to the date (proleptic Gregorian calendar).
int64_t DaysSince1970(int year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}
}  // namespace

int64_t CalendarSeconds(const LocalTime& t) {
  return DaysSince1970(t.year, t.month, t.day) * 86400 + SecondsOfDay(t);
}

int64_t ClockSeconds() {
  if (Source()) return CalendarSeconds(Source()());
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

int64_t MsUntilClockSeconds(int64_t seconds) {
  constexpr int64_t kReplacedClockLookMs = 5;
  if (Source()) return ClockSeconds() >= seconds ? 0 : kReplacedClockLookMs;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec >= seconds) return 0;
  // One millisecond past the turn of the second, so the clock has surely moved on.
  return (seconds - ts.tv_sec) * 1000 - ts.tv_nsec / 1000000 + 1;
}

void SetClockSource(std::function<LocalTime()> source) { Source() = std::move(source); }
