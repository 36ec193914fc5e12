// The built dwxdoor in a temporary game directory, through pipes.

#include <gtest/gtest.h>
#include <signal.h>

#include "door_fixture.h"
#include "program_on_pipes.h"

namespace dwx::door_test {
namespace {

const std::filesystem::path kDoor = std::filesystem::path(DWX_BIN_DIR) / "dwxdoor";

TEST(DoorEndToEnd, QuitsThroughPipes) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  ProgramOnPipes door(kDoor, dir.path());
  ASSERT_TRUE(door.started());
  door.Type("5");
  // The pipe still holds the "5" after closing, so the door reads the key before it meets the end
  // of input.
  door.CloseInput();
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.output, MainMenu() + QuitBytes());
}

TEST(DoorEndToEnd, TypedAheadKeysReachTheStartedProgramAndTheDoorAgain) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  std::filesystem::create_symlink(DOOR_CHILD_STUB, dir / "CHARGEN.EXE");
  ProgramOnPipes door(kDoor, dir.path());
  ASSERT_TRUE(door.started());
  // Key 1 starts the stub, which takes "abc"; 3 shows the character and "xyz" answers its three
  // pauses; 4 and "3" ask for the absent dwx3.txt; the space ends that pause, "13" leaves the help
  // menu and 5 quits.
  door.Type("1abc3xyz43\r\n 13\r5");  // the whole session at once
  door.CloseInput();
  EXPECT_EQ(door.Finish(), 0);
  // Fails if the door keeps typed-ahead bytes to itself when it starts a program.
  EXPECT_EQ(testing::ReadFile(dir / "child-keys.txt"), "abc");
  const std::string& out = door.output;
  const std::string before = MainMenu() + std::string("^C3Modify/Update/Create a Character"_w);
  // 11 is the length of "CHILD RAN" with its CR LF.
  EXPECT_EQ(out.substr(0, before.size() + 11), before + "CHILD RAN\r\n");
  EXPECT_NE(out.find("^C3Damage Points:^C2 3 "_w), std::string::npos);
  EXPECT_NE(out.find("File not found..Please inform SysOp."), std::string::npos);  // dwx3.txt
  EXPECT_TRUE(out.ends_with(MainMenu() + QuitBytes())) << out;
}

TEST(DoorEndToEnd, HangUpEndsTheDoorAtOnce) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  {
    ProgramOnPipes door(kDoor, dir.path());
    ASSERT_TRUE(door.ReadUntil("Choice> "));
    door.CloseInput();  // the caller's line ends
    EXPECT_EQ(door.Finish(), 1);
  }
  {
    ProgramOnPipes door(kDoor, dir.path());
    ASSERT_TRUE(door.ReadUntil("Choice> "));
    door.Type("4");
    ASSERT_TRUE(door.ReadUntil("Return to Main Menu"));
    // The second way to lose the caller: a signal while the help menu waits for a line, with the
    // input still open.
    door.Signal(SIGHUP);
    EXPECT_EQ(door.Finish(), 1);
  }
}

}  // namespace
}  // namespace dwx::door_test
