#include <gtest/gtest.h>

#include "door/door.h"
#include "door_fixture.h"
#include "platform/exit.h"

namespace dwx::door_test {
namespace {

struct Program {
  char key;
  const char* echo;
  const char* file;  // as it lies in the game directory
  const char* run;   // the name the door starts
};

const Program kPrograms[] = {
    {'1', "\x03" "3Modify/Update/Create a Character", "chargen.exe", "Chargen.exe"},
    {'2', "\x03" "3Enter The Dustwhistler Trading Post", "Barter.EXE", "Barter.exe"},
};

TEST(DoorLaunch, AbsentProgramIsReported) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.key);
    testing::Session s(dir.path(), std::string(1, p.key) + "x5");
    EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
    EXPECT_EQ(s.Output(), MainMenu() + p.echo + "\r\n" +
                              std::string("^C1File not found..Please inform SysOp.\r\n"_w) + kPause +
                              MainMenu() + QuitBytes());
    EXPECT_TRUE(s.launcher.starts.empty());
  }
}

TEST(DoorLaunch, RecordWrittenByTheProgramShowsAfterwards) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.key);
    testing::TempDir dir;
    WriteGameDir(dir.path());
    testing::WriteFile(dir / p.file, "");
    testing::Session s(dir.path(), std::string(1, p.key) + "3   5");
    std::string seen_before_start;
    s.launcher = FakeLauncher([&](const std::filesystem::path& cwd, std::string_view,
                                  std::string_view) {
      seen_before_start = s.out.out;  // what reached the caller before the program started
      testing::WriteFile(cwd / "G7.DAT", RecordBytes(CallerWithCash(1234)));
    });
    EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
    ASSERT_EQ(s.launcher.starts.size(), 1u);
    EXPECT_EQ(s.launcher.starts[0].program, p.run);
    EXPECT_EQ(s.launcher.starts[0].command_line, "");
    EXPECT_EQ(seen_before_start, MainMenu() + p.echo);
    const std::string out = s.Output();
    EXPECT_EQ(out.substr(0, seen_before_start.size() + MainMenu().size()),
              seen_before_start + MainMenu());
    EXPECT_NE(out.find("^C3Cash:^C2 1234 "_w), std::string::npos);
  }
}

TEST(DoorLaunch, RecordRemovedByTheProgramGivesTheDefaultAgain) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  testing::WriteFile(dir / "CHARGEN.EXE", "");
  testing::WriteFile(dir / "G7.DAT", RecordBytes(CallerWithCash(999)));
  testing::Session s(dir.path(), "13   5");
  s.launcher = FakeLauncher([](const std::filesystem::path& cwd, std::string_view, std::string_view) {
    CharacterRecord freed = CallerWithCash(999);
    freed.UserNumber = 0;
    testing::WriteFile(cwd / "G7.DAT", RecordBytes(freed));
  });
  EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
  const std::string out = s.Output();
  EXPECT_EQ(out.find("^C3Cash:^C2 999 "_w), std::string::npos);
  EXPECT_NE(out.find("^C3Cash:^C2 300 "_w), std::string::npos);
  EXPECT_NE(out.find("^C3User Number:^C2 5^C3"_w), std::string::npos);
}

}  // namespace
}  // namespace dwx::door_test
