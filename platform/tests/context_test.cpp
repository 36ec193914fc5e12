/*
 * Runs small program bodies through RunGuarded and checks what is left at the end: the exit code,
 * the bytes that reached the caller and the lines in the log. A body ends by returning a code or
 * by throwing ProgramExit or IoError. Session supplies the in-memory line, and LoggedSession puts
 * an event log and a logging launcher on top of it. The launcher's own log lines and the choice of
 * the log's directory are checked here too.
 */
#include "platform/context.h"

#include <gtest/gtest.h>

#include "platform/exit.h"
#include "testing/fake_launcher.h"
#include "testing/log_lines.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"
#include "testing/memory_screen.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::Session;

TEST(RunGuarded, EndsOfARun) {
  struct Case {
    const char* name;
    std::function<int(Context&)> body;
    int code;
    std::string output;
  } cases[] = {
      {"normal end flushes",
       [](Context& c) {
         c.line.Write("bye");
         return 0;
       },
       0, "bye"},
      {"exit code kept",
       [](Context& c) {
         c.line.Write("x");
         // The return after the throw is never reached; it gives the lambda the int result that
         // std::function<int(Context&)> needs, where a throw alone would make it void.
         throw ProgramExit{kExitBreak};
         return 0;
       },
       kExitBreak, "x"},
      {"I/O error reported after what was pending",
       [](Context& c) {
         c.line.Write("Saving...");
         // The pending text goes out first, so the report follows "Saving..." on the same line and
         // ends with CR LF.
         throw IoError{"write", "/game/G1.DAT", EIO};
         return 0;
       },
       kExitIoError, "Saving...I/O error: cannot write /game/G1.DAT: Input/output error\r\n"},
      {"a hang-up writes nothing more",
       [](Context& c) {
         c.line.Write("lost");
         // The text is still pending when the hang-up is thrown, and it must be dropped: the
         // caller is no longer there to get it.
         throw ProgramExit{kExitHangup};
         return 0;
       },
       kExitHangup, ""},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Session s(dir.path());
    EXPECT_EQ(RunGuarded(s.ctx, c.body), c.code) << c.name;
    EXPECT_EQ(s.out.out, c.output) << c.name;
  }
}

TEST(SetLogGameDirectory, TheGameDirectoryWhenThereIsOneButNeverTheRoot) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "game");
  // Only "game" names a directory below the root. A missing name, and the two spellings of the
  // root ("\" and "C:"), leave the log in its fallback, which is also the session's directory, so
  // the empty path expects the same place.
  const std::pair<const char*, std::filesystem::path> cases[] = {
      {"game", dir / "game"}, {"nowhere", dir.path()}, {"\\", dir.path()},
      {"C:", dir.path()},     {"", dir.path()},
  };
  for (const auto& [game_path, log_dir] : cases) {
    SCOPED_TRACE(game_path);
    testing::ManualClock clock(0);
    EventLog log(clock, "dwxsetup", 1, dir.path());
    Session s(dir.path());
    s.ctx.log = &log;
    SetLogGameDirectory(s.ctx, game_path);
    // An assertion, not an expectation, because the next line dereferences the result.
    ASSERT_TRUE(log.directory());
    EXPECT_EQ(log.directory()->lexically_normal(), log_dir.lexically_normal());
  }
}

TEST(RunGuarded, AGoneLineWhileEndingDoesNotLoop) {
  // Stands for a caller who has gone: a write is counted and then throws the hang-up, also when
  // RunGuarded itself is writing at the end.
  struct GoneSink : ByteSink {
    int writes = 0;
    void Write(const char*, size_t) override {
      ++writes;
      throw ProgramExit{kExitHangup};
    }
  } gone;
  testing::ScriptSource in;
  Line line(in, gone);
  testing::ManualClock clock;
  testing::FakeLauncher launcher;
  testing::MemoryScreen screen;
  Context ctx{line, clock, launcher, screen, "/"};
  // The body returns 0, but the flush after it hits the dead line, so the hang-up's code replaces
  // the 0.
  EXPECT_EQ(RunGuarded(ctx,
                       [](Context& c) {
                         c.line.Write("x");
                         return 0;
                       }),
            kExitHangup);
  // Here both the flush and the report of the error fail, yet the code stays that of the I/O error
  // which ended the body.
  EXPECT_EQ(RunGuarded(ctx,
                       [](Context& c) {
                         c.line.Write("x");
                         throw IoError{"read", "F", 0};
                         return 0;
                       }),
            kExitIoError);
  // An exit code already thrown is kept as well: the failed flush does not turn 0 into a hang-up.
  EXPECT_EQ(RunGuarded(ctx,
                       [](Context& c) {
                         c.line.Write("x");
                         throw ProgramExit{0};
                         return 0;
                       }),
            0);
  EXPECT_EQ(gone.writes, 4);  // one flush each, and one try at the report
}

