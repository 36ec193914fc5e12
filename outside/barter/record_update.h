#pragma once
// Read-modify-write of the caller's record under the character file's lock, so that a trade
// keeps whatever another program wrote to the record's other fields meanwhile.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "common/character.h"

namespace dwx {

enum class UpdateStatus {
  Written,    // change asked for the write; Cash and Inventory were written
  Unchanged,  // change declined; nothing was written
  NotFound,   // no record (or no file) for the user number any more
};

// Under the lock: finds the first record with user_number, decodes it and lets change alter it.
// When change returns true, only the record's Cash and Inventory bytes are replaced and the
// record is written back in place through the character file's journal.
// rec receives the record as it now stands in the file (unless NotFound).
UpdateStatus UpdateCallerRecord(const std::filesystem::path& file, int16_t user_number,
                                const std::function<bool(CharacterRecord&)>& change,
                                CharacterRecord& rec);

}  // namespace dwx
