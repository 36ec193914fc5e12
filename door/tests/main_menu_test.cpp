#include <gtest/gtest.h>

#include "door/door.h"
#include "door_fixture.h"
#include "platform/exit.h"

namespace dwx::door_test {
namespace {

struct Outcome {
  int code;
  std::string out;
};

Outcome RunSession(const std::filesystem::path& dir, std::string input) {
  testing::Session s(dir, std::move(input));
  const int code = RunGuarded(s.ctx, RunDoor);
  return {code, s.Output()};
}

TEST(DoorMenu, DrawsMenuAndQuitsBackToBbs) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  testing::Session s(dir.path(), "5");
  EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
  EXPECT_EQ(s.Output(), MainMenu() + QuitBytes());
  EXPECT_EQ(s.screen.shown, 1);  // the title went to the local screen only
  EXPECT_TRUE(s.launcher.starts.empty());
}

TEST(DoorMenu, WrongKeysScoldAndRedraw) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  const std::string scold =
      "\r\n"s + std::string("^C6Come On! Press the right keys!\r\n"_w) + kPause;
  // Each entry is the wrong key and the key taken by the pause.
  for (std::string keys : {"x ", "q5", "a ", "0 ", "6 ", "\r ", "\x1b ", "\x1b[A", "\x1b[21~"}) {
    SCOPED_TRACE(keys);
    // The added 5 is meant for the redrawn menu. With "q5" the first 5 goes to the pause and only
    // the second one quits. The escape sequences check that an arrow key counts as one wrong key
    // plus its scan code, giving one scolding and not three.
    const Outcome r = RunSession(dir.path(), keys + "5");
    EXPECT_EQ(r.code, kExitNormal);
    EXPECT_EQ(r.out, MainMenu() + scold + MainMenu() + QuitBytes());
  }
}

TEST(DoorMenu, EndOfInputAndCtrlCEndTheRun) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  struct Case {
    std::string input;
    int code;
  };
  // Input runs out at a different prompt in each case: "" at the menu, "x" in the pause after the
  // scolding, "3" and "4" inside the screens they open. Ctrl-C (\x03) has its own exit code at the
  // menu and in the pause.
  for (const Case& c : {Case{"", kExitHangup}, Case{"x", kExitHangup}, Case{"3", kExitHangup},
                        Case{"4", kExitHangup}, Case{"4\x1b[A", kExitHangup},
                        Case{"\x03", kExitBreak}, Case{"x\x03", kExitBreak}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(RunSession(dir.path(), c.input).code, c.code);
  }
  // Nothing is written to the character file by the front end.
  EXPECT_EQ(std::filesystem::file_size(dir / "G7.DAT"), 0u);
}

TEST(DoorStartUp, MissingFilesSendTheCallerBack) {
  testing::TempDir dir;
  Outcome r = RunSession(dir.path(), "5");
  EXPECT_EQ(r.code, kExitNotSetUp);
  EXPECT_EQ(r.out, std::string("^C6No config file. Please inform sysop.\r\n"
                               "^C6Please wait...Returning to BBS....\r\n"_w));

  WriteConfig(dir.path());
  r = RunSession(dir.path(), "5");
  EXPECT_EQ(r.code, kExitNoInput);
  EXPECT_EQ(r.out, std::string("^C6No CHAIN.TXT. Please inform sysop.\r\n"
                               "^C6Please wait...Returning to BBS....\r\n"_w));
  EXPECT_FALSE(std::filesystem::exists(dir / "G7.DAT"));
}

TEST(DoorStartUp, ChainFileInAnotherDirectoryAndLfLineEnds) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "bbs");
  ConfigRecord cfg = TestConfig();
  cfg.ChainPath = (dir / "bbs").string();
  WriteConfig(dir.path(), cfg);
  testing::WriteFile(dir / "bbs" / "CHAIN.TXT", "  5\nJOHN DOE\n");
  testing::WriteFile(dir / "G7.DAT", RecordBytes(CallerWithCash(77)));
  // The 3 opens the character sheet, the three spaces answer its three pauses, and the 5 quits
  // from the menu.
  const Outcome r = RunSession(dir.path(), "3   5");
  EXPECT_EQ(r.code, kExitNormal);
  EXPECT_NE(r.out.find("^C3Cash:^C2 77 "_w), std::string::npos);
}

}  // namespace
}  // namespace dwx::door_test
