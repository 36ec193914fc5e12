#pragma once
// The bytes of the entry of a record write in progress in a character file's journal
// (store/record_journal.h), after the free-slot note at its start (store/free_slot_note.h).
// It carries a checksum and is believed only for the file as it stands when it is read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/file.h"
#include "store/record_bytes.h"

namespace dwx {

// The entry: "DWXJ", record index (4), old file size (8), device (8), inode (8), old length (4),
// 4 zero bytes, checksum (8) of all the rest; then the old bytes of the record (as many as the
// file held, up to a record) and the new record.
constexpr size_t kEntryHeaderSize = 48;
constexpr size_t kMaxEntrySize = kEntryHeaderSize + 2 * kRecordSize;

struct JournalEntry {
  int32_t index = 0;
  int64_t old_size = 0;
  uint64_t device = 0, inode = 0;
  std::vector<uint8_t> old_bytes;
  RecordBytes new_bytes{};
};

std::vector<uint8_t> EncodeEntry(const JournalEntry& e);
// Nothing for an incomplete or damaged entry (short, no magic, a bad length or checksum).
std::optional<JournalEntry> DecodeEntry(std::span<const uint8_t> bytes);

// True when the entry is one that this build's writer leaves over the file as it stands: the
// same file, a record within its whole records with all of that record's old bytes, and an old
// size with the same whole records (a partial record beyond them aside). Only such an entry is
// rolled back: its old bytes and size then touch that one record, cut no whole record off and
// never make the file longer.
bool EntryFits(const JournalEntry& e, const File::Status& file);

}  // namespace dwx
