/*
 * Converts a character between its fixed 1769-byte record and a struct with named fields, and
 * fills in a new character. Decoding and encoding walk the same offset tables, so the two
 * directions cannot disagree about where a field lies. The bytes as read travel along in the
 * struct, and encoding writes the fields over a copy of them.
 */
#include "common/character.h"

#include <algorithm>

#include "common/pstring.h"

namespace dwx {

namespace {

struct IntField {
  int16_t CharacterRecord::*member;
  size_t offset;
};

// Offsets are the file format: changing one makes existing character files read wrongly. A field
// added to a table is both read and written without further code.
constexpr IntField kIntFields[] = {
    {&CharacterRecord::UserNumber, 0},
    {&CharacterRecord::DamagePoints, 64},
    {&CharacterRecord::Wounds, 66},
    {&CharacterRecord::Strength, 68},
    {&CharacterRecord::Agility, 70},
    {&CharacterRecord::Intelligence, 72},
    {&CharacterRecord::Concentration, 74},
    {&CharacterRecord::Charisma, 76},
    {&CharacterRecord::Age, 78},
    {&CharacterRecord::SkillPoints, 848},
    {&CharacterRecord::GenerationPoints, 850},
    {&CharacterRecord::Cash, 852},
};

struct StringField {
  std::string CharacterRecord::*member;
  size_t offset;
  // The most characters the string can hold. On disk it takes one byte more, for the length:
  // UserName at 2 with cap 30 fills bytes 2 to 32, and CharacterName starts at 33.
  size_t cap;
};

constexpr StringField kStringFields[] = {
    {&CharacterRecord::UserName, 2, 30},  {&CharacterRecord::CharacterName, 33, 30},
    {&CharacterRecord::Race, 80, 255},    {&CharacterRecord::Height, 336, 255},
    {&CharacterRecord::Weight, 592, 255},
};

using SkillArray = std::array<int16_t, kSkillCount + 1>;
struct SkillArrayField {
  SkillArray CharacterRecord::*member;
  size_t offset;
};

constexpr SkillArrayField kSkillArrays[] = {
    {&CharacterRecord::SkillStatus, 854},
    {&CharacterRecord::SkillBonus, 910},
    {&CharacterRecord::PenaltyBonus, 1478},
};

// The parts join without gaps: two languages of 256 bytes run from 966 to 1478, 28 penalties to
// 1534, 40 inventory slots to 1614, and five items of 31 bytes to 1769, the record size.
constexpr size_t kLanguagesOffset = 966;
constexpr size_t kLanguageCap = 255;
constexpr size_t kInventoryOffset = 1534;
constexpr size_t kSpecialItemsOffset = 1614;
constexpr size_t kSpecialItemCap = 30;

}  // namespace

CharacterRecord DecodeCharacter(std::span<const uint8_t, kRecordSize> bytes) {
  CharacterRecord rec;
  std::copy(bytes.begin(), bytes.end(), rec.raw.begin());
  for (const auto& f : kIntFields) rec.*f.member = GetInt16(bytes, f.offset);
  for (const auto& f : kStringFields) rec.*f.member = GetPString(bytes, f.offset, f.cap);
  for (const auto& f : kSkillArrays) {
    // Element 0 has no place in the file, so element i is stored at position i - 1 and element 0
    // keeps its initial zero.
    for (int i = 1; i <= kSkillCount; ++i) {
      (rec.*f.member)[i] = GetInt16(bytes, f.offset + 2 * (i - 1));
    }
  }
  for (int i = 1; i <= 2; ++i) {
    rec.Languages[i] =
        GetPString(bytes, kLanguagesOffset + (kLanguageCap + 1) * (i - 1), kLanguageCap);
  }
  for (int i = 1; i <= kInventorySlots; ++i) {
    rec.Inventory[i] = GetInt16(bytes, kInventoryOffset + 2 * (i - 1));
  }
  for (int i = 1; i <= kSpecialItemCount; ++i) {
    rec.SpecialItems[i] =
        GetPString(bytes, kSpecialItemsOffset + (kSpecialItemCap + 1) * (i - 1), kSpecialItemCap);
  }
  return rec;
}

RecordBytes EncodeCharacter(const CharacterRecord& rec) {
  // Starts from the bytes as read, so whatever the field writers leave untouched goes back
  // unchanged.
  RecordBytes bytes = rec.raw;
  for (const auto& f : kIntFields) PutInt16(bytes, f.offset, rec.*f.member);
  for (const auto& f : kStringFields) PutPString(bytes, f.offset, f.cap, rec.*f.member);
  for (const auto& f : kSkillArrays) {
    for (int i = 1; i <= kSkillCount; ++i) {
      PutInt16(bytes, f.offset + 2 * (i - 1), (rec.*f.member)[i]);
    }
  }
  for (int i = 1; i <= 2; ++i) {
    PutPString(bytes, kLanguagesOffset + (kLanguageCap + 1) * (i - 1), kLanguageCap,
               rec.Languages[i]);
  }
  for (int i = 1; i <= kInventorySlots; ++i) {
    PutInt16(bytes, kInventoryOffset + 2 * (i - 1), rec.Inventory[i]);
  }
  for (int i = 1; i <= kSpecialItemCount; ++i) {
    PutPString(bytes, kSpecialItemsOffset + (kSpecialItemCap + 1) * (i - 1), kSpecialItemCap,
               rec.SpecialItems[i]);
  }
  return bytes;
}

// Sets each field, so a rec that held another character before carries nothing over.
void MakeDefaultCharacter(CharacterRecord& rec, int16_t user_number, std::string_view bbs_name) {
  rec.raw.fill(0);  // a new record: paddings and unused string bytes are zero
  rec.UserNumber = user_number;
  rec.UserName = std::string(bbs_name.substr(0, 30));
  rec.CharacterName.clear();
  rec.Height.clear();
  rec.Weight.clear();
  rec.DamagePoints = 0;
  rec.Wounds = 0;
  rec.Age = 0;
  rec.Strength = rec.Agility = rec.Intelligence = rec.Concentration = rec.Charisma = 1;
  rec.Race = "American";
  rec.SkillPoints = 1000;
  rec.GenerationPoints = 40;
  rec.Cash = 300;
  rec.SkillStatus.fill(0);
  rec.SkillBonus.fill(0);
  rec.PenaltyBonus.fill(0);
  // The first entry is the unused element 0: English is language 1, and language 2 is empty.
  rec.Languages = {"", "English", ""};
  rec.Inventory.fill(0);
  for (auto& item : rec.SpecialItems) item.clear();
}

}  // namespace dwx
