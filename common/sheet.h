#pragma once
// The character sheet: a three-line head and the statistics, skills and equipment pages.
// Each page starts with ClearScreen; none writes a pause (the programs add their own endings).

#include "common/character.h"
#include "common/config.h"
#include "common/derived.h"

namespace dwx {

class Console;

void SheetHead(Console& con, const ConfigRecord& cfg, const CharacterRecord& rec);
void StatsPage(Console& con, const ConfigRecord& cfg, const CharacterRecord& rec);
void SkillsPage(Console& con, const ConfigRecord& cfg, const CharacterRecord& rec,
                const RollModifiers& roll_modifier);
void EquipmentPage(Console& con, const ConfigRecord& cfg, const CharacterRecord& rec);

}  // namespace dwx
