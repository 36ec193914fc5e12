#pragma once
// Damage points and the 28 roll modifiers, recomputed from the statistics before every sheet or
// menu.

#include <array>
#include <cstdint>

#include "common/character.h"

namespace dwx {

using RollModifiers = std::array<int16_t, kSkillCount + 1>;  // [1..28]

// Sets rec.DamagePoints and every roll modifier (16-bit arithmetic, division truncating to zero).
void ComputeDerived(CharacterRecord& rec, RollModifiers& roll_modifier);

}  // namespace dwx
