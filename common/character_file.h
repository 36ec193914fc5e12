#pragma once
// The node's character file G<node>.DAT: a plain sequence of 1769-byte records, no header.
// Positions and counts are 32-bit. Every write takes the file's advisory lock and writes one
// whole record with one write call, with the ending signals held off meanwhile.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "common/character.h"
#include "common/config.h"

namespace dwx {

struct Context;

// GamePath + "\G" + NetworkNode + ".DAT", resolved against the current directory.
std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg);
std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg,
                                        std::string_view node);

// Result of looking a caller up.
struct CallerLookup {
  bool RecordFound = false;
  int32_t RecordIndex = 0;  // position of the record found, or the number of records
};

// Reads records from the first until one has user_number; rec holds the last record read.
// Creates the file empty when it is missing. A size not a multiple of 1769 is a read error.
CallerLookup FindCallerRecord(const Context& ctx, const ConfigRecord& cfg, int16_t user_number,
                              CharacterRecord& rec);

// Number of whole records (a partial record at the end is the run time's read error).
int32_t RecordCount(const std::filesystem::path& file);

// Reads record index (0-based). Throws IoError when past the end.
CharacterRecord ReadRecord(const std::filesystem::path& file, int32_t index);

// Writes rec at index under the lock, in one write.
void WriteRecord(const std::filesystem::path& file, int32_t index, const CharacterRecord& rec);

// Saves the caller's record under one lock: at lookup.RecordIndex when the record was found,
// else into the first free slot (UserNumber 0), else appended. Returns the position written.
int32_t SaveCallerRecord(const std::filesystem::path& file, const CallerLookup& lookup,
                         const CharacterRecord& rec);

}  // namespace dwx
