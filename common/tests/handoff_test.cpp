#include "common/handoff.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/console.h"
#include "platform/exit.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::Session;
using testing::TempDir;
using testing::WriteFile;

TEST(HandOff, LetterIndex) {
  const std::pair<const char*, int16_t> cases[] = {
      {"A", 0}, {"B", 1}, {"C", 2}, {"P", 15}, {"Q", 0}, {"c", 0}, {"", 0}, {"AB", 0}, {"@", 0},
  };
  for (const auto& [letter, index] : cases) EXPECT_EQ(LetterIndex(letter), index) << letter;
}

TEST(HandOff, NodeNumber) {
  const std::pair<const char*, int16_t> cases[] = {
      {"123", 123}, {"1", 1}, {"0", 0}, {"00042", 42}, {"32767", 32767}, {"12a", 0},
      {"", 0},      {"a1", 0}, {"99999", 0}, {"1 2", 0},
  };
  for (const auto& [node, number] : cases) EXPECT_EQ(NodeNumber(node), number) << node;
}

class HandOffTest : public ::testing::Test {
 protected:
  HandOffTest() : session(dir.path()), con(session.ctx) {
    std::filesystem::create_directory(dir / "game");
    cfg.GamePath = "GAME";
    cfg.DataPath = "C:\\WWIV\\DATA";
    cfg.ArLetter = "C";
    cfg.NetworkNode = "123";
    session.launcher = FakeLauncher([this](const std::filesystem::path& cwd, std::string_view,
                                           std::string_view) {
      seen_cwd = cwd;
      number_dat = ReadFile(cwd / "NUMBER.DAT");
      output_before_start = session.out.out;
      if (remove_number_dat) std::filesystem::remove(cwd / "NUMBER.DAT");
    });
  }

  TempDir dir;
  Session session;
  Console con;
  ConfigRecord cfg;
  std::filesystem::path seen_cwd;
  std::string number_dat;
  std::string output_before_start;
  bool remove_number_dat = false;
};

TEST_F(HandOffTest, GrantRunsTheProgramFoundWithNumberDat) {
  WriteFile(dir / "game" / "argrant.exe", "");
  WriteFile(dir / "NUMBER.DAT", "an older, longer hand-off file");
  con.Write("Saved.");
  AccessHandOff(con, cfg, HandOffMode::Grant, 17);
  ASSERT_EQ(session.launcher.starts.size(), 1u);
  EXPECT_EQ(session.launcher.starts[0].program, "GAME\\ARGRANT.EXE");
  EXPECT_EQ(session.launcher.starts[0].command_line, "C:\\WWIV\\DATA\\USER.LST");
  EXPECT_EQ(seen_cwd, dir.path());
  EXPECT_EQ(number_dat, std::string("\x11\x00\x02\x00\x7b\x00", 6));
  EXPECT_EQ(output_before_start, "Saved.");  // flushed before the program starts
  EXPECT_FALSE(std::filesystem::exists(dir / "NUMBER.DAT"));
}

TEST_F(HandOffTest, RevokeUsesItsOwnProgramAndDataPath) {
  WriteFile(dir / "game" / "ARREVOKE.EXE", "");
  WriteFile(dir / "game" / "ARGRANT.EXE", "");
  cfg.DataPath = "/srv/bbs/data";
  cfg.ArLetter = "P";
  AccessHandOff(con, cfg, HandOffMode::Revoke, -2);
  ASSERT_EQ(session.launcher.starts.size(), 1u);
  EXPECT_EQ(session.launcher.starts[0].program, "GAME\\ARREVOKE.EXE");
  EXPECT_EQ(session.launcher.starts[0].command_line, "/srv/bbs/data\\USER.LST");
  EXPECT_EQ(number_dat, std::string("\xfe\xff\x0f\x00\x7b\x00", 6));
}

TEST_F(HandOffTest, OddLetterAndNodeGiveZero) {
  WriteFile(dir / "game" / "ARGRANT.EXE", "");
  cfg.ArLetter = "c";
  cfg.NetworkNode = "12a";
  AccessHandOff(con, cfg, HandOffMode::Grant, 300);
  EXPECT_EQ(number_dat, std::string("\x2c\x01\x00\x00\x00\x00", 6));
}

TEST_F(HandOffTest, AbsentProgramIsSkippedSilently) {
  WriteFile(dir / "ARGRANT.EXE", "");  // in the current directory, not in GamePath
  AccessHandOff(con, cfg, HandOffMode::Grant, 17);
  AccessHandOff(con, cfg, HandOffMode::Revoke, 17);
  EXPECT_TRUE(session.launcher.starts.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "NUMBER.DAT"));
  EXPECT_EQ(session.Output(), "");
}

TEST_F(HandOffTest, NumberDatAlreadyRemovedIsNoFailure) {
  WriteFile(dir / "game" / "ARGRANT.EXE", "");
  remove_number_dat = true;
  EXPECT_NO_THROW(AccessHandOff(con, cfg, HandOffMode::Grant, 17));
  EXPECT_EQ(session.launcher.starts.size(), 1u);
}

TEST_F(HandOffTest, SecondSaveRunsTheGrantAgain) {
  WriteFile(dir / "game" / "ARGRANT.EXE", "");
  AccessHandOff(con, cfg, HandOffMode::Grant, 17);
  const std::string first = number_dat;
  number_dat.clear();
  AccessHandOff(con, cfg, HandOffMode::Grant, 17);
  EXPECT_EQ(session.launcher.starts.size(), 2u);
  EXPECT_EQ(number_dat, first);
}

}  // namespace
}  // namespace dwx
