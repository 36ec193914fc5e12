// A game directory with a new DWX.CFG (187 zero bytes, as dwxsetup and localbbs --prepare made
// it): every program that works on the game files says the game is not set up and writes none.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/config.h"
#include "platform/exit.h"
#include "testing/run_program.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(entry.path(), dir).string());
  return names;
}

TEST(NotSetUp, EveryProgramRefusesANewConfig) {
  const fs::path bin = DWX_BIN_DIR;
  const std::vector<std::vector<std::string>> runs = {
      {"dwxdoor"},
      {"dwxdoor", "-D", "CHAIN.TXT"},
      {"chargen"},
      {"barter"},
      {"dwxedit"},
      {"dwxpack", "net"},
      {"dwxpack", "--own", "net"},
      {"dwxunpk", "net"},
      {"dwxunpk", "--yes", "net"},
  };
  for (const std::vector<std::string>& words : runs) {
    SCOPED_TRACE(words[0] + " " + words.back());
    testing::TempDir dir;
    testing::WriteFile(dir / "DWX.CFG", std::string(kConfigSize, '\0'));
    testing::WriteFile(dir / "CHAIN.TXT", "5\nJANE\n");
    fs::create_directory(dir / "net");
    testing::WriteFile(dir / "net" / "G2.UUE", "begin 644 G2.DAT\r\n`\r\nend\r\n");
    const std::set<std::string> before = Names(dir.path());
    std::vector<std::string> argv = words;
    argv[0] = (bin / words[0]).string();
    const testing::ProgramOutcome run = testing::RunProgramIn(argv, dir.path(), "yyyy");

    EXPECT_EQ(run.code, kExitNotSetUp) << run.out << run.err;
    EXPECT_NE(run.out.find("The game is not set up yet"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("run dwxsetup"), std::string::npos) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    // Only the log, where the programs run, which says why.
    std::set<std::string> after = Names(dir.path());
    EXPECT_EQ(after.erase("DWX.LOG"), 1u);
    EXPECT_EQ(after, before);
    EXPECT_NE(testing::ReadFile(dir / "DWX.LOG").find("puts the game files at the root"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace dwx
