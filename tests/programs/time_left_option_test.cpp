// --time-left less than nothing is a mistake on the BBS's command line, refused as one (exit
// code 64, before anything runs), not a caller whose time is up.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/exit.h"
#include "testing/game_config.h"
#include "testing/run_program.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;

TEST(TimeLeftOption, LessThanNoTimeIsABadOption) {
  for (const char* program : {"dwxdoor", "chargen", "barter"}) {
    for (const char* value : {"-5", "-0.5"}) {
      SCOPED_TRACE(std::string(program) + " " + value);
      testing::TempDir dir;
      testing::WriteConfigFile(dir.path(), testing::GameConfig());
      testing::WriteFile(dir / "CHAIN.TXT", "5\r\nJANE\r\n");
      const testing::ProgramOutcome run = testing::RunProgramIn(
          {(fs::path(DWX_BIN_DIR) / program).string(), "--time-left", value}, dir.path(), "q");
      EXPECT_EQ(run.code, kExitUsage) << run.out << run.err;
      EXPECT_NE(run.err.find("--time-left takes a number of minutes, not \"" + std::string(value)),
                std::string::npos)
          << run.err;
      EXPECT_FALSE(fs::exists(dir / "G1.DAT")) << "nothing ran";
    }
  }
}

}  // namespace
}  // namespace dwx
