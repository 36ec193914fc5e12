#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace dwx {

namespace {
constexpr int64_t kDayMs = 24LL * 3600 * 1000;
}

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

}  // namespace dwx
