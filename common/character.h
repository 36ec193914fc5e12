#pragma once
// The character record: 1769 bytes, one per character, in the node's character file.
// Arrays are numbered as the game numbers them: element 0 is unused.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "store/store.h"

namespace dwx {

constexpr int kSkillCount = 28;
constexpr int kInventorySlots = 40;
constexpr int kSpecialItemCount = 5;

struct CharacterRecord {
  int16_t UserNumber = 0;                                       // 0,    0 marks a free slot
  std::string UserName;                                         // 2,    string[30]
  std::string CharacterName;                                    // 33,   string[30]
  int16_t DamagePoints = 0;                                     // 64
  int16_t Wounds = 0;                                           // 66
  int16_t Strength = 0;                                         // 68
  int16_t Agility = 0;                                          // 70
  int16_t Intelligence = 0;                                     // 72
  int16_t Concentration = 0;                                    // 74
  int16_t Charisma = 0;                                         // 76
  int16_t Age = 0;                                              // 78
  std::string Race;                                             // 80,   string[255]
  std::string Height;                                           // 336,  string[255]
  std::string Weight;                                           // 592,  string[255]
  int16_t SkillPoints = 0;                                      // 848
  int16_t GenerationPoints = 0;                                 // 850
  int16_t Cash = 0;                                             // 852
  std::array<int16_t, kSkillCount + 1> SkillStatus{};           // 854,  [1..28]
  std::array<int16_t, kSkillCount + 1> SkillBonus{};            // 910,  [1..28]
  std::array<std::string, 3> Languages;                         // 966,  string[255][1..2]
  std::array<int16_t, kSkillCount + 1> PenaltyBonus{};          // 1478, [1..28]
  std::array<int16_t, kInventorySlots + 1> Inventory{};         // 1534, [1..40]
  std::array<std::string, kSpecialItemCount + 1> SpecialItems;  // 1614, string[30][1..5]
  std::array<uint8_t, kRecordSize>
      raw{};  // the bytes as read; the encoder writes the fields over them
};

CharacterRecord DecodeCharacter(std::span<const uint8_t, kRecordSize> bytes);
RecordBytes EncodeCharacter(const CharacterRecord& rec);

// The new-character defaults for user u with BBS name n (cut to 30 characters).
void MakeDefaultCharacter(CharacterRecord& rec, int16_t user_number, std::string_view bbs_name);

}  // namespace dwx
