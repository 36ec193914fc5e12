#pragma once
// The roster bulletin: the characters of this BBS, or of every BBS whose character file the
// game holds, in an order the sysop picks, as a bulletin in any output format.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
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

// What the order needs of one character, and its record's place: all the roster keeps of a
// character while it sorts, so that its memory does not grow with the records' texts.
struct RosterKey {
  int32_t place = 0;
  int16_t user = 0;
  int16_t key = 0;  // cash or the skill's level by those orders, 0 by name
  uint8_t name_size = 0;
  std::array<char, 30> name{};  // the name in lower case, as far as name_size
};

// One character file of the roster.
struct RosterSection {
  std::string node;  // as in the file's name G<node>.DAT
  bool own = false;  // this BBS's own file
  std::filesystem::path file;
};

struct RosterOrder {
  enum class Key { kName, kCash, kSkill } key = Key::kName;
  int skill = 0;  // 1..28 with kSkill
};

// "name", "cash", or a skill's name (any case) or number 1 to 28; false for anything else.
bool ParseRosterOrder(std::string_view text, RosterOrder& order);

// The skill's name without its padding.
std::string_view SkillName(int skill);

// This BBS's file, and with league every G<digits>.DAT of the game directory: the own file
// first, the others by node number.
std::vector<RosterSection> RosterSections(const std::filesystem::path& cwd, const ConfigRecord& cfg,
                                          bool league);

// The characters of one character file in order. The keys of the occupied records are read
// first, under the file's shared lock a block at a time (a write left unfinished is recovered
// first, as by every reader), and sorted: by name in any case, by cash or a skill's level from
// the highest, ties by name; equal names by user number (and place). Each record is read again
// when its turn comes (a few hundred at a time, in order), and shown as it then stands; one that
// no longer holds its user (deleted since) is passed over. A missing file has none.
class RosterRiders {
 public:
  RosterRiders(std::filesystem::path file, const RosterOrder& order);
  // The next character; false after the last.
  bool Next(RosterEntry& entry);

 private:
  std::filesystem::path file_;
  std::vector<RosterKey> keys_;
  size_t next_ = 0;                // the first key not read again yet
  std::deque<RosterEntry> ready_;  // read again, in order
};

// The skills had, best first (the skill sorted by first, when it is had), ties in table order.
std::vector<int> BestSkills(const RosterEntry& entry, const RosterOrder& order);

// Where the bulletin goes, a piece at a time.
using BulletinPut = std::function<void(std::string_view bytes)>;

// The bulletin of the sections, each read as its turn comes, handed to put in pieces of some
// 64 KiB, so that it is never held whole. Returns the number of characters it shows.
size_t WriteRosterBulletin(const std::vector<RosterSection>& sections, const ConfigRecord& cfg,
                           const RosterOrder& order, OutputFormat format, bool league,
                           const LocalDateTime& now, const BulletinPut& put);

}  // namespace dwx
