#include <gtest/gtest.h>

#include "outside/localbbs/render.h"

namespace dwx::localbbs {
namespace {

std::string RenderAll(RenderMode mode, std::initializer_list<std::string_view> chunks) {
  RenderState st;
  st.mode = mode;
  std::string out;
  for (std::string_view c : chunks) Render(st, c, out);
  RenderEnd(st, out);
  return out;
}

TEST(LocalBbsRender, AttributeChanges) {
  struct Case {
    uint8_t from, to;
    const char* ansi;
  };
  const Case cases[] = {
      {7, 7, ""},
      {7, 31, "\x1b[0;37;44;1m"},   // white on blue: the bright bit changes
      {7, 5, "\x1b[35m"},           // magenta: only the foreground
      {7, 2, "\x1b[32m"},
      {7, 12, "\x1b[0;31;40;1m"},   // light red: red is ANSI 1
      {12, 9, "\x1b[34m"},          // bright stays: light blue, PC blue is ANSI 4
      {31, 6, "\x1b[0;33;40m"},     // brown, back to normal intensity
      {7, 140, "\x1b[0;31;40;1;5m"},  // blinking light red
      {0x17, 0x47, "\x1b[41m"},     // background only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.to));
    EXPECT_EQ(AttributeChange(c.from, c.to), c.ansi);
  }
  const uint8_t table[] = {7, 11, 14, 5, 31, 2, 12, 9, 6, 3};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ColourCodeAttribute(i), table[i]);
}

TEST(LocalBbsRender, ColourCodesInBothModes) {
  for (RenderMode mode : {RenderMode::Terminal, RenderMode::Relay}) {
    SCOPED_TRACE(mode == RenderMode::Terminal ? "terminal" : "relay");
    EXPECT_EQ(RenderAll(mode, {"\x03" "4Hi\x03" "0!"}), "\x1b[0;37;44;1mHi\x1b[0;37;40m!");
    EXPECT_EQ(RenderAll(mode, {"\x03" "3a\x03" "xb"}), "\x1b[35ma\x1b[37mb");  // x is consumed
    EXPECT_EQ(RenderAll(mode, {"\x03\x03" "5c"}), "5c");  // the second 0x03 is the code's character
    EXPECT_EQ(RenderAll(mode, {"a\x03", "5b\x03"}), "a\x1b[32mb\x03" + std::string(
        mode == RenderMode::Terminal ? "\x1b[0m" : ""));   // split code; trailing 0x03 kept
  }
}

TEST(LocalBbsRender, TerminalConvertsTextAndHomesAfterClear) {
  EXPECT_EQ(RenderAll(RenderMode::Terminal, {"\x1b[2J", "x\x1b[", "2J\x1b[5;1H"}),
            "\x1b[2J\x1b[Hx\x1b[2J\x1b[H\x1b[5;1H");
  EXPECT_EQ(RenderAll(RenderMode::Terminal, {"\xc4\xb0\x01\r\n\t\x07"}),
            "\u2500\u2591\u263a\r\n\t\x07");
  EXPECT_EQ(RenderAll(RenderMode::Relay, {"\x1b[2J\xc4\xb0\x01\r\n"}), "\x1b[2J\xc4\xb0\x01\r\n");
}

}  // namespace
}  // namespace dwx::localbbs
