#include "platform/context.h"

#include <gtest/gtest.h>

#include "platform/exit.h"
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
      {"normal end flushes", [](Context& c) { c.line.Write("bye"); return 0; }, 0, "bye"},
      {"exit code kept", [](Context& c) { c.line.Write("x"); throw ProgramExit{kExitBreak}; return 0; },
       kExitBreak, "x"},
      {"I/O error reported after what was pending",
       [](Context& c) {
         c.line.Write("Saving...");
         throw IoError{"write", "/game/G1.DAT", EIO};
         return 0;
       },
       kExitIoError, "Saving...I/O error: cannot write /game/G1.DAT: Input/output error\r\n"},
      {"a hang-up writes nothing more",
       [](Context& c) { c.line.Write("lost"); throw ProgramExit{kExitHangup}; return 0; },
       kExitHangup, ""},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Session s(dir.path());
    EXPECT_EQ(RunGuarded(s.ctx, c.body), c.code) << c.name;
    EXPECT_EQ(s.out.out, c.output) << c.name;
  }
}

TEST(RunGuarded, AGoneLineWhileEndingDoesNotLoop) {
  struct GoneSink : ByteSink {
    int writes = 0;
    void Write(const char*, size_t) override {
      ++writes;
      throw ProgramExit{kExitHangup};
    }
  } gone;
  ScriptSource in;
  Line line(in, gone);
  ManualClock clock;
  FakeLauncher launcher;
  MemoryScreen screen;
  Context ctx{line, clock, launcher, screen, "/"};
  EXPECT_EQ(RunGuarded(ctx, [](Context& c) { c.line.Write("x"); return 0; }), kExitHangup);
  EXPECT_EQ(RunGuarded(ctx, [](Context& c) {
              c.line.Write("x");
              throw IoError{"read", "F", 0};
              return 0;
            }),
            kExitIoError);
  EXPECT_EQ(RunGuarded(ctx, [](Context& c) {
              c.line.Write("x");
              throw ProgramExit{0};
              return 0;
            }),
            0);
  EXPECT_EQ(gone.writes, 4);  // one flush each, and one try at the report
}

}  // namespace
}  // namespace dwx
