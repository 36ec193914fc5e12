#include "platform/clock.h"

#include <cerrno>
#include <chrono>
#include <ctime>

namespace dwx {

namespace {
constexpr int64_t kDayMs = 24LL * 3600 * 1000;
}

// A 32-bit time_t ends in January 2038: the 32-bit ARM build asks for the 64-bit one.
static_assert(sizeof(std::time_t) >= 8, "build with -D_TIME_BITS=64 -D_FILE_OFFSET_BITS=64");

LocalDateTime LocalDateTimeAt(int64_t epoch_seconds) {
  const std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

LocalDateTime Clock::LocalNow() { return LocalDateTimeAt(std::time(nullptr)); }

TimeOfDay SystemClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(ts.tv_nsec / 10'000'000)};
}

int64_t SystemClock::MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

void SystemClock::SleepMs(int ms) {
  if (ms <= 0) return;
  timespec want{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
  // A signal cuts the sleep short; the caller looks at the clock and at the hang-up flag again.
  nanosleep(&want, nullptr);
}

TimeOfDay ManualClock::Now() {
  int64_t ms = now_ms_ % kDayMs;
  if (ms < 0) ms += kDayMs;
  auto part = [&](int64_t unit, int64_t range) { return static_cast<int>(ms / unit % range); };
  return TimeOfDay{part(3'600'000, 24), part(60'000, 60), part(1000, 60), part(10, 100)};
}

LocalDateTime ManualClock::LocalNow() {
  using namespace std::chrono;
  int64_t days = now_ms_ / kDayMs;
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

}  // namespace dwx
