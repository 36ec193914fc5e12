#pragma once
// The free-slot note at the start of a character file's journal (store/record_journal.h): the
// bound below which the file holds no free slot, valid while the character file stands as it
// was noted (same file, size and time of change). The note is a hint, never trusted for a write:
// the search for a new record's slot (store/slot_search.cpp) starts from it, and every write
// through the journal keeps it up to date.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/file.h"
#include "store/record_bytes.h"

namespace dwx {

// The note: "DWXF", bound (4), device (8), inode (8), size (8), change time (8), 12 zero bytes,
// checksum (8) of all the rest. The journal's entry follows it.
constexpr size_t kNoteSize = 64;

std::vector<uint8_t> EncodeNote(int32_t bound, const File::Status& file);
// The note's bound, when the note is whole and was made for the file as it stands, and its
// bound lies within the file's records (at most their number).
std::optional<int32_t> DecodeNote(std::span<const uint8_t> bytes, const File::Status& file);

// Under a lock of file: the free-slot note's bound, when the note holds for the file as it is.
std::optional<int32_t> NotedFreeSlotBound(File& file);

// The note as the journal holds it, for the file as it stands now.
std::optional<int32_t> ReadNote(File& journal, File& file);

// The free-slot note follows a write: a record freed below the bound lowers it, the slot at the
// bound taken raises it. Without a note, what the writer knows is noted. journal: the journal,
// when the writer has it open already.
void NoteWrite(File& file, int32_t index, std::span<const uint8_t, kRecordSize> bytes,
               std::optional<int32_t> noted, int32_t none_free_below, File* journal = nullptr);

}  // namespace dwx
