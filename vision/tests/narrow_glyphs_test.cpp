// What a terminal without UTF-8 shows for each code page 437 character.

#include "vision/narrow_glyphs.h"

#include <gtest/gtest.h>

#include <string_view>

namespace dwx::vision {
namespace {

TEST(NarrowGlyphsTest, EveryCharacterThatIsNotBlankShowsAsSomething) {
  constexpr std::string_view kLineCodes = "+,-.0`afghijklmnopqrstuvwxyz{|}~";  // terminfo acsc
  for (int c = 0; c < 256; ++c) {
    const NarrowGlyph g = NarrowGlyphFor(static_cast<uint8_t>(c));
    const bool blank = c == 0 || c == ' ' || c == 0xFF;
    SCOPED_TRACE(c);
    if (blank) {
      EXPECT_EQ(g.ch, ' ');
      EXPECT_FALSE(g.line_set);
    } else if (g.line_set) {
      EXPECT_NE(kLineCodes.find(g.ch), std::string_view::npos);
    } else {
      EXPECT_TRUE(g.ch > ' ' && g.ch < 0x7F);
    }
    if (c > ' ' && c < 0x7F) {
      EXPECT_EQ(g.ch, c);
    }
  }
}

}  // namespace
}  // namespace dwx::vision
