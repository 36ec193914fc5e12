#include <gtest/gtest.h>

#include "door/door.h"
#include "door_fixture.h"
#include "platform/exit.h"
#include "testing/fake_launcher.h"

namespace dwx::door_test {
namespace {

struct Program {
  char key;
  const char* echo;
  const char* file;  // as it lies in the game directory
  const char* run;   // the name the door starts
};

// The file names differ in case from the CHARGEN.EXE and BARTER.EXE that the door looks for, so
// the tests also need a lookup that ignores case. The name in run is compared exactly.
const Program kPrograms[] = {
    {'1',
     "\x03"
     "3Modify/Update/Create a Character",
     "chargen.exe", "Chargen.exe"},
    {'2',
     "\x03"
     "3Enter The Dustwhistler Trading Post",
     "Barter.EXE", "Barter.exe"},
};

TEST(DoorLaunch, AbsentProgramIsReported) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.key);
    // The "x" answers the pause after the message and "5" quits.
    testing::Session s(dir.path(), std::string(1, p.key) + "x5");
    EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
    EXPECT_EQ(s.Output(), MainMenu() + p.echo + "\r\n" +
                              std::string("^C1File not found..Please inform SysOp.\r\n"_w) +
                              kPause + MainMenu() + QuitBytes());
    EXPECT_TRUE(s.launcher.starts.empty());
  }
}

TEST(DoorLaunch, RecordWrittenByTheProgramShowsAfterwards) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.key);
    testing::TempDir dir;
    WriteGameDir(dir.path());
    // An empty file is enough: the door looks for the name, and the fake launcher stands in for
    // the run.
    testing::WriteFile(dir / p.file, "");
    // After the program, 3 shows the character, the three spaces answer its pauses and 5 quits.
    testing::Session s(dir.path(), std::string(1, p.key) + "3   5");
    std::string seen_before_start;
    s.launcher = testing::FakeLauncher(
        [&](const std::filesystem::path& cwd, std::string_view, std::string_view) {
          // Reads the sink directly, so text still held in the line would be absent here. This is
          // what checks that LaunchProgram flushes before the start.
          seen_before_start = s.out.out;  // what reached the caller before the program started
          testing::WriteFile(cwd / "G7.DAT", RecordBytes(CallerWithCash(1234)));
        });
    EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
    ASSERT_EQ(s.launcher.starts.size(), 1u);
    EXPECT_EQ(s.launcher.starts[0].program, p.run);
    EXPECT_EQ(s.launcher.starts[0].command_line, "");
    EXPECT_EQ(seen_before_start, MainMenu() + p.echo);
    const std::string out = s.Output();
    // The menu has to follow the echo directly, with no message or pause after a program that
    // ended normally.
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
  s.launcher = testing::FakeLauncher(
      [](const std::filesystem::path& cwd, std::string_view, std::string_view) {
        CharacterRecord freed = CallerWithCash(999);
        // With user number 0 the record no longer belongs to caller 5, so the reload finds none
        // and falls back to the default character.
        freed.UserNumber = 0;
        testing::WriteFile(cwd / "G7.DAT", RecordBytes(freed));
      });
  EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
  const std::string out = s.Output();
  EXPECT_EQ(out.find("^C3Cash:^C2 999 "_w), std::string::npos);
  // 300 is the cash of the default character; 999 would mean that the door still showed the record
  // it had read at the start.
  EXPECT_NE(out.find("^C3Cash:^C2 300 "_w), std::string::npos);
  EXPECT_NE(out.find("^C3User Number:^C2 5^C3"_w), std::string::npos);
}

TEST(DoorLaunch, AProgramEndedByAHangUpIdlenessOrTimeEndsTheDoorAtOnce) {
  for (const Program& p : kPrograms) {
    // The first two codes end the door with the same code. After the others, even a program that
    // could not be started, the caller gets the main menu.
    for (int code : {kExitHangup, kExitTimeUp, kExitNormal, kExitBreak, Launcher::kNotStarted}) {
      SCOPED_TRACE(std::string(1, p.key) + " ended with " + std::to_string(code));
      testing::TempDir dir;
      WriteGameDir(dir.path());
      testing::WriteFile(dir / p.file, "");
      testing::Session s(dir.path(), std::string(1, p.key) + "5");
      s.launcher.exit_code = code;
      const bool ends = code == kExitHangup || code == kExitTimeUp;
      EXPECT_EQ(RunGuarded(s.ctx, RunDoor), ends ? code : kExitNormal);
      // Said goodbye already: not a byte more, not a menu, not a wait.
      EXPECT_EQ(s.Output(),
                ends ? MainMenu() + p.echo : MainMenu() + p.echo + MainMenu() + QuitBytes());
      // The "5" is still unread when the door ends with the program; otherwise the menu takes it
      // to quit.
      EXPECT_EQ(s.in.Remaining(), ends ? 1u : 0u);
    }
  }
}

// A program that ended with an I/O error has its report on the screen: the door waits for a key
// before its menu clears it, and logs it.
TEST(DoorLaunch, AProgramEndedByAnIoErrorKeepsItsReportUntilAKey) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.key);
    testing::TempDir dir;
    WriteGameDir(dir.path());
    testing::WriteFile(dir / p.file, "");
    testing::Session s(dir.path(), std::string(1, p.key) + "x5");
    s.launcher = testing::FakeLauncher(
        [&](const std::filesystem::path&, std::string_view, std::string_view) {
          s.line.Write("I/O error: cannot open G7.DAT\r\n");
        });
    s.launcher.exit_code = kExitIoError;
    EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
    EXPECT_EQ(s.Output(), MainMenu() + p.echo + "I/O error: cannot open G7.DAT\r\n\r\n" + kPause +
                              MainMenu() + QuitBytes());
    EXPECT_EQ(s.in.Remaining(), 0u);
  }
}

TEST(DoorLaunch, ProgramsGetTheDoorsSessionWithTheTimeThatIsLeft) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  testing::WriteFile(dir / "CHARGEN.EXE", "");
  testing::Session s(dir.path());
  // Ties the input to the clock, so the silences below use up session time without a real wait.
  s.in.SetClock(&s.clock);
  s.in.AppendSilence(70 * 1000);  // 70 seconds at the menu, then key 1
  s.in.Append("1");
  // This silence comes after the start, so it must not show in the time passed on.
  s.in.AppendSilence(10 * 1000);
  s.in.Append("5");
  s.ctx.session.from_drop_file = true;
  // The space in the directory name shows that the path is passed as one argument.
  s.ctx.session.drop_file = dir / "node 3" / "DOOR32.SYS";
  s.ctx.session.user_number = 7;
  s.ctx.session.colour = ColourMode::Ansi;
  s.ctx.session.time_left_ms = 20 * 60 * 1000;
  EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
  ASSERT_EQ(s.launcher.starts.size(), 1u);
  EXPECT_EQ(s.launcher.starts[0].command_line, "");
  // 20 minutes are 1,200,000 ms; less 72,000 ms that leaves 1,128,000 ms, or 18.8 minutes, passed
  // with four decimals.
  EXPECT_EQ(s.launcher.starts[0].args,
            (std::vector<std::string>{"-D", (dir / "node 3" / "DOOR32.SYS").string(), "--colour",
                                      "ansi", "--charset", "cp437", "--time-left",
                                      "18.8000"}));  // 2 s of title, 70 at the menu
}

}  // namespace
}  // namespace dwx::door_test
