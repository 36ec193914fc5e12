#include "store/journal_codec.h"

#include <algorithm>
#include <cstring>

#include "store/journal_fields.h"

namespace dwx {

namespace {

using journal_fields::Checksum;
using journal_fields::Get32;
using journal_fields::Get64;
using journal_fields::Put32;
using journal_fields::Put64;

constexpr uint8_t kMagic[4] = {'D', 'W', 'X', 'J'};
constexpr size_t kChecksumAt = 40;
constexpr int64_t kRecord = static_cast<int64_t>(kRecordSize);

}  // namespace

std::vector<uint8_t> EncodeEntry(const JournalEntry& e) {
  std::vector<uint8_t> b(kEntryHeaderSize + e.old_bytes.size() + kRecordSize, 0);
  std::memcpy(b.data(), kMagic, sizeof kMagic);
  Put32(b, 4, static_cast<uint32_t>(e.index));
  Put64(b, 8, static_cast<uint64_t>(e.old_size));
  Put64(b, 16, e.device);
  Put64(b, 24, e.inode);
  Put32(b, 32, static_cast<uint32_t>(e.old_bytes.size()));
  std::copy(e.old_bytes.begin(), e.old_bytes.end(), b.begin() + kEntryHeaderSize);
  std::copy(e.new_bytes.begin(), e.new_bytes.end(),
            b.begin() + static_cast<std::ptrdiff_t>(kEntryHeaderSize + e.old_bytes.size()));
  Put64(b, kChecksumAt, Checksum(b, kChecksumAt));
  return b;
}

std::optional<JournalEntry> DecodeEntry(std::span<const uint8_t> b) {
  if (b.size() < kEntryHeaderSize || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) {
    return std::nullopt;
  }
  const uint32_t old_length = Get32(b, 32);
  if (old_length > kRecordSize || b.size() != kEntryHeaderSize + old_length + kRecordSize) {
    return std::nullopt;
  }
  if (Get64(b, kChecksumAt) != Checksum(b, kChecksumAt)) return std::nullopt;
  JournalEntry e;
  e.index = static_cast<int32_t>(Get32(b, 4));
  e.old_size = static_cast<int64_t>(Get64(b, 8));
  e.device = Get64(b, 16);
  e.inode = Get64(b, 24);
  e.old_bytes.assign(b.begin() + kEntryHeaderSize,
                     b.begin() + static_cast<std::ptrdiff_t>(kEntryHeaderSize + old_length));
  std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(kEntryHeaderSize + old_length), kRecordSize,
              e.new_bytes.begin());
  return e;
}

bool EntryFits(const JournalEntry& e, const File::Status& file) {
  if (e.device != file.device || e.inode != file.inode) return false;
  // Only a write in place, over a whole record, goes through the journal (an append needs
  // none), and it leaves the size as it was; every other writer recovers before it changes the
  // size. So the old size holds the very records the file holds now.
  const int32_t records = WholeRecords(file.size);
  if (e.index < 0 || e.index >= records || e.old_bytes.size() != kRecordSize) return false;
  const int64_t whole = static_cast<int64_t>(records) * kRecord;
  return e.old_size >= whole && e.old_size - whole < kRecord;
}

}  // namespace dwx
