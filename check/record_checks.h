#pragma once
// What can be wrong with a character file, read as it lies: a partial record at the end, a save
// left unfinished, records past the 32767th (which no program reads), user numbers out of range or
// in more than one slot, fields outside their limits, length bytes above their string's capacity.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dwx {

struct Finding {
  enum class Kind { kRecord, kPartialRecord, kJournalPending, kUnreadable } kind;
  std::string text;  // one plain line, without the file's name
};

// Reads the file under its shared lock, changing nothing (a pending journal is reported, not
// recovered). Records counts the whole records read.
std::vector<Finding> CheckCharacterFile(const std::filesystem::path& file, int32_t& records);

}  // namespace dwx
