// dwxbackup --restore on a set that is not what dwxbackup made: a link or a FIFO in it is
// refused, naming it, before anything is written; a partial record is left out and told; a set
// whose DWX.CFG puts the game files in another directory is refused, naming both. A set whose
// files have other names too (kept with hard links from day to day) restores.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/exit.h"
#include "sysop/sysop_command.h"
#include "testing/game_config.h"
#include "tests/hostile_files/sysop_run.h"

namespace dwx::hostile_test {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Case {
  const char* what;
  // Spoils the set (root/game's set in root/set); may change the game directory too.
  std::function<void(const fs::path& root)> spoil;
  int code;
  std::function<std::string(const fs::path& root)> line;  // on standard error, or output's last
};

std::string Refusal(const fs::path& file, const std::string& what) {
  return "I/O error: cannot open " + file.string() + ": it is " + what +
         ", which a file of a backup set must not be";
}

TEST(RestoredSets, WhatIsNotTheSetsOwnIsRefusedAndNothingWritten) {
  const Case cases[] = {
      {"a link in the set",
       [](const fs::path& root) {
         fs::remove(root / "set" / "G5.DAT");
         fs::create_symlink(root / "secret", root / "set" / "G5.DAT");
       },
       kExitIoError,
       [](const fs::path& root) { return Refusal(root / "set" / "G5.DAT", "a symbolic link"); }},
      {"the set's DWX.CFG a link",
       [](const fs::path& root) {
         fs::rename(root / "set" / "DWX.CFG", root / "elsewhere.cfg");
         fs::create_symlink(root / "elsewhere.cfg", root / "set" / "DWX.CFG");
       },
       kExitIoError,
       [](const fs::path& root) { return Refusal(root / "set" / "DWX.CFG", "a symbolic link"); }},
      {"a FIFO in the set",
       [](const fs::path& root) { ASSERT_EQ(mkfifo((root / "set" / "G7.DAT").c_str(), 0600), 0); },
       kExitIoError,
       [](const fs::path& root) { return Refusal(root / "set" / "G7.DAT", "a FIFO"); }},
      {"another game's directory",
       [](const fs::path& root) {
         ConfigRecord cfg = testing::GameConfig("Dusty Gulch", "5");
         cfg.GamePath = (root / "other").string();
         testing::WriteConfigFile(root / "set", cfg);
       },
       kExitAttention,
       [](const fs::path& root) {
         return "Not restored: the DWX.CFG of " + (root / "set").string() +
                " puts the game files in " + (root / "other").string() + ", not in " +
                (root / "game").string() + ", where this game's are.";
       }},
      {"another game's directory, none in place",
       [](const fs::path& root) {
         ConfigRecord cfg = testing::GameConfig("Dusty Gulch", "5");
         cfg.GamePath = (root / "other").string();
         testing::WriteConfigFile(root / "set", cfg);
         fs::remove(root / "game" / "DWX.CFG");
       },
       kExitAttention,
       [](const fs::path& root) {
         return "Not restored: the DWX.CFG of " + (root / "set").string() +
                " puts the game files in " + (root / "other").string() + ", not in " +
                (root / "game").string() + ", where this game's are.";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    ASSERT_LE((root / "other").string().size(), 30u) << "a path DWX.CFG can hold";
    MakeGame(root / "game");
    MakeGame(root / "other");
    WriteFile(root / "other" / "G5.DAT", Riders({"Other", "Game", "Riders"}));
    WriteFile(root / "secret", "the sysop's own secret");
    chmod((root / "secret").c_str(), 0600);
    ASSERT_EQ(RunIn(root / "game", {"dwxbackup", (root / "set").string()}).code, 0);
    WriteFile(root / "game" / "G5.DAT", Riders({"Changed"}));
    c.spoil(root.path());
    const std::string game_before = ReadFile(root / "game" / "G5.DAT");

    const testing::ProgramOutcome run =
        RunIn(root / "game", {"dwxbackup", "--restore", (root / "set").string()});
    EXPECT_EQ(run.code, c.code) << run.out << run.err;
    const std::string line = c.line(root.path());
    EXPECT_EQ(run.err, line + "\r\n");
    EXPECT_NE(ReadFile(root / "game" / "DWX.LOG").find(line), std::string::npos)
        << ReadFile(root / "game" / "DWX.LOG");
    EXPECT_TRUE(ReadFile(root / "game" / "G5.DAT") == game_before) << "nothing restored";
    EXPECT_TRUE(ReadFile(root / "other" / "G5.DAT") == Riders({"Other", "Game", "Riders"}));
    EXPECT_EQ(ReadFile(root / "secret"), "the sysop's own secret");
    for (const auto& e : fs::directory_iterator(root / "game")) {
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
  }
}

TEST(RestoredSets, APartialRecordIsLeftOutAndToldAndWhereItWentIsSaid) {
  TempDir root;
  MakeGame(root / "game");
  ASSERT_EQ(RunIn(root / "game", {"dwxbackup", (root / "set").string()}).code, 0);
  const std::string records = ReadFile(root / "set" / "G5.DAT");
  WriteFile(root / "set" / "G5.DAT", records + "partial");
  WriteFile(root / "game" / "G5.DAT", Riders({"Changed"}));

  const testing::ProgramOutcome run =
      RunIn(root / "game", {"dwxbackup", "--restore", (root / "set").string()});
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string told =
      "Restored G5.DAT: 2 records; the 7 bytes of a partial record at its end were left out.";
  const std::string where = "Restored 2 files from " + (root / "set").string() + " into " +
                            (root / "game").string() + ".";
  EXPECT_NE(run.out.find(told + "\r\n"), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.ends_with(where + "\r\n")) << run.out;
  const std::string log = ReadFile(root / "game" / "DWX.LOG");
  EXPECT_NE(log.find(told), std::string::npos) << log;
  EXPECT_NE(log.find(where), std::string::npos) << log;
  EXPECT_TRUE(ReadFile(root / "game" / "G5.DAT") == records);
  EXPECT_EQ(fs::status(root / "game" / "DWX.CFG").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Sets rotated with hard links (rsnapshot, cp -al) give each file a second name in the day
// before: read, never written, so restored as they are, into files of their own.
TEST(RestoredSets, ASetKeptWithHardLinksRestores) {
  TempDir root;
  MakeGame(root / "game");
  ASSERT_EQ(RunIn(root / "game", {"dwxbackup", (root / "set").string()}).code, 0);
  fs::create_directory(root / "yesterday");
  for (const auto& e : fs::directory_iterator(root / "set")) {
    fs::create_hard_link(e.path(), root / "yesterday" / e.path().filename());
  }
  const std::string records = ReadFile(root / "set" / "G5.DAT");
  WriteFile(root / "game" / "G5.DAT", Riders({"Changed"}));

  const testing::ProgramOutcome run =
      RunIn(root / "game", {"dwxbackup", "--restore", (root / "set").string()});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_TRUE(ReadFile(root / "game" / "G5.DAT") == records);
  EXPECT_EQ(fs::hard_link_count(root / "game" / "G5.DAT"), 1u);
  EXPECT_EQ(fs::hard_link_count(root / "set" / "G5.DAT"), 2u);
}

}  // namespace
}  // namespace dwx::hostile_test
