#include "platform/clock.h"

#include <gtest/gtest.h>

namespace dwx {
namespace {

TEST(Clocks, ManualClockTimeOfDay) {
  struct Case {
    int64_t ms;
    int h, m, s, hundredths;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {12LL * 3600000 + 34 * 60000 + 56 * 1000 + 789, 12, 34, 56, 78},
      {86399999, 23, 59, 59, 99},
      {86400000 + 1000, 0, 0, 1, 0},  // the next day
  };
  for (const Case& c : cases) {
    TimeOfDay t = ManualClock(c.ms).Now();
    EXPECT_EQ(t.hours, c.h) << c.ms;
    EXPECT_EQ(t.minutes, c.m) << c.ms;
    EXPECT_EQ(t.seconds, c.s) << c.ms;
    EXPECT_EQ(t.hundredths, c.hundredths) << c.ms;
  }
  ManualClock clock(58'990);
  clock.SleepMs(20);
  EXPECT_EQ(clock.Now().seconds, 59);
  clock.Advance(1000);
  EXPECT_EQ(clock.Now().minutes, 1);
  EXPECT_EQ(clock.Now().seconds, 0);
}

TEST(Clocks, SystemClock) {
  SystemClock clock;
  int64_t before = clock.MonotonicMs();
  clock.SleepMs(30);
  EXPECT_GE(clock.MonotonicMs() - before, 30);
  TimeOfDay t = clock.Now();
  EXPECT_TRUE(t.hours >= 0 && t.hours < 24 && t.minutes >= 0 && t.minutes < 60 && t.seconds >= 0 &&
              t.seconds < 61 && t.hundredths >= 0 && t.hundredths < 100);
}

}  // namespace
}  // namespace dwx
