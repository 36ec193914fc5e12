// Command R: the race, and for Indians the tribe, with their cash, languages, natural skills and
// race modifiers. The current race is undone first.
#include <array>
#include <cstdint>
#include <string>

#include "common/console.h"
#include "common/race_screens.h"
#include "common/tables.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "creator/skill_prices.h"

namespace dwx {

namespace {

// The values are the digits on the race screen and, less one, the columns of kModifiers, so the
// three must keep the same order.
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
  // Skill number as shown on the skills screen, counted from 1, used directly as the index into
  // PenaltyBonus.
  int skill;
  std::array<int16_t, 5> by_race;
};
constexpr ModifierRow kModifiers[] = {
    {1, {0, 0, 0, 1, 0}},      {3, {0, 2, 1, 0, 0}},      {4, {0, 0, 0, 2, 1}},
    {7, {0, 0, 0, 1, 0}},      {8, {0, -1, -1, -1, -1}},  {9, {0, -1, -1, -1, -1}},
    {10, {0, -1, -1, -1, -1}}, {13, {0, -1, -1, -1, -1}}, {14, {0, 2, 1, 0, 0}},
    {15, {0, 1, 0, -1, -1}},   {16, {0, -1, -1, -1, -1}}, {17, {0, -1, -1, -1, -1}},
    {18, {0, -1, -1, -1, -1}}, {19, {0, 1, 0, -1, -1}},   {21, {0, -1, -1, -1, -1}},
    {23, {0, -1, -1, -1, -1}}, {25, {0, 0, 0, 1, 1}},     {26, {0, 0, 0, 2, 1}},
    {27, {0, -1, -1, -1, -1}}, {28, {0, 1, 0, -1, -1}},
};

// Cash returns to 300 only while it still equals what a race gave: a Mexican with 280 gets 300,
// one with 150 keeps 150. The cash tests read the old race, so they must come before Race is
// overwritten.
void UndoRace(CharacterRecord& rec) {
  if (rec.Race == "Mexican" && rec.Cash == kMexicanCash) rec.Cash = kStartingCash;
  if (rec.Race == "Half-Mexican" && rec.Cash == kMexicanCash) rec.Cash = kStartingCash;
  // Tribes are recognised by exclusion, so 260 counts as Indian cash on any race but American,
  // Mexican included.
  if (rec.Race != "American" && rec.Cash == kIndianCash) rec.Cash = kStartingCash;
  rec.Race = "American";
  rec.Languages[1] = "English";
  rec.Languages[2].clear();
  for (int n : {kAgriculture, kCowHand, kArchery, kIndianCustoms}) {
    // Only natural skills are taken away, with no refund for levels raised on them; a bought one
    // stays bought.
    if (rec.SkillStatus[n] == kNatural) {
      rec.SkillBonus[n] = 0;
      rec.SkillStatus[n] = 0;
    }
  }
  for (const auto& row : kModifiers) rec.PenaltyBonus[row.skill] = 0;
}

// The race must be 1 to 5. Half-Indian is 3 and reads column 2, so Archery gets 1.
void ApplyModifiers(CharacterRecord& rec, int race) {
  for (const auto& row : kModifiers) rec.PenaltyBonus[row.skill] = row.by_race[race - 1];
}

// A bought skill's price comes back; the skill becomes natural and keeps its level.
void GiveNaturalSkill(CharacterRecord& rec, int n) {
  // A skill not had starts at level 1; one bought and raised to 3 stays at 3.
  if (rec.SkillBonus[n] == 0) rec.SkillBonus[n] = 1;
  if (rec.SkillStatus[n] == kBought) {
    // Only the first 100 points come back, not the cost of the levels: Archery bought and raised
    // to 3 cost 150 and returns 100.
    rec.SkillPoints = Saturate16(int64_t{rec.SkillPoints} + kNewSkillPrice);
  }
  rec.SkillStatus[n] = kNatural;
}

void BecomeMexican(CharacterRecord& rec, int race) {
  rec.Race = race == kMexican ? "Mexican" : "Half-Mexican";
  rec.Languages[1] = race == kMexican ? "" : "English";
  rec.Languages[2] = "Spanish";
  for (int n : {kAgriculture, kCowHand}) GiveNaturalSkill(rec, n);
  ApplyModifiers(rec, race);
  // Set whatever the character held before, so even changed cash becomes 280.
  rec.Cash = kMexicanCash;
}

void BecomeIndian(Console& con, CharacterRecord& rec, int race) {
  // With race 3 and tribe 4 the character becomes Half-Cheyenne, speaking English and Cheyenne.
  const std::string tribe(TribeTable[AskTribe(con, "  ")]);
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
  // Undoing comes before the question, so a key that picks no race leaves the character American.
  // Choosing the same race again also passes through here and drops its natural skills back to
  // level 1.
  UndoRace(rec);
  const int race = AskRace(con, "^C1Choose your characters race."_w);
  if (race == kMexican || race == kHalfMexican) {
    BecomeMexican(rec, race);
  } else if (race == kIndian || race == kHalfIndian) {
    BecomeIndian(con, rec, race);
  }
}

}  // namespace dwx
