#pragma once
// Copies of the game's files, each written into a new file and synced before anyone relies on
// it. A character file is copied under its shared lock with a write left unfinished recovered
// first, so every record of the copy is whole: one the record really held.

#include <cstdint>
#include <filesystem>

namespace dwx {

// Copies the whole records of a character file into to (made new); returns how many.
int64_t CopyCharacterFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies a file as it is into to (made new, readable by its owner only when private_copy: DWX.CFG
// holds the GM password); returns its size.
int64_t CopyPlainFile(const std::filesystem::path& from, const std::filesystem::path& to,
                      bool private_copy);

}  // namespace dwx
