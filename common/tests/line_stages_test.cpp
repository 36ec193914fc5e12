#include "common/line_stages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/line.h"

namespace dwx {
namespace {

std::string Through(ColourMode colour, Charset charset,
                    std::initializer_list<std::string_view> writes) {
  StringSink below;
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
      {{"\x1b[2J\x1b[5;1H", "x\x1b[K"}, "\x1b[2J\x1b[5;1Hx\x1b[K", "\x1b[2J\x1b[5;1Hx\x1b[K"},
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
    StringSink ansi_below, plain_below;
    ColourStage ansi(ansi_below, ColourMode::Ansi), plain(plain_below, ColourMode::Plain);
    for (auto w : c.writes) {
      ansi.Write(w.data(), w.size());
      plain.Write(w.data(), w.size());
    }
    EXPECT_EQ(ansi_below.out, c.ansi);
    EXPECT_EQ(plain_below.out, c.plain);
  }
}

TEST(OutputStages, Utf8AndColoursTogether) {
  EXPECT_EQ(Through(ColourMode::Wwiv, Charset::Utf8,
                    {"\x03"
                     "1\xc9\xcd\xbb \x82"}),
            "\x03"
            "1\u2554\u2550\u2557 \u00e9");
  EXPECT_EQ(Through(ColourMode::Ansi, Charset::Utf8,
                    {"\x03"
                     "2\xdb"}),
            "\x1b[0;33;40;1m\u2588");
  EXPECT_EQ(Through(ColourMode::Plain, Charset::Cp437,
                    {"\x03"
                     "2\xdb"}),
            "\xdb");
}

TEST(Utf8InputStage, TypedUtf8BecomesCp437) {
  struct Case {
    std::string typed;
    std::string read;
  };
  const Case cases[] = {
      {"abc\r", "abc\r"},
      {"\u00e9\u00fc\u2591", "\x82\x81\xb0"},  // é ü ░
      {"a\U0001F600b", "ab"},                  // no counterpart: dropped
      {"\u263ax", "x"},                        // a glyph of a control byte is no key
      {"\xc3"
       "a",
       "a"},               // a broken sequence: its next byte stays
      {"\x80\xbfq", "q"},  // stray continuation bytes
      {"\xc1\x81z", "z"},  // ASCII written long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.typed));
    ScriptSource below(c.typed);
    Utf8InputStage stage(below);
    std::string read;
    for (int b; (b = stage.Read(-1)) >= 0;) read.push_back(static_cast<char>(b));
    EXPECT_EQ(read, c.read);
  }
}

}  // namespace
}  // namespace dwx
