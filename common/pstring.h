#pragma once
// Field codecs for the fixed records: little-endian 16-bit integers and length-prefixed strings.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dwx {

int16_t GetInt16(std::span<const uint8_t> bytes, size_t offset);
void PutInt16(std::span<uint8_t> bytes, size_t offset, int16_t value);

// A string of capacity cap at offset: one length byte, then cap bytes. A length byte above cap is
// read as cap. Writing puts min(size, cap) and that many bytes; the bytes after them are left
// alone.
std::string GetPString(std::span<const uint8_t> bytes, size_t offset, size_t cap);
void PutPString(std::span<uint8_t> bytes, size_t offset, size_t cap, std::string_view value);

}  // namespace dwx
