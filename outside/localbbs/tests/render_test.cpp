#include "outside/localbbs/render.h"

#include <gtest/gtest.h>

#include "common/colour_table.h"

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

// What a caller's terminal shows after a run of SGR sequences: ANSI colour numbers.
struct Shown {
  int fg = 7, bg = 0;
  bool bright = false, blink = false;
  bool operator==(const Shown&) const = default;
};

Shown Interpret(std::string_view out) {
  Shown s;
  while (!out.empty()) {
    EXPECT_EQ(out.substr(0, 2), "\x1b[");
    const size_t m = out.find('m');
    if (out.substr(0, 2) != "\x1b[" || m == std::string_view::npos) break;
    std::string_view params = out.substr(2, m - 2);
    out.remove_prefix(m + 1);
    while (!params.empty()) {
      const size_t semi = params.find(';');
      const int n = std::stoi(std::string(params.substr(0, semi)));
      params.remove_prefix(semi == std::string_view::npos ? params.size() : semi + 1);
      if (n == 0)
        s = Shown{};
      else if (n == 1)
        s.bright = true;
      else if (n == 5)
        s.blink = true;
      else if (n >= 30 && n <= 37)
        s.fg = n - 30;
      else if (n >= 40 && n <= 47)
        s.bg = n - 40;
      else
        ADD_FAILURE() << "unexpected SGR " << n;
    }
  }
  return s;
}

TEST(LocalBbsRender, ColourCodesShowTheBbsDocumentedColours) {
  // ANSI colour numbers: 0 black, 1 red, 2 green, 3 yellow/brown, 4 blue, 5 magenta, 6 cyan, 7
  // grey.
  struct Documented {
    char code;
    const char* name;
    Shown shown;
  };
  const Documented table[] = {
      {'0', "light grey", {7, 0, false, false}},
      {'1', "light cyan", {6, 0, true, false}},
      {'2', "yellow", {3, 0, true, false}},
      {'3', "magenta", {5, 0, false, false}},
      {'4', "white on blue", {7, 4, true, false}},
      {'5', "green", {2, 0, false, false}},
      {'6', "light red", {1, 0, true, false}},
      {'7', "light blue", {4, 0, true, false}},
      {'8', "brown", {3, 0, false, false}},
      {'9', "cyan", {6, 0, false, false}},
      {'x', "light grey (not a digit)", {7, 0, false, false}},
  };
  for (const Documented& d : table) {
    SCOPED_TRACE(d.name);
    // From the terminal's normal colours, and from each other code's colours.
    EXPECT_EQ(Interpret(RenderAll(RenderMode::Relay, {std::string{'\x03', d.code}})), d.shown);
    for (const Documented& before : table) {
      const std::string out =
          RenderAll(RenderMode::Relay, {std::string{'\x03', before.code, '\x03', d.code}});
      EXPECT_EQ(Interpret(out), d.shown) << "after " << before.name;
    }
  }
}

TEST(LocalBbsRender, BlinkingColours) {
  // A sysop's table may hold blinking light red (140): blink and bright both come on.
  EXPECT_EQ(Interpret(AttributeChange(7, 140)), (Shown{1, 0, true, true}));
  EXPECT_EQ(Interpret(AttributeChange(140, 7)), (Shown{}));
  EXPECT_EQ(AttributeChange(0x17, 0x47), "\x1b[41m");  // background only
}

TEST(LocalBbsRender, ColourCodesInBothModes) {
  for (RenderMode mode : {RenderMode::Terminal, RenderMode::Relay}) {
    SCOPED_TRACE(mode == RenderMode::Terminal ? "terminal" : "relay");
    EXPECT_EQ(RenderAll(mode, {"\x03"
                               "4Hi\x03"
                               "0!"}),
              "\x1b[0;37;44;1mHi\x1b[0;37;40m!");
    EXPECT_EQ(RenderAll(mode, {"\x03"
                               "3a\x03"
                               "xb"}),
              "\x1b[35ma\x1b[37mb");  // x is consumed
    EXPECT_EQ(RenderAll(mode, {"\x03\x03"
                               "5c"}),
              "5c");  // the second 0x03 is the code's character
    EXPECT_EQ(RenderAll(mode, {"a\x03", "5b\x03"}),
              "a\x1b[32mb\x03" + std::string(mode == RenderMode::Terminal
                                                 ? "\x1b[0m"
                                                 : ""));  // split code; trailing 0x03 kept
  }
}

TEST(LocalBbsRender, HomesAfterClearAndConvertsTextForTheTerminal) {
  EXPECT_EQ(RenderAll(RenderMode::Terminal, {"\x1b[2J", "x\x1b[", "2J\x1b[5;1H"}),
            "\x1b[2J\x1b[Hx\x1b[2J\x1b[H\x1b[5;1H");
  EXPECT_EQ(RenderAll(RenderMode::Terminal, {"\xc4\xb0\x01\r\n\t\x07"}),
            "\u2500\u2591\u263a\r\n\t\x07");
  // In front of a BBS the bytes stay code page 437; the caller's terminal still wants the home.
  EXPECT_EQ(RenderAll(RenderMode::Relay, {"\x1b[2J\xc4\xb0\x01\r\n\x1b[", "2J"}),
            "\x1b[2J\x1b[H\xc4\xb0\x01\r\n\x1b[2J\x1b[H");
}

}  // namespace
}  // namespace dwx::localbbs
