// dwxsetup's lines: the DWX.CFG it creates and each save, in the game directory the saved
// record names (the current directory while there is none).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/tests/setup_fixture.h"
#include "testing/log_lines.h"
#include "testing/manual_clock.h"

namespace dwx::testing {
namespace {

TEST(SetupEvents, ACreatedAndASavedConfigAreLoggedWhereTheGameIs) {
  SetupRun run;
  ManualClock clock;
  EventLog log(clock, "dwxsetup", 3, run.dir.path());
  run.log = &log;
  std::filesystem::create_directory(run.dir / "GAME");
  // A new DWX.CFG, then the game path typed into its field and saved.
  run.term.Key(key::F1).Keys({key::Enter, key::Enter}).Type("game").Key(key::AltO);
  run.term.Keys({key::F2, key::Enter, key::AltX});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(
      UnstampedLogLines(ReadFile(run.dir / "DWX.LOG")),
      (std::vector<std::string>{"dwxsetup[3]: start", "dwxsetup[3]: created an empty DWX.CFG"}));
  EXPECT_EQ(UnstampedLogLines(ReadFile(run.dir / "GAME" / "DWX.LOG")),
            (std::vector<std::string>{"dwxsetup[3]: saved DWX.CFG",
                                      "dwxsetup[3]: end: exit code 0 (normal)"}));
}

}  // namespace
}  // namespace dwx::testing
