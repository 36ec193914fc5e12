#include "tests/random_callers/game_files.h"

#include <algorithm>
#include <array>

#include "common/tables.h"
#include "testing/game_config.h"
#include "testing/record_layout.h"

namespace dwx::random_callers {

namespace {

// May be empty. Only printable ASCII is drawn, so a text never brings a line feed or colour code
// into the output that the tests check.
std::string RandomText(Rng& rng, int max_length) {
  std::string text;
  const int n = rng.Between(0, max_length);
  for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(rng.Between(' ', '~')));
  return text;
}

int16_t Small(Rng& rng, int lo, int hi) { return static_cast<int16_t>(rng.Between(lo, hi)); }

// Status 2 marks a natural skill, 1 a bought one. The level starts at 1 because BrokenCreatorRule
// rejects a skill that has a status but level 0.
void GiveNatural(Rng& rng, CharacterRecord& rec, int skill) {
  rec.SkillStatus[skill] = 2;
  rec.SkillBonus[skill] = Small(rng, 1, 4);
}

}  // namespace

CharacterRecord RuleAbidingCharacter(Rng& rng, int16_t user) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, "CALLER " + std::to_string(user));
  // A statistic costs its value less 1, and each draw is capped by what is left: with 3 points
  // left it is at most 4, and once none are left the rest are 1. The budget so never goes below 0.
  int budget = 40;
  for (int16_t* stat :
       {&rec.Strength, &rec.Agility, &rec.Concentration, &rec.Intelligence, &rec.Charisma}) {
    *stat = Small(rng, 1, std::min(15, 1 + budget));
    budget -= *stat - 1;
  }
  // What was not spent stays here, which makes GenerationTotal exactly 40 for each character built
  // this way.
  rec.GenerationPoints = static_cast<int16_t>(budget);
  rec.DamagePoints = static_cast<int16_t>(rec.Strength + rec.Agility + rec.Concentration);
  // Draws 0 to 4: two in five for each of the two groups below, and one in five keeps the default
  // race.
  switch (rng.Below(5)) {
    case 1:
    case 2: {  // Indian or Half-Indian
      const bool half = rng.Chance(50);
      const std::string tribe(TribeTable[static_cast<size_t>(rng.Between(1, kTribeCount))]);
      rec.Race = half ? "Half-" + tribe : tribe;
      rec.Languages = {"", half ? "English" : "", tribe};
      rec.Cash = 260;
      GiveNatural(rng, rec, 3);
      GiveNatural(rng, rec, 15);
      break;
    }
    case 3:
    case 4: {  // Mexican or Half-Mexican
      const bool half = rng.Chance(50);
      rec.Race = half ? "Half-Mexican" : "Mexican";
      rec.Languages = {"", half ? "English" : "", "Spanish"};
      rec.Cash = 280;
      GiveNatural(rng, rec, 1);
      GiveNatural(rng, rec, 7);
      break;
    }
    default:
      break;
  }
  const int bought = rng.Between(0, 4);
  for (int i = 0; i < bought; ++i) {
    const int skill = rng.Between(1, kSkillCount);
    // A skill that is natural or already bought is left as it is, so fewer than the drawn number
    // may be added.
    if (rec.SkillStatus[skill] != 0) continue;
    rec.SkillStatus[skill] = 1;
    rec.SkillBonus[skill] = Small(rng, 1, 6);
  }
  // The sysop may have given far more points than a new character has, up to the field's end.
  rec.SkillPoints = rng.Chance(10) ? Small(rng, 32000, 32767) : Small(rng, 0, 1000);
  // Replaces the cash set by race above, so it has to come after the switch.
  if (rng.Chance(30)) rec.Cash = Small(rng, 0, 3000);
  rec.CharacterName = RandomText(rng, 30);
  rec.Age = Small(rng, 0, 90);
  rec.Height = RandomText(rng, 12);
  rec.Weight = RandomText(rng, 12);
  const int items = rng.Between(0, 12);
  for (int i = 0; i < items; ++i) {
    // The same slot can be drawn twice; the later item then replaces the earlier one.
    rec.Inventory[static_cast<size_t>(rng.Between(1, kInventorySlots))] = Small(rng, 1, kItemCount);
  }
  for (int i = 1; i <= kSpecialItemCount; ++i) {
    if (rng.Chance(20)) rec.SpecialItems[static_cast<size_t>(i)] = RandomText(rng, 30);
  }
  return rec;
}

std::string OtherCallerBytes(Rng& rng, int16_t user) {
  CharacterRecord rec = RuleAbidingCharacter(rng, user);
  if (rng.Chance(30)) {  // the sysop's editor obeys no rules
    rec.Strength = Small(rng, -5, 40);
    rec.GenerationPoints = Small(rng, -100, 100);
    rec.SkillPoints = Small(rng, -500, 30000);
    rec.Wounds = Small(rng, 0, 20);
  }
  std::string bytes = RecordBytesOf(rec);
  // Old bytes beyond each text's length, as records that were edited over the years hold them.
  for (const testing::TextField& f : testing::record::kTexts) {
    const size_t length = static_cast<uint8_t>(bytes[f.at]);
    for (size_t i = f.at + 1 + length; i <= f.at + f.cap; ++i) {
      bytes[i] = static_cast<char>(rng.Below(256));
    }
  }
  if (rng.Chance(10)) {  // a length byte past its capacity
    const auto& texts = testing::record::kTexts;
    const testing::TextField& f =
        texts[static_cast<size_t>(rng.Below(static_cast<int>(std::size(texts))))];
    if (f.cap < 255) bytes[f.at] = static_cast<char>(rng.Between(static_cast<int>(f.cap) + 1, 255));
  }
  return bytes;
}

