#include <gtest/gtest.h>

#include <array>

#include "common/wwiv.h"
#include "creator/tests/chargen_fixture.h"

namespace dwx::chargen_test {
namespace {

// Race modifiers after a race is applied, one column per race, for all 28 skills; skills the
// race never touches are marked 9.
constexpr int kUntouched = 9;
constexpr std::array<std::array<int, 5>, 29> kExpectedModifiers = {{
    {},
    {0, 0, 0, 1, 0},      // 1 Agriculture
    {9, 9, 9, 9, 9},      // 2
    {0, 2, 1, 0, 0},      // 3 Archery
    {0, 0, 0, 2, 1},      // 4 Black Smithing
    {9, 9, 9, 9, 9},      // 5
    {9, 9, 9, 9, 9},      // 6
    {0, 0, 0, 1, 0},      // 7 Cow Hand
    {0, -1, -1, -1, -1},  // 8
    {0, -1, -1, -1, -1},  // 9
    {0, -1, -1, -1, -1},  // 10
    {9, 9, 9, 9, 9},      // 11
    {9, 9, 9, 9, 9},      // 12
    {0, -1, -1, -1, -1},  // 13
    {0, 2, 1, 0, 0},      // 14 Horse Riding
    {0, 1, 0, -1, -1},    // 15 Indian Customs
    {0, -1, -1, -1, -1},  // 16
    {0, -1, -1, -1, -1},  // 17
    {0, -1, -1, -1, -1},  // 18
    {0, 1, 0, -1, -1},    // 19 Perception
    {9, 9, 9, 9, 9},      // 20
    {0, -1, -1, -1, -1},  // 21
    {9, 9, 9, 9, 9},      // 22
    {0, -1, -1, -1, -1},  // 23
    {9, 9, 9, 9, 9},      // 24
    {0, 0, 0, 1, 1},      // 25 Survival
    {0, 0, 0, 2, 1},      // 26 Swimming
    {0, -1, -1, -1, -1},  // 27
    {0, 1, 0, -1, -1},    // 28 Tracking
}};

// Runs R with the given keys on rec.
std::string Choose(CharacterRecord& rec, std::string keys) {
  CommandSession t(std::move(keys));
  ChooseRace(t.con, rec);
  return t.Output();
}

TEST(ChooseRace, EachRaceFromANewCharacter) {
  struct Case {
    std::string keys;
    int column;
    const char* race;
    const char* lang1;
    const char* lang2;
    int16_t cash;
    std::array<int, 2> natural;  // 0: none
  };
  const Case cases[] = {
      {"1", 0, "American", "English", "", 300, {0, 0}},
      {"2"
       "11\r",
       1,
       "Sioux",
       "",
       "Sioux",
       260,
       {3, 15}},
      {"3"
       "1\r",
       2,
       "Half-Apache",
       "English",
       "Apache",
       260,
       {3, 15}},
      {"4", 3, "Mexican", "", "Spanish", 280, {1, 7}},
      {"5", 4, "Half-Mexican", "English", "Spanish", 280, {1, 7}},
  };
  for (const auto& c : cases) {
    CharacterRecord rec = DefaultCharacter(1);
    for (int n = 1; n <= kSkillCount; ++n) rec.PenaltyBonus[n] = kUntouched;
    Choose(rec, c.keys);
    EXPECT_EQ(rec.Race, c.race);
    EXPECT_EQ(rec.Languages[1], c.lang1) << c.race;
    EXPECT_EQ(rec.Languages[2], c.lang2) << c.race;
    EXPECT_EQ(rec.Cash, c.cash) << c.race;
    EXPECT_EQ(rec.SkillPoints, 1000) << c.race;
    for (int n = 1; n <= kSkillCount; ++n) {
      const bool natural = n == c.natural[0] || n == c.natural[1];
      EXPECT_EQ(rec.SkillStatus[n], natural ? 2 : 0) << c.race << " skill " << n;
      EXPECT_EQ(rec.SkillBonus[n], natural ? 1 : 0) << c.race << " skill " << n;
      EXPECT_EQ(rec.PenaltyBonus[n], kExpectedModifiers[n][c.column]) << c.race << " skill " << n;
    }
  }
}

TEST(ChooseRace, UndoingARace) {
  // Mexican, then American: 300 cash again, natural skills gone, modifiers cleared.
  CharacterRecord rec = DefaultCharacter(1);
  Choose(rec, "4");
  Choose(rec, "1");
  const CharacterRecord fresh = DefaultCharacter(1);
  EXPECT_EQ(Bytes(rec), Bytes(fresh));

  // Every other key undoes the race the same way, Escape and a cursor key too.
  for (const std::string key : {"\x1b", "9", "0", "x", "\x1b[A"}) {
    CharacterRecord r = DefaultCharacter(1);
    Choose(r,
           "3"
           "6\r");
    Choose(r, key);
    EXPECT_EQ(Bytes(r), Bytes(fresh));
  }
}

TEST(ChooseRace, CashOnUndo) {
  struct Case {
    const char* race;
    int16_t cash;
    std::string keys;
    int16_t expect;
  };
  const Case cases[] = {
      {"Mexican", 150, "1", 150},  // changed cash stays
      {"Mexican", 150,
       "2"
       "3\r",
       260},                       // a new Indian gets 260 whatever
      {"Mexican", 260, "1", 300},  // 260 on any race but American counts as Indian cash
      {"Half-Mexican", 280, "1", 300},
      {"Cheyenne", 260, "1", 300},
      {"Half-Crow", 280, "1", 280},  // 280 only counts for the Mexican races
      {"American", 260, "1", 260},
      {"Mexican", 280, "4", 280},
  };
  for (const auto& c : cases) {
    CharacterRecord rec = DefaultCharacter(1);
    rec.Race = c.race;
    rec.Cash = c.cash;
    Choose(rec, c.keys);
    EXPECT_EQ(rec.Cash, c.expect) << c.race << " " << c.cash << " then " << c.keys;
  }
}

TEST(ChooseRace, BoughtSkillsBecomeNaturalAndAreLostWithTheRace) {
  CharacterRecord rec = DefaultCharacter(1);
  rec.SkillStatus[3] = 1;  // Archery bought and raised to 3: 150 points spent
  rec.SkillBonus[3] = 3;
  rec.SkillPoints = 850;
  Choose(rec,
         "3"
         "2\r");
  EXPECT_EQ(rec.SkillPoints, 950);  // the price of the skill comes back
  EXPECT_EQ(rec.SkillStatus[3], 2);
  EXPECT_EQ(rec.SkillBonus[3], 3);
  EXPECT_EQ(rec.SkillStatus[15], 2);
  EXPECT_EQ(rec.SkillBonus[15], 1);

  // Same race again: the levels fall back to 1.
  Choose(rec,
         "3"
         "2\r");
  EXPECT_EQ(rec.SkillBonus[3], 1);
  EXPECT_EQ(rec.SkillPoints, 950);

  // Another race: both skills gone, the levels' points not returned.
  rec.SkillBonus[3] = 3;
  Choose(rec, "5");
  EXPECT_EQ(rec.SkillStatus[3], 0);
  EXPECT_EQ(rec.SkillBonus[3], 0);
  EXPECT_EQ(rec.SkillStatus[15], 0);
  EXPECT_EQ(rec.SkillPoints, 950);

  // A bought skill untouched by the undo: Agriculture bought before becoming Mexican.
  CharacterRecord farmer = DefaultCharacter(1);
  farmer.SkillStatus[1] = 1;
  farmer.SkillBonus[1] = 2;
  farmer.SkillPoints = 100;
  farmer.SkillStatus[4] = 1;  // Black Smithing: bought, not a race skill
  farmer.SkillBonus[4] = 1;
  Choose(farmer, "4");
  EXPECT_EQ(farmer.SkillPoints, 200);
  EXPECT_EQ(farmer.SkillBonus[1], 2);
  EXPECT_EQ(farmer.SkillStatus[7], 2);
  Choose(farmer, "1");
  EXPECT_EQ(farmer.SkillStatus[1], 0);
  EXPECT_EQ(farmer.SkillStatus[4], 1);
  EXPECT_EQ(farmer.SkillBonus[4], 1);
}

TEST(ChooseRace, RefundStopsAt32767) {
  CharacterRecord rec = DefaultCharacter(1);
  rec.SkillStatus[1] = 1;
  rec.SkillBonus[1] = 1;
  rec.SkillStatus[7] = 1;
  rec.SkillBonus[7] = 1;
  rec.SkillPoints = 32700;
  Choose(rec, "4");
  EXPECT_EQ(rec.SkillPoints, 32767);
}

TEST(ChooseRace, ScreensAndTheTribeLoop) {
  CharacterRecord rec = DefaultCharacter(1);
  const std::string out = Choose(rec,
                                 "2"
                                 "0\r12\rabc\r\r 11 \r-1\r7\r");
  EXPECT_EQ(rec.Race, "Kiowa");
  const std::string race_screen = std::string(
      "\x1b[2J\r\n^C31:^C2 American\r\n^C32:^C2 Indian\r\n^C33:^C2 Half-Indian\r\n"
      "^C34:^C2 Mexican\r\n^C35:^C2 Half-Mexican\r\n\r\n^C1Choose your characters race.\r\n"_w);
  const std::string tribes = std::string(
      "\x1b[2J\r\n"
      "^C31:^C2 Apache   ^C3 2:^C2 Arapaho   ^C3 3:^C2 Cherokee   ^C3 4:^C2 Cheyenne\r\n"
      "^C35:^C2 Comanche ^C3 6:^C2 Crow      ^C3 7:^C2 Kiowa      ^C3 8:^C2 Mandan\r\n"
      "^C39:^C2 Navaho   ^C310:^C2 Pawnee    ^C311:^C2 Sioux\r\n"
      "  \r\n"
      "^C1Which Tribe?\r\n"_w);
  EXPECT_EQ(out, race_screen + tribes + "0\r\n" + tribes + "12\r\n" + tribes + "abc\r\n" + tribes +
                     "\r\n" + tribes + " 11 \r\n" + tribes + "-1\r\n" + tribes + "7\r\n");
}

}  // namespace
}  // namespace dwx::chargen_test
