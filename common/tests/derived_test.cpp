#include "common/derived.h"

#include <gtest/gtest.h>

namespace dwx {
namespace {

CharacterRecord WithStats(int16_t str, int16_t agi, int16_t intel, int16_t con, int16_t cha) {
  CharacterRecord rec;
  rec.Strength = str;
  rec.Agility = agi;
  rec.Intelligence = intel;
  rec.Concentration = con;
  rec.Charisma = cha;
  return rec;
}

TEST(ComputeDerived, DefaultCharacter) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, 1, "Joe");
  RollModifiers roll{};
  ComputeDerived(rec, roll);
  EXPECT_EQ(rec.DamagePoints, 3);
  for (int i = 1; i <= kSkillCount; ++i) EXPECT_EQ(roll[i], 1) << i;
}

TEST(ComputeDerived, BaseOfEverySkill) {
  // Distinct statistics, so every base tells which statistics it was built from.
  CharacterRecord rec = WithStats(/*str=*/15, /*agi=*/10, /*int=*/12, /*con=*/7, /*cha=*/4);
  RollModifiers roll{};
  ComputeDerived(rec, roll);
  EXPECT_EQ(rec.DamagePoints, 32);
  const int16_t expected[kSkillCount + 1] = {
      0,
      9,   // 1  (Int + Con) / 2
      10,  // 2  Agi
      12,  // 3  (Agi + Str) / 2
      12,  // 4  (Str + Agi) / 2
      10,  // 5  Agi
      5,   // 6  (Cha + Con) / 2
      11,  // 7  (Int + Agi) / 2
      12,  // 8  Int
      12,  // 9  Int
      12,  // 10 Int
      10,  // 11 Agi
      15,  // 12 Str
      11,  // 13 (Int + Agi) / 2
      10,  // 14 Agi
      12,  // 15 Int
      12,  // 16 Int
      8,   // 17 (Int + Cha) / 2
      11,  // 18 (Int + Agi) / 2
      9,   // 19 (Int + Con) / 2
      9,   // 20 (Int + Con) / 2
      10,  // 21 Agi
      12,  // 22 Int
      10,  // 23 Agi
      8,   // 24 (Int + Cha) / 2
      8,   // 25 (Agi + Con) / 2
      9,   // 26 (Int + Con) / 2
      10,  // 27 Agi
      12,  // 28 Int
  };
  for (int i = 1; i <= kSkillCount; ++i) EXPECT_EQ(roll[i], expected[i]) << "skill " << i;
}

TEST(ComputeDerived, BonusesAddAfterTheHalving) {
  CharacterRecord rec = WithStats(9, 1, 4, 5, 1);
  rec.SkillBonus[12] = 3;
  rec.PenaltyBonus[12] = -1;
  rec.SkillBonus[1] = 1;  // (4 + 5) / 2 = 4, then + 1; never (4 + 5 + 1) / 2
  RollModifiers roll{};
  ComputeDerived(rec, roll);
  EXPECT_EQ(roll[12], 11);
  EXPECT_EQ(roll[1], 5);
}

TEST(ComputeDerived, NegativeSumsTruncateTowardZero) {
  CharacterRecord rec = WithStats(1, 1, -4, 1, 1);  // Int + Con = -3
  RollModifiers roll{};
  ComputeDerived(rec, roll);
  EXPECT_EQ(roll[1], -1);
  EXPECT_EQ(roll[8], -4);
}

TEST(ComputeDerived, SixteenBitSums) {
  CharacterRecord rec = WithStats(32767, 1, 1, 0, 1);
  RollModifiers roll{};
  ComputeDerived(rec, roll);
  EXPECT_EQ(rec.DamagePoints, -32768);
  EXPECT_EQ(roll[3], -16384);  // (1 + 32767) wraps to -32768 before the halving
}

}  // namespace
}  // namespace dwx
