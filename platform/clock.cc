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
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                   tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int32_t SecondsOfDay(const LocalTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SetClockSource(std::function<LocalTime()> source) { Source() = std::move(source); }
