#pragma once
// The little-endian fields and the checksum of the journal's bytes, shared by the entry's codec
// (store/journal_codec.cpp) and the free-slot note's (store/free_slot_note.cpp).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dwx::journal_fields {

inline void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint64_t Get64(std::span<const uint8_t> b, size_t at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

// FNV-1a, 64 bits, over the bytes without the checksum field at skip.
inline uint64_t Checksum(std::span<const uint8_t> bytes, size_t skip) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i >= skip && i < skip + 8) continue;
    h = (h ^ bytes[i]) * 0x100000001b3ULL;
  }
  return h;
}

}  // namespace dwx::journal_fields
