#pragma once
// What a terminal whose character set is not UTF-8 shows for a code page 437 character: a line,
// shade or block from the terminal's own line-drawing set, or a printable ASCII stand-in. Every
// character that is not blank shows as something, so no mark or frame vanishes.

#include <cstdint>

namespace dwx::vision {

struct NarrowGlyph {
  char ch;        // ASCII 0x20 to 0x7E, or the line-drawing code below
  bool line_set;  // ch is a code of the terminal's line-drawing set (terminfo acsc: 'q' a
                  // horizontal line, 'l' an upper left corner, 'a' a shade, '0' a block, ...)
};

NarrowGlyph NarrowGlyphFor(uint8_t cp437);

}  // namespace dwx::vision
