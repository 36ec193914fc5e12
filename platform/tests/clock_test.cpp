/*
 * Checks the running clock against a real sleep, and the step from seconds since 1970 to a local
 * date on both sides of the 32-bit limit.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>

namespace dwx {
namespace {

TEST(Clocks, SystemClock) {
  SystemClock clock;
  int64_t before = clock.MonotonicMs();
  clock.SleepMs(30);
  // No upper bound is checked, since a busy machine may sleep longer than asked.
  EXPECT_GE(clock.MonotonicMs() - before, 30);
  TimeOfDay t = clock.Now();
  // 60 is let through for seconds, as a leap second may show it.
  EXPECT_TRUE(t.hours >= 0 && t.hours < 24 && t.minutes >= 0 && t.minutes < 60 && t.seconds >= 0 &&
              t.seconds < 61 && t.hundredths >= 0 && t.hundredths < 100);
}

}  // namespace
}  // namespace dwx

namespace dwx {
namespace {

// Dates past January 2038, when a 32-bit time_t runs out, on every build.
TEST(Clocks, LocalDatesPast2038) {
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate what getenv returned; old itself then only tells an unset
  // TZ from an empty one.
  const std::string saved = old ? old : "";
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  const LocalDateTime before = LocalDateTimeAt(2147483647);                // 2038-01-19 03:14:07
  // 2208988800 is 25567 days, midnight on 2040-01-01; 86400 adds a day and 3661 an hour, a minute
  // and a second.
  const LocalDateTime after = LocalDateTimeAt(2208988800 + 86400 + 3661);  // 2040-01-02 01:01:01
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  EXPECT_EQ((std::array{before.year, before.month, before.day, before.hours, before.minutes,
                        before.seconds}),
            (std::array{2038, 1, 19, 3, 14, 7}));
  EXPECT_EQ(
      (std::array{after.year, after.month, after.day, after.hours, after.minutes, after.seconds}),
      (std::array{2040, 1, 2, 1, 1, 1}));
}

}  // namespace
}  // namespace dwx
