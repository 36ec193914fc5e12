#pragma once
// The roster bulletin: the characters of this BBS, or of every BBS whose character file the
// game holds, in an order the sysop picks, as a bulletin in any output format.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "platform/clock.h"
#include "roster/page_formats.h"

namespace dwx {

// One character as the roster shows it (texts as stored).
struct RosterEntry {
  int16_t user = 0;
  std::string name, race;
  int16_t cash = 0, damage_points = 0;
  std::array<int16_t, kSkillCount + 1> level{};  // [1..28], 0 for a skill not had
};

// The characters of one character file.
struct RosterBbs {
  std::string node;  // as in the file's name G<node>.DAT
  bool own = false;  // this BBS's own file
  std::vector<RosterEntry> entries;
};

struct RosterOrder {
  enum class Key { kName, kCash, kSkill } key = Key::kName;
  int skill = 0;  // 1..28 with kSkill
};

// "name", "cash", or a skill's name (any case) or number 1 to 28; false for anything else.
bool ParseRosterOrder(std::string_view text, RosterOrder& order);

// The skill's name without its padding.
std::string_view SkillName(int skill);

// The occupied records of one character file, read under its shared lock a block at a time (a
// write left unfinished is recovered first, as by every reader). A missing file has none.
std::vector<RosterEntry> ReadRosterEntries(const std::filesystem::path& file);

// This BBS's file, and with league every G<digits>.DAT of the game directory: the own file
// first, the others by node number.
std::vector<RosterBbs> ReadRoster(const std::filesystem::path& cwd, const ConfigRecord& cfg,
                                  bool league);

void SortRoster(std::vector<RosterEntry>& entries, const RosterOrder& order);

// The skills had, best first (the skill sorted by first, when it is had), ties in table order.
std::vector<int> BestSkills(const RosterEntry& entry, const RosterOrder& order);

// The bulletin of sorted sections.
std::string RosterBulletin(const std::vector<RosterBbs>& sections, const ConfigRecord& cfg,
                           const RosterOrder& order, OutputFormat format, bool league,
                           const LocalDateTime& now);

}  // namespace dwx
