// Callers who stop typing: a bell and a warning after four minutes, a goodbye at five, and then
// the same end as a hang-up at that prompt. The sysop's editor waits without limit.

#include <gtest/gtest.h>

#include <string>

#include "common/idle_limit.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "door/door.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "testing/fake_launcher.h"
#include "tests/hangups/program_runs.h"

namespace dwx::hangup_test {
namespace {

const std::string kWarning =
    "\a" +
    std::string("^C6Are you still there? You will be sent back to the BBS in one minute."_w) +
    "\r\n";
const std::string kGoodbye = std::string("^C6Idle too long. Returning to BBS...."_w) + "\r\n";

struct Prompt {
  const char* program;
  Entry entry;
  const char* keys;  // what the caller typed before going quiet
};

const Prompt kPrompts[] = {
    {"dwxdoor", RunDoor, ""},      {"dwxdoor", RunDoor, "3"},    {"dwxdoor", RunDoor, "4"},
    {"chargen", RunChargen, ""},   {"chargen", RunChargen, "C"}, {"chargen", RunChargen, "B"},
    {"chargen", RunChargen, "R"},  {"barter", RunBarter, ""},    {"barter", RunBarter, "W"},
    {"barter", RunBarter, "W1\r"},
};

TEST(IdleCallers, WarnedAtFourMinutesSentBackAtFiveAsAfterAHangUp) {
  for (const Prompt& p : kPrompts) {
    SCOPED_TRACE(std::string(p.program) + " after \"" + p.keys + "\"");
    testing::TempDir hung_dir, idle_dir;
    WriteGameDir(hung_dir.path());
    WriteGameDir(idle_dir.path());

    ProgramRun hung(hung_dir.path(), p.keys);
    ASSERT_EQ(RunGuarded(hung.ctx, p.entry), kExitHangup);

    ProgramRun idle(idle_dir.path(), p.keys);
    idle.in.AppendSilence(60 * 60 * 1000);
    idle.in.Append("Q5");  // keys that would come far too late
    ASSERT_EQ(RunGuarded(idle.ctx, p.entry), kExitHangup);

    EXPECT_EQ(idle.out.All(), hung.out.All() + kWarning + kGoodbye);
    ASSERT_GE(idle.out.sends.size(), 3u);
    const auto& sends = idle.out.sends;
    const int64_t quiet_from = sends[sends.size() - 3].first;
    EXPECT_EQ(sends[sends.size() - 2], std::make_pair(quiet_from + kIdleWarnMs, kWarning));
    EXPECT_EQ(sends.back(), std::make_pair(quiet_from + kIdleEndMs, kGoodbye));
    EXPECT_EQ(testing::ReadFile(idle_dir / "G1.DAT"), testing::ReadFile(hung_dir / "G1.DAT"));
  }
}

TEST(IdleCallers, AKeyBeforeTheLimitStartsTheWaitAfresh) {
  for (const Prompt& p : {kPrompts[0], kPrompts[3], kPrompts[7]}) {
    SCOPED_TRACE(p.program);
    testing::TempDir dir;
    WriteGameDir(dir.path());
    ProgramRun run(dir.path());
    // Quiet for just under the warning, then for a while after it; then the caller leaves.
    for (int i = 0; i < 3; ++i) {
      run.in.AppendSilence(kIdleWarnMs - 1);
      run.in.Append("?");
    }
    run.in.AppendSilence(kIdleWarnMs + 30 * 1000);
    run.in.Append("?");
    RunGuarded(run.ctx, p.entry);
    const std::string out = run.out.All();
    EXPECT_EQ(out.find(kGoodbye), std::string::npos);
    ASSERT_NE(out.find(kWarning), std::string::npos);
    EXPECT_EQ(out.find(kWarning), out.rfind(kWarning)) << "one warning only";
  }
}

TEST(IdleCallers, TheDoorsWaitForAStartedProgramIsNotIdleTime) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  ProgramRun run(dir.path(), "1");
  run.in.AppendSilence(kIdleWarnMs - 1000);
  run.in.Append("5");
  run.launcher =
      testing::FakeLauncher([&](const std::filesystem::path&, std::string_view, std::string_view) {
        run.clock.Advance(20 * 60 * 1000);  // the caller is busy in the creator
      });
  EXPECT_EQ(RunGuarded(run.ctx, RunDoor), kExitNormal);
  ASSERT_EQ(run.launcher.starts.size(), 1u);
  EXPECT_EQ(run.out.All().find("\a"), std::string::npos);
}

TEST(IdleCallers, TheEditorHasNoIdleLimit) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  ProgramRun run(dir.path(), "SECRET\r");
  run.in.AppendSilence(60 * 60 * 1000);
  run.in.Append("Q");
  EXPECT_EQ(RunGuarded(run.ctx, RunDwxedit), kExitNormal);
  EXPECT_EQ(run.out.All().find("\a"), std::string::npos);
}

}  // namespace
}  // namespace dwx::hangup_test
