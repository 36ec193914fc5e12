/*
 * Checks three test doubles that stand in for time, display and program starts. The clock derives
 * its time of day from a millisecond count that sleeping and advancing move forward, the screen
 * keeps the image and a count of showings, and the launcher records a start and also passes it to
 * the supplied handler.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/fake_launcher.h"
#include "testing/manual_clock.h"
#include "testing/memory_screen.h"

namespace dwx::testing {
namespace {

namespace fs = std::filesystem;

TEST(Clocks, ManualClockTimeOfDay) {
  // Hundredths are cut, not rounded: 789 ms gives 78. A full day wraps, so 86401000 ms reads as
  // 0:00:01.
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
  // 58990 + 20 = 59010 ms is second 59; another 1000 makes 60010, which carries into minute 1,
  // second 0.
  ManualClock clock(58'990);
  clock.SleepMs(20);
  EXPECT_EQ(clock.Now().seconds, 59);
  clock.Advance(1000);
  EXPECT_EQ(clock.Now().minutes, 1);
  EXPECT_EQ(clock.Now().seconds, 0);
}

TEST(Screen, MemoryScreenKeepsTheLastImage) {
  MemoryScreen screen;
  ScreenImage image{};
  image[5] = 42;
  screen.Show(image);
  EXPECT_EQ(screen.shown, 1);
  EXPECT_EQ(screen.last, image);
}

TEST(Launcher, FakeRecordsStartsAndRunsItsHandler) {
  std::vector<std::string> seen;
  FakeLauncher fake([&](const fs::path& cwd, std::string_view program, std::string_view line) {
    seen.push_back(cwd.string() + "|" + std::string(program) + "|" + std::string(line));
  });
  fake.Run("/game", "ARGRANT.EXE", "C:\\WWIV\\DATA\\USER.LST");
  ASSERT_EQ(fake.starts.size(), 1u);
  EXPECT_EQ(fake.starts[0].program, "ARGRANT.EXE");
  EXPECT_EQ(fake.starts[0].command_line, "C:\\WWIV\\DATA\\USER.LST");
  EXPECT_EQ(seen, std::vector<std::string>{"/game|ARGRANT.EXE|C:\\WWIV\\DATA\\USER.LST"});
}

}  // namespace
}  // namespace dwx::testing
