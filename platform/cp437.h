#pragma once
// Code page 437, the PC's character set, and its Unicode counterparts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dwx {

// The Unicode character of a code page 437 byte, with the PC's glyphs for 1..31 and 127.
char32_t Cp437ToUnicode(uint8_t c);

// The code page 437 byte that shows u: ASCII as it is, else one of 128..255. Empty when code
// page 437 has no such character there (the glyphs of 1..31 and 127 are no typed characters).
std::optional<uint8_t> UnicodeToCp437(char32_t u);

// Code page 437 text (a name from a character record, a BBS's handle) as UTF-8: the bytes 128..255
// become their characters; the others stay as they are, control bytes included.
std::string Cp437ToUtf8(std::string_view text);

// Appends c (below U+10000) to out as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace dwx
