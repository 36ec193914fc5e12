#pragma once
// Copying the game's files into a backup set and back: whole records of a character file, or a
// file as it is, into a new file (a temporary that takes the name when the set is complete).

#include <cstdint>
#include <filesystem>

#include "platform/file.h"
#include "platform/file_kinds.h"

namespace dwx {

// Copies the whole records of a character file of the game into out (a new file), under the
// records' shared lock once a save left unfinished is rolled back; syncs and closes out. Returns
// how many.
int64_t CopyCharacterFile(const std::filesystem::path& from, File& out);

// The whole records of a set's character file (opened as a file of a backup set) copied into
// out, synced and closed: how many, and the bytes of a partial record at its end left out.
struct SetRecords {
  int64_t records = 0;
  int64_t left_out = 0;
};
SetRecords CopySetCharacterFile(const std::filesystem::path& from, File& out);

// Copies a file, opened as kind, as it is into out (a new file), syncs and closes it; returns its
// size.
int64_t CopyPlainFile(const std::filesystem::path& from, FileKind kind, File& out);

}  // namespace dwx
