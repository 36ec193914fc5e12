#pragma once
// A character file's records as the storage engine sees them: 1769 bytes each, the owner's user
// number in the first two (little-endian; 0 marks a free slot). What the other bytes mean is the
// record codec's (common/character.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace dwx {

constexpr size_t kRecordSize = 1769;
// A character file holds at most this many records, one for each user number: bytes past them
// are never read as records, and no record is written there.
constexpr int32_t kMaxRecords = 32767;

// The whole records in a file of size bytes, at most kMaxRecords (none for a negative size).
constexpr int32_t WholeRecords(int64_t size) {
  if (size <= 0) return 0;
  const int64_t whole = size / static_cast<int64_t>(kRecordSize);
  return whole < kMaxRecords ? static_cast<int32_t>(whole) : kMaxRecords;
}

using RecordBytes = std::array<uint8_t, kRecordSize>;

// The record's owner: its first two bytes (at least two must be there).
inline int16_t UserNumberOf(std::span<const uint8_t> bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

}  // namespace dwx
