#include "common/sheet.h"

#include <string>

#include "common/console.h"
#include "common/tables.h"
#include "common/wwiv.h"

namespace dwx {

namespace {

constexpr int kInventoryRows = 20;
constexpr int kSpecialRows = 3;
constexpr int kLeftCellWidth = 31;
constexpr size_t kSpecialTextWidth = 30;

// Guards the index into ItemCatalogue: zero, a negative number or one past the catalogue is shown
// as an empty slot.
bool IsCatalogueItem(int16_t number) { return number >= 1 && number <= kItemCount; }

// Left cell of a catalogue row: 31 characters on screen either way.
void InventoryLeftCell(Console& con, int16_t number) {
  if (!IsCatalogueItem(number)) {
    con.Write(std::string(kLeftCellWidth, ' '));
    return;
  }
  con.Write("^C2"_w);
  con.Write(ItemCatalogue[number]);
  // For the cell to come to 31, entries up to kLastWeapon must be 31 characters wide and later
  // ones 23.
  if (number > kLastWeapon) con.Write("        ");
}

// Ends the row even when the slot is empty; no padding is needed as nothing follows.
void InventoryRightCell(Console& con, int16_t number) {
  if (IsCatalogueItem(number)) {
    con.Write("  ^C2"_w);
    con.Write(ItemCatalogue[number]);
  }
  con.WriteLine();
}

// Left cell of a special-items row: 33 characters on screen either way.
void SpecialLeftCell(Console& con, const std::string& text) {
  if (text.empty()) {
    con.Write(std::string(kSpecialTextWidth + 3, ' '));
    return;
  }
  con.Write("^C2"_w);
  con.WriteText(text);
  con.Write("   ");
  if (text.size() < kSpecialTextWidth) con.Write(std::string(kSpecialTextWidth - text.size(), ' '));
}

void SpecialRightCell(Console& con, const std::string& text) {
  if (!text.empty()) {
    con.Write("^C2"_w);
    con.WriteText(text);
  }
  con.WriteLine();
}

}  // namespace

void SheetHead(Console& con, const ConfigRecord& cfg, const CharacterRecord& rec) {
  con.Write("^C4"_w);
  con.Write(cfg.BbsName);
  con.Write(", ");
  con.Write(cfg.NetworkName);
  con.Write(" @");
  con.Write(cfg.NetworkNode);
  con.WriteLine("^C3"_w);

  con.Write("^C3User Number:^C2 "_w);
  con.Write(rec.UserNumber);
  con.Write("^C3 ^C3User Name:^C2 "_w);
  con.WriteTextLine(rec.UserName);

  con.Write("^C3Character Name:^C2 "_w);
  con.WriteTextLine(rec.CharacterName);
}

void StatsPage(Console& con, const ConfigRecord& cfg, const CharacterRecord& rec) {
  con.ClearScreen();
  SheetHead(con, cfg, rec);

  con.Write("^C3Skill Points:^C2 "_w);
  con.Write(rec.SkillPoints);
  con.Write(" ^C3Generation Points:^C2 "_w);
  con.Write(rec.GenerationPoints);
  con.Write(" ^C3Damage Points:^C2 "_w);
  con.Write(rec.DamagePoints);
  con.Write(" ^C3Wounds:^C2 "_w);
  con.Write(rec.Wounds);
  con.WriteLine();

  con.Write("^C3Strength:^C2 "_w);
  con.Write(rec.Strength);
  con.Write(" ^C3Agility: ^C2"_w);
  con.Write(rec.Agility);
  con.Write("^C3 Intelligence:^C2 "_w);
  con.Write(rec.Intelligence);
  con.Write(" ^C3Concentration:^C2 "_w);
  con.Write(rec.Concentration);
  con.Write(" ^C3Charisma:^C2 "_w);
  con.Write(rec.Charisma);
  con.WriteLine();

  con.Write("^C3Age:^C2 "_w);
  con.Write(rec.Age);
  con.Write(" ^C3Race:^C2 "_w);
  con.WriteText(rec.Race);
  con.Write(" ^C3Height:^C2 "_w);
  con.WriteText(rec.Height);
  con.Write(" ^C3Weight:^C2 "_w);
  con.WriteTextLine(rec.Weight);

  con.Write("^C3Cash:^C2 "_w);
  con.Write(rec.Cash);
  con.Write(" ^C3Languages: "_w);
  const std::string& first = rec.Languages[1];
  const std::string& second = rec.Languages[2];
  if (!first.empty()) {
    con.Write("^C2"_w);
    con.WriteText(first);
  }
  if (!first.empty() && !second.empty()) {
    con.Write(" and ");
    con.WriteText(second);
  } else {
    con.Write("^C2"_w);
    con.WriteText(second);
  }
  con.WriteLine(".");
}

void SkillsPage(Console& con, const ConfigRecord& cfg, const CharacterRecord& rec,
                const RollModifiers& roll_modifier) {
  con.ClearScreen();
  SheetHead(con, cfg, rec);
  con.WriteLine("^C3Skills:                     Skill Bonus:   Penalty/Bonus:   Roll Modifier:"_w);
  int n = 0;
  for (int i = 1; i <= kSkillCount; ++i) {
    if (rec.SkillStatus[i] != 1 && rec.SkillStatus[i] != 2) continue;
    ++n;
    // The head takes rows 1 to 3 and the titles row 4, so the first skill listed (n = 1) is on row
    // 5; a change to SheetHead's line count must change this offset. n counts the skills shown,
    // not i, so skipped ones leave no gaps.
    con.GotoXY(1, n + 4);
    con.Write("^C1"_w);
    con.Write(SkillTable[i]);
    con.GotoXY(31, n + 4);
    con.Write("^C2"_w);
    con.Write(rec.SkillBonus[i]);
    con.GotoXY(48, n + 4);
    con.Write("^C5"_w);
    con.Write(rec.PenaltyBonus[i]);
    con.GotoXY(65, n + 4);
    con.Write("^C7"_w);
    con.Write(roll_modifier[i]);
    con.WriteLine();
  }
}

void EquipmentPage(Console& con, const ConfigRecord& cfg, const CharacterRecord& rec) {
  con.ClearScreen();
  SheetHead(con, cfg, rec);
  con.WriteLine("^C7                        Equipment List"_w);
  con.WriteLine();

  // Set by any filled slot in either list; empty rows are still written, and <None> comes below
  // them.
  bool any = false;
  for (int r = 1; r <= kInventoryRows; ++r) {
    // Row r shows slots 2r - 1 and 2r: row 1 has 1 and 2, row 20 has 39 and 40.
    const int16_t left = rec.Inventory[2 * r - 1];
    const int16_t right = rec.Inventory[2 * r];
    any = any || IsCatalogueItem(left) || IsCatalogueItem(right);
    InventoryLeftCell(con, left);
    InventoryRightCell(con, right);
  }
  for (int r = 1; r <= kSpecialRows; ++r) {
    const std::string& left = rec.SpecialItems[2 * r - 1];
    any = any || !left.empty();
    SpecialLeftCell(con, left);
    // Keeps an odd item count from reading past the last slot: with 5 items, row 3 would need slot
    // 6. Such a row gets no right cell to end it, and the WriteLine after the loop does so.
    if (2 * r <= kSpecialItemCount) {
      const std::string& right = rec.SpecialItems[2 * r];
      any = any || !right.empty();
      SpecialRightCell(con, right);
    }
  }
  con.WriteLine();
  if (!any) con.WriteLine("^C3<None>"_w);
  con.WriteLine();
}

}  // namespace dwx
