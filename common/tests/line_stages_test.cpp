#include "common/line_stages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/line.h"
#include "testing/memory_ends.h"

namespace dwx {
namespace {

std::string Through(ColourMode colour, Charset charset,
                    std::initializer_list<std::string_view> writes) {
  testing::StringSink below;
  OutputStages stages(below, colour, charset);
  for (std::string_view w : writes) stages.Write(w.data(), w.size());
  return below.out;
}

TEST(ColourStage, CodesAsAnsiOrLeftOut) {
  struct Case {
    std::vector<std::string_view> writes;
    const char* ansi;
    const char* plain;
  };
  const Case cases[] = {
      {{"\x03"
        "4Hi\x03"
        "0!"},
       "\x1b[0;37;44;1mHi\x1b[0;37;40m!",
       "Hi!"},
      {{"\x03"
        "3a\x03"
        "xb"},
       "\x1b[35ma\x1b[37mb",
       "ab"},                                 // a non-digit is colour 0's grey
      {{"a\x03", "5b"}, "a\x1b[32mb", "ab"},  // a code split across writes
      {{"\x1b[2J\x1b[5;1H", "x\x1b[K"},
       "\x1b[2J\x1b[H\x1b[5;1Hx\x1b[K",
       "\x1b[2J\x1b[H\x1b[5;1Hx\x1b[K"},
      // A clear screen also homes the cursor, also when it comes in pieces; nothing else does.
      {{"a\x1b[", "2", "J\x1b[2Kb\x1b[J"},
       "a\x1b[2J\x1b[H\x1b[2Kb\x1b[J",
       "a\x1b[2J\x1b[H\x1b[2Kb\x1b[J"},
      // The programs' own colours: passed in ANSI mode, after which a code sets all anew.
      {{"\x1b[0;31",
        "m\x03"
        "3z"},
       "\x1b[0;31m\x1b[0;35;40mz",
       "z"},
      {{"\xb0\xc4\r\n"}, "\xb0\xc4\r\n", "\xb0\xc4\r\n"},
  };
  for (const Case& c : cases) {
    std::string all;
    for (auto w : c.writes) all += w;
    SCOPED_TRACE(::testing::PrintToString(all));
    testing::StringSink ansi_below, plain_below;
    ColourStage ansi(ansi_below, ColourMode::Ansi), plain(plain_below, ColourMode::Plain);
    for (auto w : c.writes) {
      ansi.Write(w.data(), w.size());
      plain.Write(w.data(), w.size());
    }
    EXPECT_EQ(ansi_below.out, c.ansi);
    EXPECT_EQ(plain_below.out, c.plain);
  }
}

TEST(ScreenReaderStage, PlainWordsOnly) {
  struct Case {
    std::vector<std::string_view> writes;
    const char* read;
  };
  const Case cases[] = {
      // Colour codes and the programs' own colours are left out.
      {{"\x03"
        "3Name:\x03",
        "2 Kid\x1b[0;31mX\x1b[0m\r\n"},
       "Name: KidX\r\n"},
      // A clear screen is one blank line, whether or not a line was under way.
      {{"\r\n\x1b[2JTitle\r\n"}, "\r\n\r\nTitle\r\n"},
      // At the start the line may be open (a started program's first screen).
      {{"\x1b[2JTitle"}, "\r\n\r\nTitle"},
      {{"Choice> B\x1b[", "2J1: Agriculture"}, "Choice> B\r\n\r\n1: Agriculture"},
      // Cursor positions: spaces to the column on the same line, a line end back at column 1;
      // words never run together.
      {{"\x1b[10;20HEditor\r\n"}, "                   Editor\r\n"},
      {{"\x1b[5;1HAgriculture\x1b[5;16H3\x1b[5;18H-1\x1b[6;1HCon"}, "Agriculture    3 -1\r\nCon"},
      {{"Long name\x1b[5;4Hx"}, "Long name x"},
      {{"a\x1b[Hb\x1b[Kc\x1b[1Ad"}, "a\r\nbcd"},
      // Box, block and shade characters: a horizontal line is dashes, the rest blanks; letters
      // of code page 437 stay.
      {{"\xc9\xcd\xcd\xbb\r\n\xba Jos\x82 \xba\r\n\xdb\xb0\xfe\xc4"},
       " -- \r\n  Jos\x82  \r\n   -"},
      // A menu key glued into its word is spoken apart; one that is no letter before the rest.
      {{"\x03"
        "2<\x03"
        "3C\x03"
        "2>reate stats  Re<n>ame <+>Next <#> of <Blank> <Q>\r\n"},
       "C, Create stats  N, Rename +, Next #, of <Blank> Q,\r\n"},
      // Lines made only of frame characters are left out; a framed title stays.
      {{"  ........\r\n  :  Post  :\r\n  :......:\r\n\xcd\xcd\xcd\xcd\r\n-- \r\n"},
       "  :  Post  :\r\n-- \r\n"},
      // Control glyphs are left out; the line's own controls pass. A lone ESC is left out.
      {{"\x01\x0e\x7fok\a\tx\b\x1b"
        "y"},
       "ok\a\tx\by"},
  };
  for (const Case& c : cases) {
    std::string all;
    for (auto w : c.writes) all += w;
    SCOPED_TRACE(::testing::PrintToString(all));
    testing::StringSink below;
    ScreenReaderStage stage(below);
    for (auto w : c.writes) stage.Write(w.data(), w.size());
    stage.Flush();
    EXPECT_EQ(below.out, c.read);
  }
  // In UTF-8 the letters come as UTF-8, and the screen reader's stage is on top of it.
  testing::StringSink below;
  OutputStages stages(below, ColourMode::Ansi, Charset::Utf8, /*screen_reader=*/true);
  const std::string_view w =
      "\x1b[2J\x03"
      "1Jos\x82\xc4\xb1";
  stages.Write(w.data(), w.size());
  stages.Flush();
  EXPECT_EQ(below.out, "\r\n\r\nJos\u00e9- ");
}

// Colour codes asked for by name go as they are, each clear screen with a cursor home.
TEST(OutputStages, WwivCodesByNameStartEachScreenAtTheTop) {
  testing::StringSink below;
  OutputStages stages(below, ColourMode::Wwiv, Charset::Cp437, false, /*home_in_wwiv=*/true);
  const std::string_view w =
      "\x03"
      "1A\x1b[2JB\x1b[0;31mC\x03";
  stages.Write(w.data(), w.size());
  EXPECT_EQ(below.out,
            "\x03"
            "1A\x1b[2J\x1b[HB\x1b[0;31mC\x03");
}

TEST(OutputStages, Utf8AndColoursTogether) {
  EXPECT_EQ(Through(ColourMode::Wwiv, Charset::Utf8,
                    {"\x03"
                     "1\xc9\xcd\xbb \x82"}),
            "\x03"
            "1\u2554\u2550\u2557 \u00e9");
  EXPECT_EQ(Through(ColourMode::Wwiv, Charset::Utf8, {"\x1b[2J"}), "\x1b[2J");  // codes as they are
  EXPECT_EQ(Through(ColourMode::Ansi, Charset::Utf8,
                    {"\x03"
                     "2\xdb"}),
            "\x1b[0;33;40;1m\u2588");
  EXPECT_EQ(Through(ColourMode::Plain, Charset::Cp437,
                    {"\x03"
                     "2\xdb"}),
            "\xdb");
}

// What a caller types: well-formed UTF-8 as code page 437, any other byte as the code page 437
// it is, so that callers on either kind of terminal are heard right.
TEST(Utf8InputStage, TypedUtf8BecomesCp437AndCp437StaysAsItIs) {
  struct Case {
    std::string typed;
    std::string read;
  };
  const Case cases[] = {
      {"abc\r", "abc\r"},
      {"\u00e9\u00fc\u2591", "\x82\x81\xb0"},  // é ü ░
      {"Jos\u00e9 N\u00fa\u00f1ez",
       "Jos\x82 N\xa3\xa4"
       "ez"},
      {"a\U0001F600b\u20ac", "ab"},  // no counterpart: dropped
      {"\u263ax", "x"},              // a glyph of a control byte is no key
      // Code page 437 as typed on a terminal of that code page: no UTF-8, so as it is.
      {"Jos\x82 \xb0\xdb\xfe", "Jos\x82 \xb0\xdb\xfe"},
      {"\xc3"
       "a",
       "\xc3"
       "a"},                             // a lead byte without its follower
      {"\x80\xbfq", "\x80\xbfq"},        // continuation bytes alone
      {"\xc1\x81z", "\xc1\x81z"},        // ASCII written long is no UTF-8
      {"\xe0\x80\x80", "\xe0\x80\x80"},  // nor an overlong form
      {"\xed\xa0\x80", "\xed\xa0\x80"},  // nor a surrogate
      {"\xe2\x96", "\xe2\x96"},          // cut off by the end of input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    testing::ScriptSource below(c.typed);
    Utf8InputStage stage(below);
    std::string read;
    for (int b; (b = stage.Read(-1)) >= 0;) read.push_back(static_cast<char>(b));
    EXPECT_EQ(read, c.read);
  }
}

}  // namespace
}  // namespace dwx
