#include "common/journal_codec.h"

#include <algorithm>
#include <cstring>

namespace dwx {

namespace {

constexpr uint8_t kMagic[4] = {'D', 'W', 'X', 'J'};
constexpr size_t kChecksumAt = 40;
constexpr uint8_t kNoteMagic[4] = {'D', 'W', 'X', 'F'};
constexpr size_t kNoteChecksumAt = 56;
constexpr int64_t kRecord = static_cast<int64_t>(kRecordSize);

void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t Get64(std::span<const uint8_t> b, size_t at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

// FNV-1a, 64 bits, over the bytes without the checksum field at skip.
uint64_t Checksum(std::span<const uint8_t> bytes, size_t skip) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i >= skip && i < skip + 8) continue;
    h = (h ^ bytes[i]) * 0x100000001b3ULL;
  }
  return h;
}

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

std::vector<uint8_t> EncodeNote(int32_t bound, const File::Status& st) {
  std::vector<uint8_t> b(kNoteSize, 0);
  std::memcpy(b.data(), kNoteMagic, sizeof kNoteMagic);
  Put32(b, 4, static_cast<uint32_t>(bound));
  Put64(b, 8, st.device);
  Put64(b, 16, st.inode);
  Put64(b, 24, static_cast<uint64_t>(st.size));
  Put64(b, 32, static_cast<uint64_t>(st.changed_ns));
  Put64(b, kNoteChecksumAt, Checksum(b, kNoteChecksumAt));
  return b;
}

std::optional<int32_t> DecodeNote(std::span<const uint8_t> b, const File::Status& st) {
  if (b.size() != kNoteSize || std::memcmp(b.data(), kNoteMagic, sizeof kNoteMagic) != 0 ||
      Get64(b, kNoteChecksumAt) != Checksum(b, kNoteChecksumAt)) {
    return std::nullopt;
  }
  const File::Status noted{Get64(b, 8), Get64(b, 16), static_cast<int64_t>(Get64(b, 24)),
                           static_cast<int64_t>(Get64(b, 32))};
  if (noted != st) return std::nullopt;
  const auto bound = static_cast<int32_t>(Get32(b, 4));
  if (bound < 0 || bound > WholeRecords(st.size)) return std::nullopt;
  return bound;
}

}  // namespace dwx
