#pragma once
// The character record: 1769 bytes, one per character, in the node's character file.
// Arrays are numbered as the game numbers them: element 0 is unused.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dwx {

constexpr size_t kRecordSize = 1769;
// A character file holds at most this many records, one for each user number: bytes past them
// are never read as records, and no record is written there.
constexpr int32_t kMaxRecords = 32767;

// The whole records in a file of size bytes, at most kMaxRecords (none for a negative size).
constexpr int32_t WholeRecords(int64_t size) {
  if (size <= 0) return 0;
  const int64_t whole = size / static_cast<int64_t>(kRecordSize);
  return whole < kMaxRecords ? static_cast<int32_t>(whole) : kMaxRecords;
}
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

using RecordBytes = std::array<uint8_t, kRecordSize>;

CharacterRecord DecodeCharacter(std::span<const uint8_t, kRecordSize> bytes);
RecordBytes EncodeCharacter(const CharacterRecord& rec);

// The new-character defaults for user u with BBS name n (cut to 30 characters).
void MakeDefaultCharacter(CharacterRecord& rec, int16_t user_number, std::string_view bbs_name);

}  // namespace dwx