// A session with a log in its directory.
struct LoggedSession {
  // The order of the members matters: log uses the session's clock, and logged uses the session's
  // launcher and the log, so s has to be built first and destroyed last. The context then points
  // at the log member, so an object of this type must stay where it is.
  explicit LoggedSession(const std::filesystem::path& dir, std::string input = {})
      : s(dir, std::move(input)), log(s.clock, "dwxtest", 42, dir), logged(s.launcher, log) {
    s.ctx.log = &log;
  }
  // Reads the file, not the log object, so lines that still wait for a directory are not seen.
  std::vector<std::string> Lines() {
    return testing::UnstampedLogLines(testing::ReadFile(s.ctx.cwd / "DWX.LOG"));
  }
  Session s;
  EventLog log;
  LoggingLauncher logged;
};

TEST(RunGuarded, LogsTheStartAndTheEndWithItsCodeAndWhy) {
  struct Case {
    std::function<int(Context&)> body;
    // The expected lines without the "dwxtest[42]: " prefix, which the loop adds. The reason in
    // brackets depends on how the run ended, not on the code alone: a returned 1 has none, while a
    // thrown kExitHangup, also 1, says "hang-up". A code without a known meaning, such as 7, gets
    // none either.
    std::vector<std::string> lines;
  } cases[] = {
      {[](Context&) { return 0; }, {"start", "end: exit code 0 (normal)"}},
      {[](Context& c) { return c.line.ReadKey(); }, {"start", "end: exit code 1 (hang-up)"}},
      {[](Context&) -> int { throw ProgramExit{kExitBreak}; },
       {"start", "end: exit code 255 (Ctrl-C)"}},
      {[](Context&) -> int {
         // A reason given with the exit takes the place of the usual "hang-up".
         throw ProgramExit{kExitHangup, "idle"};
       },
       {"start", "end: exit code 1 (idle)"}},
      {[](Context&) -> int { throw ProgramExit{7}; }, {"start", "end: exit code 7"}},
      {[](Context&) { return 1; }, {"start", "end: exit code 1"}},
      {[](Context&) -> int {
         throw IoError{"write", "/game/G1.DAT", ENOSPC};
       },
       {"start", "I/O error: cannot write /game/G1.DAT: No space left on device",
        "end: exit code 2 (I/O error)"}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    // No directory is set on the log, so its lines wait until the run ends and then go to the
    // fallback.
    LoggedSession run(dir.path());
    RunGuarded(run.s.ctx, c.body);
    std::vector<std::string> want;
    for (const std::string& line : c.lines) want.push_back("dwxtest[42]: " + line);
    EXPECT_EQ(run.Lines(), want);
  }
}

TEST(RunGuarded, TheIdleEndIsLoggedAsIdle) {
  testing::TempDir dir;
  LoggedSession run(dir.path());
  run.s.line.SetIdleLimit(&run.s.clock, 1000, 2000, "warn", "bye");
  run.s.in.SetClock(&run.s.clock);
  // 5000 ms of silence is past both limits set above, so ReadKey ends the run before a key comes.
  // The source gets the same clock the limits are measured on.
  run.s.in.AppendSilence(5000);
  EXPECT_EQ(RunGuarded(run.s.ctx, [](Context& c) { return c.line.ReadKey(); }), kExitHangup);
  EXPECT_EQ(run.Lines().back(), "dwxtest[42]: end: exit code 1 (idle)");
}

TEST(LoggingLauncher, LogsEachStartAndItsExitCode) {
  testing::TempDir dir;
  LoggedSession run(dir.path());
  // Nothing ends the log in this test, so without a directory the lines would stay in memory and
  // Lines would not find them.
  run.log.SetDirectory(dir.path());
  run.s.launcher.exit_code = 3;
  EXPECT_EQ(run.logged.Run(dir.path(), "UUENCODE.COM", "G5.DAT"), 3);
  // kNotStarted is a mark, not an exit code, and has its own wording in the log.
  run.s.launcher.exit_code = Launcher::kNotStarted;
  run.logged.Run(dir.path(), "CHARGEN.EXE", "");
  // This launcher throws in the middle of a run. The wrapper has to log the hang-up and still let
  // the exception through, or the program would carry on without a caller.
  testing::FakeLauncher hangs_up([](auto&&...) { throw ProgramExit{kExitHangup}; });
  LoggingLauncher logged(hangs_up, run.log);
  EXPECT_THROW(logged.Run(dir.path(), "BARTER.EXE", ""), ProgramExit);
  EXPECT_EQ(run.Lines(),
            (std::vector<std::string>{
                "dwxtest[42]: starting UUENCODE.COM G5.DAT",
                "dwxtest[42]: UUENCODE.COM ended, exit code 3", "dwxtest[42]: starting CHARGEN.EXE",
                "dwxtest[42]: CHARGEN.EXE could not be started", "dwxtest[42]: starting BARTER.EXE",
                "dwxtest[42]: BARTER.EXE stopped: the caller hung up"}));
}

}  // namespace
}  // namespace dwx
