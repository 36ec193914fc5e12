#include "platform/clock.h"

#include <windows.h>

#include <ctime>

namespace dwx {

static_assert(sizeof(std::time_t) >= 8, "a 32-bit time_t ends in January 2038: see win32.cmake");

LocalDateTime LocalDateTimeAt(int64_t epoch_seconds) {
  const std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm local{};
  localtime_s(&local, &t);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

TimeOfDay SystemClock::Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Whole hundredths, cut off: 987 ms gives 98, never 100.
  return TimeOfDay{now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

int64_t NowMs() { return static_cast<int64_t>(GetTickCount64()); }

int64_t SystemClock::MonotonicMs() { return NowMs(); }

void SystemClock::SleepMs(int ms) {
  // A negative cast to DWORD would wait for weeks, or forever at -1.
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

}  // namespace dwx
