/*
 * Reads and writes record fields byte by byte, so the result does not depend on the machine's byte
 * order; the field must lie inside the span.
 */
#include "common/pstring.h"

#include <algorithm>

namespace dwx {

int16_t GetInt16(std::span<const uint8_t> bytes, size_t offset) {
  // The bytes FE FF become 0xFFFE, which the signed cast turns into -2.
  const auto value = static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  return static_cast<int16_t>(value);
}

void PutInt16(std::span<uint8_t> bytes, size_t offset, int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  bytes[offset] = static_cast<uint8_t>(u & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(u >> 8);
}

std::string GetPString(std::span<const uint8_t> bytes, size_t offset, size_t cap) {
  const size_t length = std::min<size_t>(bytes[offset], cap);
  const auto* first = reinterpret_cast<const char*>(bytes.data() + offset + 1);
  return std::string(first, length);
}

void PutPString(std::span<uint8_t> bytes, size_t offset, size_t cap, std::string_view value) {
  const size_t length = std::min(value.size(), cap);
  // One byte holds the length, so cap must be at most 255.
  bytes[offset] = static_cast<uint8_t>(length);
  std::copy_n(reinterpret_cast<const uint8_t*>(value.data()), length,
              bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

}  // namespace dwx
