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

// The journal of character (open) as a journal must be (platform/file_kinds.h): a regular file
// of one name, reached without a link, and never the character file itself. Anything else is
// refused with the open's IoError before a byte of it is read or written.
File OpenJournalFile(File& character, File::Mode mode);

// True when something, of whatever kind, has the journal's name.
bool JournalNamed(const std::filesystem::path& path);

// The journal, made when missing; a new one is synced into its directory before it is relied on.
File OpenJournal(File& character);

}  // namespace dwx::journal_file
