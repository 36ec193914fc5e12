#pragma once
// The byte layouts of the character record (1769 bytes of G<node>.DAT) and of DWX.CFG (187
// bytes), as the old programs wrote them: the tests' one statement of the fields' offsets, kept
// apart from the codecs, which the tests check against it. A number is two bytes, the low one
// first; a text is a length byte and then its capacity of characters.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dwx::testing {

// A text field: its length byte's offset and its capacity.
struct TextField {
  size_t at, cap;
};

namespace record {

inline constexpr size_t kUserNumber = 0;
inline constexpr TextField kUserName{2, 30}, kCharacterName{33, 30};
inline constexpr size_t kDamagePoints = 64, kWounds = 66, kStrength = 68, kAgility = 70,
                        kIntelligence = 72, kConcentration = 74, kCharisma = 76, kAge = 78;
inline constexpr TextField kRace{80, 255}, kHeight{336, 255}, kWeight{592, 255};
inline constexpr size_t kSkillPoints = 848, kGenerationPoints = 850, kCash = 852;
// The arrays, numbered from 1 as the game numbers them: skills 1 to 28, inventory slots 1 to 40,
// languages 1 and 2, special items 1 to 5.
constexpr size_t SkillStatus(int n) { return 854 + 2 * static_cast<size_t>(n - 1); }
constexpr size_t SkillBonus(int n) { return 910 + 2 * static_cast<size_t>(n - 1); }
constexpr TextField Languages(int n) { return {966 + 256 * static_cast<size_t>(n - 1), 255}; }
constexpr size_t PenaltyBonus(int n) { return 1478 + 2 * static_cast<size_t>(n - 1); }
constexpr size_t Inventory(int n) { return 1534 + 2 * static_cast<size_t>(n - 1); }
constexpr TextField SpecialItems(int n) { return {1614 + 31 * static_cast<size_t>(n - 1), 30}; }

// Every text field, in the record's order.
inline constexpr TextField kTexts[] = {
    kUserName,       kCharacterName,  kRace,           kHeight,
    kWeight,         Languages(1),    Languages(2),    SpecialItems(1),
    SpecialItems(2), SpecialItems(3), SpecialItems(4), SpecialItems(5),
};

}  // namespace record

namespace config {

inline constexpr TextField kBbsName{0, 30}, kChainPath{31, 30}, kGamePath{62, 30},
    kNetworkName{93, 10}, kNetworkNode{104, 5}, kArLetter{110, 1}, kDataPath{112, 30};
inline constexpr size_t kUseAr = 143;
inline constexpr TextField kGmPassword{145, 30};
inline constexpr size_t kReserved = 176;  // to the end: bytes no program reads

// Every text field, in the file's order.
inline constexpr TextField kTexts[] = {kBbsName,     kChainPath, kGamePath, kNetworkName,
                                       kNetworkNode, kArLetter,  kDataPath, kGmPassword};

}  // namespace config

// The number at offset at of bytes, and a number written there.
inline int16_t Int16At(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                              (static_cast<uint8_t>(bytes[at + 1]) << 8));
}
inline void SetInt16(std::string& bytes, size_t at, int16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

}  // namespace dwx::testing
