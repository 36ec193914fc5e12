// Character record codec: decode, encode, decode again gives the same fields; encoding is stable;
// a record whose length bytes are all within their capacities comes back byte for byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/character.h"
#include "fuzz/check.h"
#include "testing/record_layout.h"

namespace {

bool SameFields(const dwx::CharacterRecord& a, const dwx::CharacterRecord& b) {
  return a.UserNumber == b.UserNumber && a.UserName == b.UserName &&
         a.CharacterName == b.CharacterName && a.DamagePoints == b.DamagePoints &&
         a.Wounds == b.Wounds && a.Strength == b.Strength && a.Agility == b.Agility &&
         a.Intelligence == b.Intelligence && a.Concentration == b.Concentration &&
         a.Charisma == b.Charisma && a.Age == b.Age && a.Race == b.Race && a.Height == b.Height &&
         a.Weight == b.Weight && a.SkillPoints == b.SkillPoints &&
         a.GenerationPoints == b.GenerationPoints && a.Cash == b.Cash &&
         std::equal(a.SkillStatus.begin() + 1, a.SkillStatus.end(), b.SkillStatus.begin() + 1) &&
         std::equal(a.SkillBonus.begin() + 1, a.SkillBonus.end(), b.SkillBonus.begin() + 1) &&
         a.Languages[1] == b.Languages[1] && a.Languages[2] == b.Languages[2] &&
         std::equal(a.PenaltyBonus.begin() + 1, a.PenaltyBonus.end(), b.PenaltyBonus.begin() + 1) &&
         std::equal(a.Inventory.begin() + 1, a.Inventory.end(), b.Inventory.begin() + 1) &&
         std::equal(a.SpecialItems.begin() + 1, a.SpecialItems.end(), b.SpecialItems.begin() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dwx::RecordBytes input{};  // short inputs are padded with zeros, the rest is cut
  std::copy_n(data, std::min(size, input.size()), input.begin());

  const dwx::CharacterRecord first = dwx::DecodeCharacter(input);
  const dwx::RecordBytes encoded = dwx::EncodeCharacter(first);
  const dwx::CharacterRecord second = dwx::DecodeCharacter(encoded);
  FUZZ_REQUIRE(SameFields(first, second));
  FUZZ_REQUIRE(dwx::EncodeCharacter(second) == encoded);

  bool within = true;
  for (const dwx::testing::TextField& s : dwx::testing::record::kTexts) {
    FUZZ_REQUIRE(encoded[s.at] <= s.cap);
    within = within && input[s.at] <= s.cap;
  }
  if (within) FUZZ_REQUIRE(encoded == input);
  return 0;
}
