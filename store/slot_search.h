#pragma once
// Where a caller's record is saved in the character file: the caller's own slot while it still
// holds the caller, else a free slot (UserNumber 0), else past the last record. One saver at a
// time searches the file for a free slot (the searcher's lock, platform/lock_map.h); the others
// start from the free-slot note it leaves (store/free_slot_note.h).

#include <cstdint>
#include <filesystem>
#include <span>

#include "store/character_file.h"
#include "store/record_bytes.h"

namespace dwx {

// Saves the caller's record: at lookup.RecordIndex when the record was found and still holds
// the caller, else into a free slot (UserNumber 0), else appended. The search for a free slot
// reads under the shared lock; under the exclusive lock only the slot found and the records
// added since are checked. Returns the position written.
int32_t SaveCallerRecord(const std::filesystem::path& file, const CallerLookup& lookup,
                         std::span<const uint8_t, kRecordSize> bytes);

}  // namespace dwx
