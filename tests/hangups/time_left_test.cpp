// Callers whose time on the BBS runs out: a bell and a warning at each of the last three minutes,
// whatever they do meanwhile, then a goodbye and the same end as a hang-up at that prompt.

#include <gtest/gtest.h>

#include <string>

#include "common/wwiv.h"
#include "creator/creator.h"
#include "door/door.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "tests/hangups/program_runs.h"

namespace dwx::hangup_test {
namespace {

constexpr int64_t kMinute = 60 * 1000;

std::string Warning(int minutes) {
  return "\a" + std::string("^C6You have "_w) + std::to_string(minutes) +
         (minutes == 1 ? " minute" : " minutes") + " left on the BBS.\r\n";
}
const std::string kGoodbye = std::string("^C6Your time is up. Returning to BBS...."_w) + "\r\n";

struct Prompt {
  const char* program;
  Entry entry;
  const char* keys;
};

const Prompt kPrompts[] = {
    {"dwxdoor", RunDoor, ""},     {"dwxdoor", RunDoor, "3"},  {"chargen", RunChargen, ""},
    {"chargen", RunChargen, "C"}, {"barter", RunBarter, "W"},
};

TEST(TimeLeft, WarnedEachOfTheLastMinutesThenSentBackAsAfterAHangUp) {
  for (const Prompt& p : kPrompts) {
    SCOPED_TRACE(std::string(p.program) + " after \"" + p.keys + "\"");
    testing::TempDir hung_dir, timed_dir;
    WriteGameDir(hung_dir.path());
    WriteGameDir(timed_dir.path());
    ProgramRun hung(hung_dir.path(), p.keys);
    ASSERT_EQ(RunGuarded(hung.ctx, p.entry), kExitHangup);

    // Two and a half minutes, quiet at the prompt: the first wait warns of 3 minutes (rounded
    // up), the quiet prompt at 2 and 1 minutes left, then the end; the idle limit never comes.
    ProgramRun timed(timed_dir.path(), p.keys);
    timed.ctx.session.time_left_ms = 2 * kMinute + 30 * 1000;
    const int64_t start = timed.clock.MonotonicMs();
    timed.in.AppendSilence(60 * kMinute);
    timed.in.Append("Q5");
    ASSERT_EQ(RunGuarded(timed.ctx, p.entry), kExitTimeUp);
    const auto& sends = timed.out.sends;
    ASSERT_GE(sends.size(), 4u);
    EXPECT_EQ(sends[sends.size() - 3], std::make_pair(start + 30 * 1000, Warning(2)));
    EXPECT_EQ(sends[sends.size() - 2], std::make_pair(start + 90 * 1000, Warning(1)));
    EXPECT_EQ(sends.back(), std::make_pair(start + 150 * 1000, kGoodbye));
    std::string out = timed.out.All();
    const size_t first = out.find(Warning(3));
    ASSERT_NE(first, std::string::npos);
    out.erase(first, Warning(3).size());
    EXPECT_EQ(out, hung.out.All() + Warning(2) + Warning(1) + kGoodbye);
    EXPECT_EQ(testing::ReadFile(timed_dir / "G1.DAT"), testing::ReadFile(hung_dir / "G1.DAT"));
  }
}

TEST(TimeLeft, ABusyCallerIsEndedToo) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  ProgramRun run(dir.path());
  run.ctx.session.time_left_ms = 10 * kMinute;
  for (int i = 0; i < 60; ++i) {  // a key every 20 seconds, for 20 minutes
    run.in.AppendSilence(20 * 1000);
    run.in.Append("3 ");
  }
  const int64_t start = run.clock.MonotonicMs();
  ASSERT_EQ(RunGuarded(run.ctx, RunDoor), kExitTimeUp);
  EXPECT_EQ(run.out.sends.back(), std::make_pair(start + 10 * kMinute, kGoodbye));
  const std::string out = run.out.All();
  for (int m : {3, 2, 1}) {
    EXPECT_EQ(out.find(Warning(m)), out.rfind(Warning(m))) << m;
    EXPECT_NE(out.find(Warning(m)), std::string::npos) << m;
  }
  EXPECT_EQ(out.find(Warning(4)), std::string::npos);
}

TEST(TimeLeft, NoTimeAtTheStartIsSaidAndEndsAtOnce) {
  for (const Prompt& p : {kPrompts[0], kPrompts[2], kPrompts[4]}) {
    SCOPED_TRACE(p.program);
    for (int64_t left : {int64_t{0}, int64_t{-90'000}}) {
      testing::TempDir dir;
      WriteGameDir(dir.path());
      ProgramRun run(dir.path(), "3 1C");
      run.ctx.session.time_left_ms = left;
      EXPECT_EQ(RunGuarded(run.ctx, p.entry), kExitTimeUp);
      EXPECT_EQ(
          run.out.All(),
          std::string("^C6You have no time left on the BBS. Returning to BBS...."_w) + "\r\n");
    }
  }
}

}  // namespace
}  // namespace dwx::hangup_test
