// The door's menu choice 2 starting the trading post on the same line, in-process.

#if BARTER_TESTS_WITH_DOOR

#include <gtest/gtest.h>

#include "door/door.h"
#include "outside/barter/tests/barter_fixture.h"
#include "platform/exit.h"
#include "testing/fake_launcher.h"
#include "testing/screens.h"

namespace dwx::barter_test {
namespace {

TEST(DoorStartsBarter, TheDoorShowsTheNewCashAndGoods) {
  BarterGame game({Character(3, 1), Character(kCaller, 300, {0, 48})});
  testing::WriteFile(game.dir / "BARTER.EXE", "");
  // 2: the trading post buys a Henry .44 Rifle and sells the matches, then
  // 3: View your Character with its three pauses, 5: back to the BBS.
  testing::Session s(game.dir.path(),
                     "2"
                     "W1\r Q\r"
                     "S2\r Q\r"
                     "L"
                     "3abc"
                     "5");
  int barter_code = -1;
  s.launcher = testing::FakeLauncher(
      [&](const std::filesystem::path& cwd, std::string_view, std::string_view command_line) {
        EXPECT_EQ(command_line, "");
        Context child{s.line, s.clock, s.launcher, s.screen, cwd};
        barter_code = RunGuarded(child, RunBarter);
      });
  EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
  ASSERT_EQ(s.launcher.starts.size(), 1u);
  EXPECT_EQ(s.launcher.starts[0].program, "Barter.exe");
  EXPECT_EQ(barter_code, kExitNormal);

  const std::string out = s.Output();
  const size_t view = out.find("^C3View your Character"_w, out.find("Come back soon"));
  ASSERT_NE(view, std::string::npos);
  const std::string sheet = out.substr(view);
  EXPECT_NE(sheet.find("^C3Cash:^C2 260 "_w), std::string::npos);  // 300 - 40 + 0 for the matches
  EXPECT_NE(sheet.find("^C2Henry .44 Rifle"_w), std::string::npos);
  EXPECT_EQ(sheet.find("Matches"), std::string::npos);
  EXPECT_TRUE(out.ends_with(testing::Loading("Test BBS")));
  EXPECT_EQ(game.Record(1).Cash, 260);
}

TEST(DoorStartsBarter, ACallerWithoutACharacterIsSentBackToTheMenu) {
  BarterGame game({});
  testing::WriteFile(game.dir / "BARTER.EXE", "");
  // The blank answers the post's pause; 5 then has to reach the door's menu.
  testing::Session s(game.dir.path(),
                     "2"
                     " "
                     "5");
  s.launcher = testing::FakeLauncher(
      [&](const std::filesystem::path& cwd, std::string_view, std::string_view) {
        Context child{s.line, s.clock, s.launcher, s.screen, cwd};
        RunGuarded(child, RunBarter);
      });
  EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
  const std::string out = s.Output();
  // The message follows the door's heading directly, and the screen is cleared as soon as the
  // pause ends.
  EXPECT_NE(out.find("^C3Enter The Dustwhistler Trading Post"_w
                     "^C6You need a character first! Create one from the main menu.^C1\r\n"
                     "^C3[PAUSE]\x1b[2J"_w),
            std::string::npos);
  // The visit must not create a character.
  EXPECT_EQ(game.CharacterBytes(), "");
}

}  // namespace
}  // namespace dwx::barter_test

#endif
