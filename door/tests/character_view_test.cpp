#include <gtest/gtest.h>

#include "door/door.h"
#include "door_fixture.h"
#include "platform/exit.h"

namespace dwx::door_test {
namespace {

// The part of s between the first occurrence of from and the next occurrence of to after it.
std::string Between(const std::string& s, std::string_view from, std::string_view to) {
  const size_t a = s.find(from);
  if (a == std::string::npos) return "<missing start>";
  const size_t b = s.find(to, a + from.size());
  if (b == std::string::npos) return "<missing end>";
  return s.substr(a + from.size(), b - a - from.size());
}

TEST(DoorCharacterView, DefaultCharacterPagesWithPauses) {
  testing::TempDir dir;
  WriteConfig(dir.path());
  WriteChain(dir.path(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD");  // 40 characters
  testing::Session s(dir.path(), "3abc5");
  EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
  const std::string out = s.Output();

  const std::string view =
      Between(out, "^C5Choice> ^C3View your Character"_w, "\x1b[2J\r\n\r\n\r\n\r\n\r\n");
  // Three pages, each starting with a clear screen; the pages keep their pauses.
  ASSERT_EQ(view.rfind("\x1b[2J", 0), 0u) << view;
  EXPECT_NE(
      view.find("^C3User Number:^C2 5^C3 ^C3User Name:^C2 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\r\n"_w),
      std::string::npos);
  EXPECT_NE(view.find("^C3Damage Points:^C2 3 "_w), std::string::npos);
  EXPECT_NE(view.find("^C3Languages: ^C2English^C2.\r\n\r\n^C3[Pause]\r\n\x1b[2J"_w),
            std::string::npos);
  EXPECT_NE(view.find("Roll Modifier:\r\n\r\n^C3[Pause]\r\n\x1b[2J"_w), std::string::npos);
  EXPECT_TRUE(view.ends_with("^C3<None>\r\n\r\n^C3[PAUSE]"_w)) << view;
  // The key at each pause is only a pause key: after the third, the menu and the quit.
  EXPECT_TRUE(out.ends_with(MainMenu() + QuitBytes()));
}

TEST(DoorCharacterView, ShowsTheStoredRecordOfTheCaller) {
  testing::TempDir dir;
  WriteGameDir(dir.path());
  CharacterRecord other = CallerWithCash(1);
  other.UserNumber = 9;
  CharacterRecord mine = CallerWithCash(450);
  mine.Strength = 15;
  mine.Agility = 10;
  mine.Concentration = 7;
  mine.DamagePoints = 0;  // recomputed before the sheet is drawn
  mine.Inventory[1] = 9;
  testing::WriteFile(dir / "G7.DAT", RecordBytes(other) + RecordBytes(mine));
  testing::Session s(dir.path(), "3   5");
  EXPECT_EQ(RunGuarded(s.ctx, RunDoor), kExitNormal);
  const std::string out = s.Output();
  EXPECT_NE(out.find("^C3Damage Points:^C2 32 "_w), std::string::npos);
  EXPECT_NE(out.find("^C3Cash:^C2 450 "_w), std::string::npos);
  EXPECT_NE(out.find("^C2Colt .45"_w), std::string::npos);
  EXPECT_EQ(out.find("<None>"), std::string::npos);
  EXPECT_EQ(testing::ReadFile(dir / "G7.DAT"), RecordBytes(other) + RecordBytes(mine));
}

}  // namespace
}  // namespace dwx::door_test
