// Command B: buying, raising and selling skills with skill points.
#include <cstdint>

#include "common/console.h"
#include "common/entry.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "creator/skill_prices.h"

namespace dwx {

namespace {

// Values of SkillStatus. A bought skill can be raised or sold, a natural one only raised, and the
// race code relies on the same numbers.
constexpr int16_t kNotHad = 0;
constexpr int16_t kBought = 1;
constexpr int16_t kNatural = 2;

void DrawSkillsScreen(Console& con, const CharacterRecord& rec) {
  con.ClearScreen();
  con.WriteLine(
      "^C3 1:^C2 Agriculture   ^C3 2:^C2 Ambidexterity  ^C3 3:^C2 Archery        ^C3 4:^C2 Black "
      "Smithing"_w);
  con.WriteLine(
      "^C3 5:^C2 Climbing      ^C3 6:^C2 Con            ^C3 7:^C2 Cow Hand       ^C3 8:^C2 "
      "Demolitions"_w);
  con.WriteLine(
      "^C3 9:^C2 First Aid     ^C310:^C2 Gambling       ^C311:^C2 Hand Guns      ^C312:^C2 "
      "Hand-to-Hand Combat"_w);
  con.WriteLine(
      "^C313:^C2 Horsemanship  ^C314:^C2 Horse Riding   ^C315:^C2 Indian Customs ^C316:^C2 Law"_w);
  con.WriteLine(
      "^C317:^C2 Leadership    ^C318:^C2 Lockpicking/   ^C319:^C2 Perception     ^C320:^C2 "
      "QuickDraw"_w);
  con.WriteLine("^C2                      Safecracking"_w);
  con.WriteLine(
      "^C321:^C2 Reading and   ^C322:^C2 Rifles and     ^C323:^C2 Seduction      ^C324:^C2 "
      "Stealth"_w);
  con.WriteLine("^C2    Writing           Shotguns"_w);
  con.WriteLine(
      "^C325:^C2 Survival      ^C326:^C2 Swimming       ^C327:^C2 Teamster       ^C328:^C2 "
      "Tracking"_w);
  con.WriteLine("  ");
  con.Write("^C1You have^C7 "_w);
  con.Write(rec.SkillPoints);
  con.WriteLine("^C1 skill points left."_w);
  con.WriteLine("  ");
  con.WriteLine(
      "^C2<^C3#^C2>^C1 of skill to buy/sell/update or ^C2<^C3Q^C2>^C1 to quit back to main "
      "menu."_w);
}

// Asks whether to sell a bought skill; on Y gives back everything it cost. True when sold.
bool OfferSale(Console& con, CharacterRecord& rec, int n) {
  con.WriteLine();
  con.WriteLine("^C5You already have that skill. Do you wish to sell it?^C3 [^C2Y/N^C3]"_w);
  // Any key but Y keeps the skill, and the entry goes on to the level question so that it can be
  // raised.
  if (KeyEntry(con) != 'Y') return false;
  // A skill at level 3 returns 100 + 20 + 30 = 150 points. The refund is worked out from
  // SkillBonus, so it must come before the level is cleared below.
  rec.SkillPoints = Saturate16(int64_t{rec.SkillPoints} + SaleRefund(rec.SkillBonus[n]));
  rec.SkillStatus[n] = kNotHad;
  rec.SkillBonus[n] = 0;
  return true;
}

// There is no pause here because the level question follows at once: a natural skill cannot be
// sold but can still be raised.
void RefuseNaturalSale(Console& con) {
  con.WriteLine();
  con.WriteLine("^C6You already have that skill, and may not get rid of it."_w);
}

void RefuseNewSkill(Console& con) {
  con.WriteLine();
  con.WriteLine("^C6You do not have enough for a new skill."_w);
  Pause(con);
}

void RefuseLowerLevel(Console& con) {
  con.WriteLine(
      "^C6You must sell that skill in order to get it at a lower skill bonus value.^C1"_w);
  Pause(con);
}

// One entry of the screen. False when the caller quits.
bool HandleSkillEntry(Console& con, CharacterRecord& rec) {
  const std::string line = con.ReadLine(255);
  if (line == "Q" || line == "q") return false;
  const int n = ParseLineNumber(line);
  // A number outside the list just draws the screen again, without a message.
  if (n < 1 || n > kSkillCount) return true;

  bool skill_sold = false;
  if (rec.SkillStatus[n] == kBought) skill_sold = OfferSale(con, rec, n);
  if (rec.SkillStatus[n] == kNatural) RefuseNaturalSale(con);
  // After a sale the status is kNotHad, so going on from here would buy the same skill straight
  // back.
  if (skill_sold) return true;

  if (rec.SkillStatus[n] == kNotHad) {
    // Exactly 100 points are enough. Past this check the subtraction below cannot go under zero,
    // so its cast loses nothing.
    if (int64_t{rec.SkillPoints} - kNewSkillPrice < 0) {
      RefuseNewSkill(con);
      return true;
    }
    // The skill is bought at level 1 before the level is asked. A level that is then refused
    // leaves it at level 1 with the 100 points spent.
    rec.SkillStatus[n] = kBought;
    rec.SkillBonus[n] = 1;
    rec.SkillPoints = static_cast<int16_t>(rec.SkillPoints - kNewSkillPrice);
  }

  con.WriteLine();
  con.WriteLine("^C1What Skill Level?^C7"_w);
  const int16_t level = LineNumberEntry(con);
  const int16_t current = rec.SkillBonus[n];
  if (level < 1) {
    con.WriteLine();
    con.WriteLine("^C6Must be 1 or higher!^C1"_w);
    // Level 1 is left out of this test so that answering 1 for a skill just bought ends quietly in
    // the empty branch further down.
    Pause(con);
  } else if (level == current && level > 1) {
    con.WriteLine();
    con.WriteLine("^C6You already have it at that skill level!^C1"_w);
    Pause(con);
  } else if (level < current) {
    // Lowering would need a refund for single levels; points come back only through OfferSale,
    // which gives up the whole skill.
    RefuseLowerLevel(con);
  } else if (level == 1) {
    // already at level 1
  } else {
    // Here the level is at least 2 and above the current one, as RaisePrice requires. Going from 1
    // to 3 costs 20 + 30 = 50 points, and a price that uses up the last point is accepted.
    const int64_t left = int64_t{rec.SkillPoints} - RaisePrice(current, level);
    if (left >= 0) {
      rec.SkillPoints = Saturate16(left);
      rec.SkillBonus[n] = level;
    } else {
      con.WriteLine();
      con.WriteLine("^C6You do not have enough points for that skill level!^C1"_w);
      Pause(con);
    }
  }
  return true;
}

}  // namespace

// The screen is drawn again before each entry, so the points shown include the last purchase or
// sale. Changes stay in the record in memory.
void BuySellSkills(Console& con, CharacterRecord& rec) {
  do {
    DrawSkillsScreen(con, rec);
  } while (HandleSkillEntry(con, rec));
}

}  // namespace dwx
