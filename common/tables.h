#pragma once
// The game's fixed tables: skills, tribes, the trading-post catalogue and its prices.
// Indexed by the game's numbers; element 0 is empty.

#include <array>
#include <cstdint>
#include <string_view>

namespace dwx {

constexpr int kTribeCount = 11;
constexpr int kItemCount = 87;
constexpr int kLastWeapon = 33;

// Skill names padded with blanks to 24 characters.
extern const std::array<std::string_view, 29> SkillTable;
// Tribe names, no padding.
extern const std::array<std::string_view, kTribeCount + 1> TribeTable;
// Item names: weapons (1..33) padded to 31 characters, equipment (34..87) to 23.
extern const std::array<std::string_view, kItemCount + 1> ItemCatalogue;
extern const std::array<int16_t, kItemCount + 1> ItemPrices;

}  // namespace dwx
