#pragma once
// Atomic, durable record writes: a rollback journal beside the character file, G<node>.JNL.
// A write first saves the record's old bytes and its new ones in the journal with a checksum and
// syncs it, then writes the record in place and syncs the character file, then empties the
// journal. A journal that is not empty while no writer holds the lock was left by a write that
// did not finish: whoever takes the exclusive lock next puts the old bytes back when the journal
// is complete and the record is not yet whole, and discards an incomplete one (its write never
// began). The journal file stays, empty, between writes.

#include <cstdint>
#include <filesystem>
#include <span>

#include "common/character.h"

namespace dwx {

class File;

// The journal of a character file: the same name with the extension .JNL.
std::filesystem::path JournalPath(const std::filesystem::path& character_file);

// True when the journal holds something: a write that did not finish, or one to discard.
bool JournalPending(const std::filesystem::path& character_file);

// Under the exclusive lock of file (open read-write): rolls back or discards what the journal
// holds. Nothing to do when it is empty or missing.
void RecoverJournal(File& file);

// Under the exclusive lock of file (open read-write, recovered): writes bytes as record index
// (index == count appends, over a partial record there may be). Ending signals are held off
// meanwhile. When it fails, the file is put back as it was before throwing the IoError.
void WriteRecordDurably(File& file, int32_t index, std::span<const uint8_t, kRecordSize> bytes);

}  // namespace dwx
