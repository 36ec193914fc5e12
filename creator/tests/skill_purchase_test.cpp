#include <gtest/gtest.h>

#include "common/wwiv.h"
#include "creator/skill_prices.h"
#include "creator/tests/chargen_fixture.h"
#include "testing/screens.h"

namespace dwx::chargen_test {
namespace {

using testing::kPause;
std::string Msg(std::string_view text) { return std::string(text) + "\r\n"; }

// The expected values fit 5 * (to * (to + 1) - from * (from + 1)), which is 10 * n points for the
// step up to level n: 1 to 3 costs 20 + 30 = 50. A sale returns the full price, 100 + 90 = 190 at
// level 4, and levels below 1 count as level 1.
TEST(SkillPrices, AreExact) {
  EXPECT_EQ(RaisePrice(1, 2), 20);
  EXPECT_EQ(RaisePrice(1, 3), 50);
  EXPECT_EQ(RaisePrice(4, 5), 50);
  EXPECT_EQ(kNewSkillPrice + RaisePrice(1, 5), 240);
  EXPECT_EQ(kNewSkillPrice + RaisePrice(1, 13), 1000);
  // The result, 5368545270, does not even fit 32 bits, which is why the comparison is made in
  // int64_t.
  EXPECT_EQ(RaisePrice(1, 32767), 5 * (int64_t{32767} * 32768 - 2));  // far past 16 bits
  EXPECT_EQ(SaleRefund(1), 100);
  EXPECT_EQ(SaleRefund(4), 190);
  EXPECT_EQ(SaleRefund(0), 100);
  EXPECT_EQ(SaleRefund(-3), 100);
}

TEST(BuySellSkills, ScreenAndFirstPurchase) {
  // Buy skill 1 at level 1 (900 left), asked for level 3 at once: 50 more.
  CommandSession t("1\r3\rq\r");
  CharacterRecord rec = DefaultCharacter(1);
  BuySellSkills(t.con, rec);
  EXPECT_EQ(rec.SkillStatus[1], 1);
  EXPECT_EQ(rec.SkillBonus[1], 3);
  EXPECT_EQ(rec.SkillPoints, 850);
  // The screen text is split around the points, so that the same two pieces serve for the screen
  // with 1000 and the one with 850. The 900 in between never appears, because the level is asked
  // before the screen is drawn again.
  const std::string screen_head = std::string(
      "\x1b[2J"
      "^C3 1:^C2 Agriculture   ^C3 2:^C2 Ambidexterity  ^C3 3:^C2 Archery        ^C3 4:^C2 Black "
      "Smithing\r\n"
      "^C3 5:^C2 Climbing      ^C3 6:^C2 Con            ^C3 7:^C2 Cow Hand       ^C3 8:^C2 "
      "Demolitions\r\n"
      "^C3 9:^C2 First Aid     ^C310:^C2 Gambling       ^C311:^C2 Hand Guns      ^C312:^C2 "
      "Hand-to-Hand Combat\r\n"
      "^C313:^C2 Horsemanship  ^C314:^C2 Horse Riding   ^C315:^C2 Indian Customs ^C316:^C2 Law\r\n"
      "^C317:^C2 Leadership    ^C318:^C2 Lockpicking/   ^C319:^C2 Perception     ^C320:^C2 "
      "QuickDraw\r\n"
      "^C2                      Safecracking\r\n"
      "^C321:^C2 Reading and   ^C322:^C2 Rifles and     ^C323:^C2 Seduction      ^C324:^C2 "
      "Stealth\r\n"
      "^C2    Writing           Shotguns\r\n"
      "^C325:^C2 Survival      ^C326:^C2 Swimming       ^C327:^C2 Teamster       ^C328:^C2 "
      "Tracking\r\n"
      "  \r\n"
      "^C1You have^C7 "_w);
  const std::string screen_tail = std::string(
      "^C1 skill points left.\r\n"
      "  \r\n"
      "^C2<^C3#^C2>^C1 of skill to buy/sell/update or ^C2<^C3Q^C2>^C1 to quit back to main menu.\r\n"_w);
  EXPECT_EQ(t.Output(), screen_head + "1000" + screen_tail + "1\r\n\r\n" +
                            Msg("^C1What Skill Level?^C7"_w) + "3\r\n" + screen_head + "850" +
                            screen_tail + "q\r\n");
}

// Status 0 means the caller lacks the skill, 1 that it was bought, and 2 that it is a natural one
// that cannot be sold.
struct SkillCase {
  const char* what;
  int16_t status, level, points;  // skill 5 before
  std::string input;              // after the skill number's line
  int16_t expect_status, expect_level, expect_points;
  std::string message;  // written somewhere on the way, "" for none expected
};

void RunCases(const std::vector<SkillCase>& cases) {
  for (const auto& c : cases) {
    // The script must match the prompts exactly: rows that end in a pause carry an extra x for it,
    // since the pause would otherwise swallow the q that leaves the screen.
    CommandSession t("5\r" + c.input + "q\r");
    CharacterRecord rec = DefaultCharacter(1);
    rec.SkillStatus[5] = c.status;
    rec.SkillBonus[5] = c.level;
    rec.SkillPoints = c.points;
    BuySellSkills(t.con, rec);
    EXPECT_EQ(rec.SkillStatus[5], c.expect_status) << c.what;
    EXPECT_EQ(rec.SkillBonus[5], c.expect_level) << c.what;
    EXPECT_EQ(rec.SkillPoints, c.expect_points) << c.what;
    if (!c.message.empty()) {
      EXPECT_NE(t.Output().find(c.message), std::string::npos) << c.what;
    }
  }
}

const std::string kSaleQuestion =
    Msg("\r\n^C5You already have that skill. Do you wish to sell it?^C3 [^C2Y/N^C3]"_w);
const std::string kLevelQuestion = Msg("\r\n^C1What Skill Level?^C7"_w);

// Level 13 costs 100 + 900 and uses up the 1000 points, while the raise to 14 costs 1040 with 900
// left. Level 300 costs 451490, which cut to 16 bits would be -7262 and look affordable, so the
// price must be compared at full width.
TEST(BuySellSkills, Purchases) {
  RunCases({
      {"level 13 with 1000 points", 0, 0, 1000, "13\r", 1, 13, 0, ""},
      {"level 14 refused, level 1 kept", 0, 0, 1000,
       "14\r"
       "x",
       1, 1, 900, Msg("\r\n^C6You do not have enough points for that skill level!^C1"_w) + kPause},
      {"very large level", 0, 0, 1000,
       "300\r"
       "x",
       1, 1, 900, ""},
      {"largest level with the most points", 0, 0, 32767,
       "32767\r"
       "x",
       1, 1, 32667, "enough points for that skill level"},
      {"too few for a new skill", 0, 0, 99, "x", 0, 0, 99,
       Msg("\r\n^C6You do not have enough for a new skill."_w) + kPause + "\x1b[2J"},
      {"exactly enough for a new skill", 0, 0, 100, "1\r", 1, 1, 0, ""},
      {"level below 1 keeps the new skill", 0, 0, 1000,
       "0\r"
       "x",
       1, 1, 900, Msg("\r\n^C6Must be 1 or higher!^C1"_w) + kPause},
      {"a level that is no number", 0, 0, 1000,
       "three\r"
       "x",
       1, 1, 900, "Must be 1 or higher!"},
      {"level 1 on level 1: nothing", 0, 0, 1000, "1\r", 1, 1, 900,
       kLevelQuestion + "1\r\n\x1b[2J"},
  });
}

// Raising from 2 to 4 costs 30 + 40 = 70 and leaves 30 of 100. Selling level 10 returns 640, and
// 32700 + 640 would overflow the 16-bit points, so the sum is held at 32767. The y or n is taken
// as a single key without Enter.
TEST(BuySellSkills, RaisesAndSales) {
  RunCases({
      {"sale at level 4 gives back 190", 1, 4, 10, "y", 0, 0, 200, kSaleQuestion + "\x1b[2J"},
      {"sale on capital Y", 1, 1, 10, "Y", 0, 0, 110, ""},
      {"sale stops at 32767", 1, 10, 32700, "y", 0, 0, 32767, ""},
      {"no sale, then a raise", 1, 2, 100, "n4\r", 1, 4, 30, kSaleQuestion + kLevelQuestion},
      {"the current level again", 1, 3, 100,
       "n3\r"
       "x",
       1, 3, 100, Msg("\r\n^C6You already have it at that skill level!^C1"_w) + kPause},
      {"a lower level", 1, 3, 100,
       "n2\r"
       "x",
       1, 3, 100,
       "2\r\n" +
           Msg("^C6You must sell that skill in order to get it at a lower skill bonus value.^C1"_w) +
           kPause},
      {"a natural skill is never sold, but raised", 2, 1, 100, "2\r", 2, 2, 80,
       Msg("\r\n^C6You already have that skill, and may not get rid of it."_w) + kLevelQuestion},
      {"a natural skill at level 1, asked 1", 2, 1, 100, "1\r", 2, 1, 100, ""},
  });
}

TEST(BuySellSkills, EntriesThatAreNotSkills) {
  // None of these quits or changes anything; only a line of exactly q does.
  CommandSession t("0\r29\r-1\r99999\rQ \rquit\r\rQ\r");
  CharacterRecord rec = DefaultCharacter(1);
  const CharacterRecord before = rec;
  BuySellSkills(t.con, rec);
  EXPECT_EQ(Bytes(rec), Bytes(before));
  size_t screens = 0;
  for (size_t at = t.Output().find("^C1You have^C7"_w); at != std::string::npos;
       at = t.Output().find("^C1You have^C7"_w, at + 1)) {
    ++screens;
  }
  // Seven ignored entries each bring the screen back, the empty line among them, and the eighth, a
  // plain Q, leaves it.
  EXPECT_EQ(screens, 8u);
  EXPECT_EQ(t.Output().find("^C6"_w), std::string::npos);  // no message
}

}  // namespace
}  // namespace dwx::chargen_test
