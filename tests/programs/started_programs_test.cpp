// The node a BBS names on the door's command line, and what a program the door or the creator
// starts writes to its standard error: both reach DWX.LOG.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/game_config.h"
#include "testing/log_lines.h"
#include "testing/run_program.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunProgramIn;
using testing::TempDir;
using testing::WriteFile;

// Each test fills a temporary game directory, runs the built programs in it on scripted keys, and
// judges the run by its exit code, its captured output and the lines of DWX.LOG. Where one program
// starts another, the test links the name the game uses to the built program, so the real one
// runs. The configuration, drop file and links must be in place before the run, and the log is
// read after it.
const fs::path kBin = DWX_BIN_DIR;

// Removes the time stamps, so that a line begins with the name of the program that wrote it and
// the tests can match on that.
std::vector<std::string> LogLines(const fs::path& dir) {
  return testing::UnstampedLogLines(ReadFile(dir / "DWX.LOG"));
}

TEST(NodeOption, NamesTheNodeInTheLogAndToTheCreator) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"-D", "CHAIN.TXT", "-N", "3"},  // CHAIN.TXT names no node
      {"--node=3"},                    // the caller from CHAIN.TXT Path, as without options
  };
  for (const std::vector<std::string>& options : command_lines) {
    SCOPED_TRACE(options.back());
    // A fresh directory for each command line, so the log holds this run's lines alone and an
    // earlier run cannot satisfy the checks.
    TempDir dir;
    testing::WriteConfigFile(dir.path(), testing::GameConfig());
    WriteFile(dir / "CHAIN.TXT", "5\nJANE\n");
    fs::create_symlink(kBin / "chargen", dir / "CHARGEN.EXE");
    std::vector<std::string> argv = {(kBin / "dwxdoor").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    // One key string serves both programs: 1 starts the creator from the door, s saves there, and
    // 5 leaves the door again.
    const testing::ProgramOutcome run = RunProgramIn(argv, dir.path(), "1s5");
    EXPECT_EQ(run.code, 0) << run.out << run.err;

    const std::vector<std::string> lines = LogLines(dir.path());
    bool door_started_creator = false, creator_saved = false;
    // The two flags are gathered over the whole log because different programs write the two
    // lines; the node check holds for each line of both.
    for (const std::string& line : lines) {
      EXPECT_NE(line.find("] node 3"), std::string::npos) << line;
      door_started_creator =
          door_started_creator ||
          (line.starts_with("dwxdoor[") && line.find("starting Chargen.exe") != std::string::npos &&
           line.ends_with("--node 3"));
      creator_saved = creator_saved || (line.starts_with("chargen[") &&
                                        line.find("saved G1.DAT record ") != std::string::npos);
    }
    EXPECT_TRUE(door_started_creator && creator_saved) << ::testing::PrintToString(lines);
  }
}

TEST(NodeOption, TheDropFilesNodeComesFirst) {
  TempDir dir;
  testing::WriteConfigFile(dir.path(), testing::GameConfig());
  // The node is the last line, 4, while the command line says 3, so the log shows which of the two
  // won.
  WriteFile(dir / "DOOR32.SYS", "0\n0\n38400\nMystic\n14\nReal\nNICK\n10\n30\n1\n4\n");
  const testing::ProgramOutcome run =
      RunProgramIn({(kBin / "dwxdoor").string(), "-D", "DOOR32.SYS", "-N", "3"}, dir.path(), "5");
  EXPECT_EQ(run.code, 0) << run.err;
  for (const std::string& line : LogLines(dir.path())) {
    EXPECT_NE(line.find("] node 4"), std::string::npos) << line;
    EXPECT_EQ(line.find("] node 3"), std::string::npos) << line;
  }
}

TEST(StartedPrograms, WhatTheyWriteToStandardErrorGoesToTheLogAndNotToTheCaller) {
  TempDir dir;
  ConfigRecord cfg = testing::GameConfig();
  cfg.UseAr = 0;  // a save runs ARGRANT.EXE, with a user list that is not there
  testing::WriteConfigFile(dir.path(), cfg);
  WriteFile(dir / "CHAIN.TXT", "5\nJANE\n");
  fs::create_symlink(kBin / "argrant", dir / "ARGRANT.EXE");
  const testing::ProgramOutcome run = RunProgramIn({(kBin / "chargen").string()}, dir.path(), "s");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.find("not found"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");

  const std::vector<std::string> lines = LogLines(dir.path());
  // Gives the index of the first line that ends with the text. A missing line is recorded as a
  // failure at once, so the -1 cannot let the test pass even if the order check below accepts it.
  const auto at = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].ends_with(text)) return static_cast<int>(i);
    ADD_FAILURE() << text << " not in " << ::testing::PrintToString(lines);
    return -1;
  };
  const int started = at("ARGRANT.EXE .\\USER.LST");
  const int told = at(": ARGRANT.EXE: argrant: user list .\\USER.LST not found");
  const int ended = at("ARGRANT.EXE ended, exit code 1");
  // The message must lie between the start and end lines, which shows it was logged as part of
  // that program's run.
  EXPECT_TRUE(started < told && told < ended);
}

}  // namespace
}  // namespace dwx
