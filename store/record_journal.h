#pragma once
// Atomic, durable record writes: a rollback journal beside the character file, G<node>.JNL.
// A write first saves the record's old bytes and its new ones in the journal with a checksum,
// clearing the free-slot note, and syncs it (fsync: the journal grows), then writes the record in
// place and syncs the character file's data (fdatasync: its size stays), then empties the
// journal and notes the free slots again. A journal that is not empty while no writer holds the
// lock was left by a write that did not finish: whoever takes the exclusive lock next puts the old
// bytes back when the journal is complete and the record is not yet whole, and discards an
// incomplete one (its write never began). The journal file stays between writes, holding only the
// free-slot note (store/free_slot_note.h). The entry's bytes are laid out in store/journal_codec.h.
// An entry is rolled back only when it fits the file as it stands (a record the file holds, its old
// size); any other is discarded. The journal is taken only as a journal must be
// (platform/file_kinds.h): a regular file of one name, reached without a link, and not the
// character file itself. Anything else in its place holds no write of ours: it is never read or
// written, readers read the records as they are, and every write is refused with its one line (the
// open's IoError) before it touches the character file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "store/store.h"

namespace dwx {

class File;

// What is wrong with the journal of character_file as its journal, in the refusal's words:
// nothing when it is one, or missing.
std::optional<std::string> JournalProblem(const std::filesystem::path& character_file);

// Under the exclusive lock of file (open read-write): rolls back or discards what the journal
// holds. Nothing to do when it is empty or missing; refused (JournalProblem) when it is no
// journal of the file.
void RecoverJournal(File& file);

// Under the exclusive lock of file (open read-write, recovered): writes bytes as record index.
// Ending signals are held off meanwhile. When it fails, the file is put back as it was before
// throwing the IoError. Afterwards the free-slot note follows the write; none_free_below (when
// not -1) is what the writer knows, used when there was no valid note.
// index == count appends, over a partial record there may be, without the journal: a torn
// append is a partial record, which is none. Returns true then: the caller syncs the file
// after releasing the lock (appends of many nodes share their syncs), before telling anyone.
// An index below 0 or past count is refused with the write error EINVAL, one from kMaxRecords
// on with EFBIG, before anything is written.
[[nodiscard]] bool WriteRecordDurably(File& file, int32_t index,
                                      std::span<const uint8_t, kRecordSize> bytes,
                                      int32_t none_free_below = -1);

// The same for whole records appended together after the last whole record, in one write; the
// caller syncs after the lock. Refused with EFBIG, before anything is written, when they would
// not all fit below kMaxRecords.
void AppendRecordsDurably(File& file, std::span<const uint8_t> records, int32_t none_free_below);

}  // namespace dwx
