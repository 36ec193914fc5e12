/*
 * Derives the time of day and the date from one signed count of milliseconds. Both round towards
 * the past, so a negative count falls on an earlier day.
 */
#include "testing/manual_clock.h"

#include <chrono>

namespace dwx::testing {

namespace {
constexpr int64_t kDayMs = 24LL * 3600 * 1000;
}

TimeOfDay ManualClock::Now() {
  int64_t ms = now_ms_ % kDayMs;
  // The remainder takes the sign of the count: -1 becomes 86,399,999, which is 23:59:59 and 99
  // hundredths.
  if (ms < 0) ms += kDayMs;
  auto part = [&](int64_t unit, int64_t range) { return static_cast<int>(ms / unit % range); };
  return TimeOfDay{part(3'600'000, 24), part(60'000, 60), part(1000, 60), part(10, 100)};
}

LocalDateTime ManualClock::LocalNow() {
  using namespace std::chrono;
  int64_t days = now_ms_ / kDayMs;
  // Division rounds towards zero, so -1 ms would land on day 0; this makes it day -1, 2026-12-21.
  if (now_ms_ % kDayMs < 0) --days;
  const year_month_day date{sys_days{year{2026} / December / 22} + std::chrono::days{days}};
  const TimeOfDay t = Now();
  return LocalDateTime{static_cast<int>(date.year()),
                       static_cast<int>(static_cast<unsigned>(date.month())),
                       static_cast<int>(static_cast<unsigned>(date.day())),
                       t.hours,
                       t.minutes,
                       t.seconds};
}

}  // namespace dwx::testing
