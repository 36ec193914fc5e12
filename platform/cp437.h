#pragma once
// Code page 437, the PC's character set, and its Unicode counterparts.

#include <cstdint>
#include <optional>
#include <string>

namespace dwx {

// The Unicode character of a code page 437 byte, with the PC's glyphs for 1..31 and 127.
char32_t Cp437ToUnicode(uint8_t c);

// The code page 437 byte that shows u; ASCII as it is, a glyph of 1..31 only when no byte of
// 128..255 shows it. Empty when code page 437 has no such character.
std::optional<uint8_t> UnicodeToCp437(char32_t u);

// Appends c (below U+10000) to out as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace dwx
