#pragma once
// Opening a character file's journal G<node>.JNL, shared by the journal's writes and recovery
// (store/record_journal.cpp) and the free-slot note at its start (store/free_slot_note.cpp).

#include <cstdint>
#include <filesystem>

#include "platform/file.h"
#include "store/free_slot_note.h"

namespace dwx::journal_file {

// Where the entry of a write in progress starts: after the note.
inline constexpr int64_t kEntryAt = static_cast<int64_t>(kNoteSize);

// The journal is the programs' own: opened without following a link, and taken only when it is
// a regular file; anything else in its place is refused with the open or read error.
File OpenJournalFile(const std::filesystem::path& path, File::Mode mode);

// True when something, of whatever kind, has the journal's name.
bool JournalNamed(const std::filesystem::path& path);

// The journal, made when missing; a new one is synced into its directory before it is relied on.
File OpenJournal(const std::filesystem::path& character_file);

}  // namespace dwx::journal_file