std::string FreeSlotBytes(Rng& rng) {
  std::string bytes = OtherCallerBytes(rng, 1);
  // Both bytes of the user number must be zero, as some users have a zero low byte alone.
  bytes[0] = bytes[1] = 0;
  return bytes;
}

std::string RecordBytesOf(const CharacterRecord& rec) {
  const RecordBytes b = EncodeCharacter(rec);
  return std::string(b.begin(), b.end());
}

CharacterRecord DecodeBytes(const std::string& bytes) {
  RecordBytes b{};
  // The string must hold at least kRecordSize bytes; further bytes are ignored.
  std::copy_n(bytes.begin(), kRecordSize, b.begin());
  return DecodeCharacter(b);
}

int16_t UserNumberOf(const std::string& bytes) {
  // Low byte first: 0xE8 0x03 gives 1000. The casts keep a low byte above 127 from spreading its
  // sign over the high byte.
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[0]) |
                              (static_cast<uint8_t>(bytes[1]) << 8));
}

int GenerationTotal(const CharacterRecord& rec) {
  return rec.GenerationPoints + (rec.Strength - 1) + (rec.Agility - 1) + (rec.Concentration - 1) +
         (rec.Intelligence - 1) + (rec.Charisma - 1);
}

// Reports the first broken rule only. The expected total is the one from before the session, since
// the creator may move points between statistics but not make or lose them.
std::string BrokenCreatorRule(const CharacterRecord& rec, int generation_total) {
  const std::array<std::pair<const char*, int16_t>, 5> stats = {
      {{"Strength", rec.Strength},
       {"Agility", rec.Agility},
       {"Concentration", rec.Concentration},
       {"Intelligence", rec.Intelligence},
       {"Charisma", rec.Charisma}}};
  for (const auto& [name, value] : stats) {
    if (value < 1 || value > 15) return std::string(name) + " is " + std::to_string(value);
  }
  if (rec.GenerationPoints < 0) {
    return "generation points are " + std::to_string(rec.GenerationPoints);
  }
  if (GenerationTotal(rec) != generation_total) {
    return "generation points plus the statistics' cost are " +
           std::to_string(GenerationTotal(rec)) + ", were " + std::to_string(generation_total);
  }
  if (rec.SkillPoints < 0) return "skill points are " + std::to_string(rec.SkillPoints);
  for (int n = 1; n <= kSkillCount; ++n) {
    const int status = rec.SkillStatus[static_cast<size_t>(n)];
    const int level = rec.SkillBonus[static_cast<size_t>(n)];
    // Status and level must be both zero or both set: a level without a status is as wrong as the
    // reverse.
    if (status < 0 || status > 2 || level < 0 || (status == 0) != (level == 0)) {
      return "skill " + std::to_string(n) + " has status " + std::to_string(status) + " at level " +
             std::to_string(level);
    }
  }
  return {};
}

std::string Joined(const Records& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r;
  return bytes;
}

Records SplitRecords(const std::string& bytes) {
  Records records;
  // Adding on the left avoids an unsigned subtraction that would wrap for input shorter than a
  // record. 3600 bytes give two records and drop 62.
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    records.push_back(bytes.substr(at, kRecordSize));
  }
  return records;
}

namespace {

ConfigRecord RandomConfig(int16_t use_ar) {
  ConfigRecord cfg = testing::GameConfig("Random Gulch");
  cfg.ArLetter = "C";
  cfg.DataPath = "DATA";
  cfg.UseAr = use_ar;
  cfg.GmPassword = RandomGame::kPassword;
  return cfg;
}

}  // namespace

RandomGame::RandomGame() : GameDir(RandomConfig(1)) {
  const std::filesystem::path help = std::filesystem::path(DWX_SOURCE_DIR) / "data" / "help";
  for (const auto& entry : std::filesystem::directory_iterator(help)) {
    std::filesystem::copy_file(entry.path(), path() / entry.path().filename());
  }
  // The door and the hand-off only look for these; the test's launcher runs the programs.
  for (const char* program : {"CHARGEN.EXE", "BARTER.EXE", "ARGRANT.EXE", "ARREVOKE.EXE"}) {
    testing::WriteFile(path() / program, "");
  }
}

std::filesystem::path RandomGame::CharacterFile(const std::string& node) const {
  return path() / ("G" + node + ".DAT");
}

void RandomGame::WriteConfig(int16_t use_ar) {
  // Replaces the whole configuration, so changes made to cfg beforehand are lost.
  cfg = RandomConfig(use_ar);
  // The class name is needed because the overload here hides the base's function.
  GameDir::WriteConfig();
}

void RandomGame::WriteChain(int16_t user, const std::string& name) {
  testing::WriteFile(path() / "CHAIN.TXT", std::to_string(user) + "\r\n" + name + "\r\n");
}

void RandomGame::WriteCharacterFile(const Records& records, bool missing, const std::string& node) {
  // One directory serves many sessions, so the file of an earlier one has to be deleted, not just
  // left unwritten.
  if (missing) {
    Remove("G" + node + ".DAT");
    return;
  }
  testing::WriteFile(CharacterFile(node), Joined(records));
}

std::string RandomGame::ReadCharacterFile(const std::string& node) const {
  return testing::ReadFile(CharacterFile(node));
}

bool RandomGame::Exists(const std::string& name) const {
  return std::filesystem::exists(path() / name);
}

void RandomGame::SetProgramPresent(const std::string& name, bool present) const {
  if (present) {
    testing::WriteFile(path() / name, "");
  } else {
    Remove(name);
  }
}

void RandomGame::Remove(const std::string& name) const {
  // With the error code, removing a file that is not there does nothing, and other failures do not
  // throw.
  std::error_code ec;
  std::filesystem::remove(path() / name, ec);
}

}  // namespace dwx::random_callers
