#pragma once
// What can be wrong with a character file, read as it lies: it or a file beside it not what its
// kind must be (a link, a second name, a FIFO, ...), a partial record at the end, a save left
// unfinished, records past the 32767th (which no program reads), user numbers out of range or
// in more than one slot, fields outside their limits, length bytes above their string's capacity.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace dwx {

struct Finding {
  // kFile: the character file, its journal or its queue is not what its kind must be, in the
  // words of the programs' refusal; nothing is repaired through it.
  enum class Kind { kRecord, kPartialRecord, kJournalPending, kUnreadable, kFile };
  Finding(Kind k, std::string t, std::string f = {})
      : kind(k), text(std::move(t)), file(std::move(f)) {}
  Kind kind;
  std::string text;  // one plain line, without the file's name
  std::string file;  // the file it is about, when not the character file (its journal, say)
};

// Reads the file under its shared lock, changing nothing (a pending journal is reported, not
// recovered). Records counts the whole records read, numbered from 1 as the log numbers them.
std::vector<Finding> CheckCharacterFile(const std::filesystem::path& file, int32_t& records);

}  // namespace dwx
