#pragma once
// The game directory random callers play in: DWX.CFG, CHAIN.TXT, character files full of other
// callers' records, the program files the door looks for and the help texts. And the creator's
// rules, checked on a saved record.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "testing/game_dir.h"
#include "testing/session.h"
#include "tests/random_callers/random_input.h"

namespace dwx::random_callers {

// A character file as a list of records, each its 1769 bytes.
using Records = std::vector<std::string>;

// A caller's character that obeys the creator's rules: statistics 1 to 15 bought with the 40
// generation points, natural skills of its race, a few bought skills.
CharacterRecord RuleAbidingCharacter(Rng& rng, int16_t user);

// Another caller's record as a file from the field holds it: any content, old bytes left beyond
// the strings' lengths, now and then a length byte past its capacity.
std::string OtherCallerBytes(Rng& rng, int16_t user);
// A free slot: user number 0 over the bytes of a character that was deleted.
std::string FreeSlotBytes(Rng& rng);

std::string RecordBytesOf(const CharacterRecord& rec);
CharacterRecord DecodeBytes(const std::string& bytes);
int16_t UserNumberOf(const std::string& bytes);

// Generation points plus the cost of the five statistics (a statistic v costs v - 1).
int GenerationTotal(const CharacterRecord& rec);
// What a record made by the creator must hold; empty when it does, else the broken rule.
std::string BrokenCreatorRule(const CharacterRecord& rec, int generation_total);

// The file bytes of records.
std::string Joined(const Records& records);
// Splits file bytes into records (a partial record at the end is dropped).
Records SplitRecords(const std::string& bytes);

class RandomGame : public testing::GameDir {
 public:
  RandomGame();  // the help texts and the program files the door and the hand-off look for

  std::filesystem::path CharacterFile(const std::string& node = "1") const;

  void WriteConfig(int16_t use_ar);
  void WriteChain(int16_t user, const std::string& name);
  // Records, or no file at all when missing.
  void WriteCharacterFile(const Records& records, bool missing = false,
                          const std::string& node = "1");
  std::string ReadCharacterFile(const std::string& node = "1") const;
  bool Exists(const std::string& name) const;
  void SetProgramPresent(const std::string& name, bool present) const;
  void Remove(const std::string& name) const;

  static constexpr const char* kPassword = "SECRET";
};

}  // namespace dwx::random_callers
