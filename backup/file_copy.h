#pragma once
// Copies of the game's files, each written into a new file and synced before anyone relies on
// it. A character file is copied under its shared lock with a write left unfinished recovered
// first, so every record of the copy is whole: one the record really held.

#include <cstdint>
#include <filesystem>

#include "platform/file.h"

namespace dwx {

// Copies the whole records of a character file into out (a new file), syncs and closes it;
// returns how many.
int64_t CopyCharacterFile(const std::filesystem::path& from, File& out);

// Copies a file as it is into out (a new file), syncs and closes it; returns its size.
int64_t CopyPlainFile(const std::filesystem::path& from, File& out);

}  // namespace dwx
