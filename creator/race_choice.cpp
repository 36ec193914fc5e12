// Command R: the race, and for Indians the tribe, with their cash, languages, natural skills and
// race modifiers. The current race is undone first.
#include <array>
#include <cstdint>
#include <string>

#include "common/console.h"
#include "common/entry.h"
#include "common/tables.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "creator/skill_prices.h"

namespace dwx {

namespace {

enum Race { kAmerican = 1, kIndian, kHalfIndian, kMexican, kHalfMexican };

constexpr int16_t kNatural = 2;
constexpr int16_t kBought = 1;
constexpr int16_t kStartingCash = 300;
constexpr int16_t kIndianCash = 260;
constexpr int16_t kMexicanCash = 280;

constexpr int kAgriculture = 1, kArchery = 3, kCowHand = 7, kIndianCustoms = 15;

// Race modifiers by skill, one column per race (American, Indian, Half-Indian, Mexican,
// Half-Mexican). Skills not listed are never touched.
struct ModifierRow {
  int skill;
  std::array<int16_t, 5> by_race;
};
constexpr ModifierRow kModifiers[] = {
    {1, {0, 0, 0, 1, 0}},     {3, {0, 2, 1, 0, 0}},     {4, {0, 0, 0, 2, 1}},
    {7, {0, 0, 0, 1, 0}},     {8, {0, -1, -1, -1, -1}}, {9, {0, -1, -1, -1, -1}},
    {10, {0, -1, -1, -1, -1}}, {13, {0, -1, -1, -1, -1}}, {14, {0, 2, 1, 0, 0}},
    {15, {0, 1, 0, -1, -1}},  {16, {0, -1, -1, -1, -1}}, {17, {0, -1, -1, -1, -1}},
    {18, {0, -1, -1, -1, -1}}, {19, {0, 1, 0, -1, -1}},  {21, {0, -1, -1, -1, -1}},
    {23, {0, -1, -1, -1, -1}}, {25, {0, 0, 0, 1, 1}},    {26, {0, 0, 0, 2, 1}},
    {27, {0, -1, -1, -1, -1}}, {28, {0, 1, 0, -1, -1}},
};

void UndoRace(CharacterRecord& rec) {
  if (rec.Race == "Mexican" && rec.Cash == kMexicanCash) rec.Cash = kStartingCash;
  if (rec.Race == "Half-Mexican" && rec.Cash == kMexicanCash) rec.Cash = kStartingCash;
  if (rec.Race != "American" && rec.Cash == kIndianCash) rec.Cash = kStartingCash;
  rec.Race = "American";
  rec.Languages[1] = "English";
  rec.Languages[2].clear();
  for (int n : {kAgriculture, kCowHand, kArchery, kIndianCustoms}) {
    if (rec.SkillStatus[n] == kNatural) {
      rec.SkillBonus[n] = 0;
      rec.SkillStatus[n] = 0;
    }
  }
  for (const auto& row : kModifiers) rec.PenaltyBonus[row.skill] = 0;
}

void ApplyModifiers(CharacterRecord& rec, int race) {
  for (const auto& row : kModifiers) rec.PenaltyBonus[row.skill] = row.by_race[race - 1];
}

// A bought skill's price comes back; the skill becomes natural and keeps its level.
void GiveNaturalSkill(CharacterRecord& rec, int n) {
  if (rec.SkillBonus[n] == 0) rec.SkillBonus[n] = 1;
  if (rec.SkillStatus[n] == kBought) {
    rec.SkillPoints = Saturate16(int64_t{rec.SkillPoints} + kNewSkillPrice);
  }
  rec.SkillStatus[n] = kNatural;
}

int AskRace(Console& con) {
  con.ClearScreen();
  con.WriteLine();
  con.WriteLine("^C31:^C2 American"_w);
  con.WriteLine("^C32:^C2 Indian"_w);
  con.WriteLine("^C33:^C2 Half-Indian"_w);
  con.WriteLine("^C34:^C2 Mexican"_w);
  con.WriteLine("^C35:^C2 Half-Mexican"_w);
  con.WriteLine();
  con.WriteLine("^C1Choose your characters race."_w);
  const uint8_t key = KeyEntry(con);
  return (key >= '0' && key <= '9') ? key - '0' : 0;
}

int AskTribe(Console& con) {
  for (;;) {
    con.ClearScreen();
    con.WriteLine();
    con.WriteLine(
        "^C31:^C2 Apache   ^C3 2:^C2 Arapaho   ^C3 3:^C2 Cherokee   ^C3 4:^C2 Cheyenne"_w);
    con.WriteLine("^C35:^C2 Comanche ^C3 6:^C2 Crow      ^C3 7:^C2 Kiowa      ^C3 8:^C2 Mandan"_w);
    con.WriteLine("^C39:^C2 Navaho   ^C310:^C2 Pawnee    ^C311:^C2 Sioux"_w);
    con.WriteLine("  ");
    con.WriteLine("^C1Which Tribe?"_w);
    const int tribe = LineNumberEntry(con);
    if (tribe >= 1 && tribe <= kTribeCount) return tribe;
  }
}

void BecomeMexican(CharacterRecord& rec, int race) {
  rec.Race = race == kMexican ? "Mexican" : "Half-Mexican";
  rec.Languages[1] = race == kMexican ? "" : "English";
  rec.Languages[2] = "Spanish";
  for (int n : {kAgriculture, kCowHand}) GiveNaturalSkill(rec, n);
  ApplyModifiers(rec, race);
  rec.Cash = kMexicanCash;
}

void BecomeIndian(Console& con, CharacterRecord& rec, int race) {
  const std::string tribe(TribeTable[AskTribe(con)]);
  for (int n : {kArchery, kIndianCustoms}) GiveNaturalSkill(rec, n);
  rec.Cash = kIndianCash;
  if (race == kIndian) {
    rec.Languages[1].clear();
    rec.Languages[2] = tribe;
    rec.Race = tribe;
  } else {
    rec.Languages[1] = "English";
    rec.Languages[2] = tribe;
    rec.Race = "Half-" + tribe;
  }
  ApplyModifiers(rec, race);
}

}  // namespace

void ChooseRace(Console& con, CharacterRecord& rec) {
  UndoRace(rec);
  const int race = AskRace(con);
  if (race == kMexican || race == kHalfMexican) {
    BecomeMexican(rec, race);
  } else if (race == kIndian || race == kHalfIndian) {
    BecomeIndian(con, rec, race);
  }
}

}  // namespace dwx
