// Every program that makes a file by a temporary beside it, run with symbolic links planted at
// the names its temporaries once had: what a link points to keeps what it held, and each file
// made is a regular file of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/hostile_files/sysop_run.h"

namespace dwx::hostile_test {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Step {
  std::vector<std::string> words;
  const char* dir;                // where it runs: "game" or "receiver"
  std::vector<const char*> made;  // the files it makes, relative to the root
};

void ExpectOwnRegularFile(const fs::path& path) {
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
  EXPECT_EQ(fs::hard_link_count(path), 1u) << path;
}

TEST(PlantedTemporaries, NoProgramWritesThroughALinkAtATemporarysOldName) {
  TempDir root;
  MakeGame(root / "game");
  MakeGame(root / "receiver", "7");
  fs::create_directories(root / "set");
  fs::create_directories(root / "net");
  fs::create_directories(root / "neighbour");
  const fs::path precious = root / "neighbour" / "precious";
  WriteFile(precious, "the neighbour's own");
  chmod(precious.c_str(), 0644);

  const std::vector<Step> steps = {
      {{"dwxroster", "--output", "riders.html", "--format", "html"}, "game", {"game/riders.html"}},
      {{"dwxbackup", (root / "set").string()}, "game", {"set/DWX.CFG", "set/G5.DAT"}},
      {{"dwxbackup", "--restore", (root / "set").string()},
       "game",
       {"game/DWX.CFG", "game/G5.DAT"}},
      {{"dwxpack", "--own", (root / "net").string()}, "game", {"game/SENT.SEQ", "net/G5.UUE"}},
      {{"dwxunpk", "--yes", (root / "net").string()},
       "receiver",
       {"receiver/APPLIED.SEQ", "receiver/G5.DAT"}},
  };
  WriteFile(root / "game" / "G5.DAT", Riders({"Jane", "Billy", "Rose"}));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.words[0] + " " + step.words[1]);
    if (step.words[1] == "--restore") WriteFile(root / "game" / "G5.DAT", Riders({"Changed"}));
    std::vector<fs::path> made;
    for (const char* name : step.made) made.push_back(root / name);
    OldTemporaryNames planted(made, precious);
    const testing::ProgramOutcome run =
        RunIn(root / step.dir, step.words, [&] { planted.Plant(); });
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(ReadFile(precious) == "the neighbour's own") << "written through the link";
    for (const fs::path& file : made) ExpectOwnRegularFile(file);
  }
  EXPECT_NE(ReadFile(root / "game" / "riders.html").find("Billy"), std::string::npos);
  EXPECT_EQ(ReadFile(root / "set" / "DWX.CFG"), ReadFile(root / "game" / "DWX.CFG"));
  EXPECT_EQ(fs::status(root / "set" / "DWX.CFG").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write)
      << "the GM password's copy is its owner's only";
  EXPECT_TRUE(ReadFile(root / "game" / "G5.DAT") == Riders({"Jane", "Billy", "Rose"}))
      << "the set restored";
  EXPECT_TRUE(ReadFile(root / "receiver" / "G5.DAT") == Riders({"Jane", "Billy", "Rose"}))
      << "the packet applied";
}

}  // namespace
}  // namespace dwx::hostile_test
