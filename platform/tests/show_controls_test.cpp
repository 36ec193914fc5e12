#include "platform/show_controls.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace dwx {
namespace {

TEST(ShowControls, ControlsAndBrokenUtf8AreShownTheRestStays) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"G7.DAT\x1b]0;pwned\x07\x1b[2J\x1b[31m FORGED",
       "G7.DAT\\x1B]0;pwned\\x07\\x1B[2J\\x1B[31m FORGED"},
      {std::string("a\0b\r\n\t\x7f", 7), "a\\x00b\\x0D\\x0A\\x09\\x7F"},
      {"\x9b"
       "2J \x80 \x9f",
       "\\x9B2J \\x80 \\x9F"},  // C1 as raw bytes
      {"\xc2\x9b"
       "2J \xc2\x80",
       "\\xC2\\x9B2J \\xC2\\x80"},  // C1 as UTF-8
      {"\xc2\xa0 \xc3\xa9 \xe2\x94\x80 \xf0\x9f\x90\x8e",
       "\xc2\xa0 \xc3\xa9 \xe2\x94\x80 \xf0\x9f\x90\x8e"},
      // Code page 437, cut sequences, an overlong form, a surrogate, past U+10FFFF.
      {"\xa5 \xc3 \xe2\x94 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xff",
       "\\xA5 \\xC3 \\xE2\\x94 \\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80 \\xFF"},
      {"C:\\NET\\G7.UUE ~", "C:\\NET\\G7.UUE ~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShowControls(c.text), c.shown);
    EXPECT_EQ(ShowControls(c.shown), c.shown);  // shown once is shown for good
  }
}

TEST(ShowControls, Cp437TextBecomesUtf8WithItsControlsShown) {
  const std::string handle = "M\x81ller \x9b\x1b[2J \xa5";  // ü, ¢ and Ñ in code page 437
  EXPECT_EQ(Cp437ToUtf8(handle), "M\xc3\xbcller \xc2\xa2\x1b[2J \xc3\x91");
  EXPECT_EQ(ShowControls(Cp437ToUtf8(handle)), "M\xc3\xbcller \xc2\xa2\\x1B[2J \xc3\x91");
}

}  // namespace
}  // namespace dwx
