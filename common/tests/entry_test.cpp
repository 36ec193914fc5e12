/*
 * Checks how typed input becomes numbers, text and keys, first with the parsers alone and then
 * through a Console on a scripted Session. Each script is consumed in order, so a later read also
 * shows what an earlier one left behind, and the session's output shows the echo and any scolding.
 * Two number rules stand side by side: ParseLineNumber gives 0 for whatever it does not accept,
 * while ParseValueNumber gives no value.
 */
#include "common/entry.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/wwiv.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::Session;
using testing::TempDir;

TEST(ParseLineNumber, Conventions) {
  struct Case {
    const char* line;
    int16_t expected;
  };
  // Leading spaces are skipped, but a trailing space or a tab spoils the whole line. Values
  // outside int16_t give 0 and do not wrap (32768 would become -32768), and leading zeros never
  // count as overflow.
  const Case cases[] = {
      {"5", 5},
      {"  12", 12},
      {"+7", 7},
      {"-3", -3},
      {"0", 0},
      {"007", 7},
      {"", 0},
      {"   ", 0},
      {"12 ", 0},
      {"1 2", 0},
      {"abc", 0},
      {"Q", 0},
      {"Q ", 0},
      {"quit", 0},
      {"-", 0},
      {"+", 0},
      {"12x", 0},
      {"\t5", 0},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", 0},
      {"-32769", 0},
      {"65536", 0},
      {"99999999999999999999", 0},
      {"0000000000000000000042", 42},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseLineNumber(c.line), c.expected) << '"' << c.line << '"';
}

TEST(ParseValueNumber, Conventions) {
  struct Case {
    const char* line;
    std::optional<int16_t> expected;
  };
  // Only the first word counts, and it must be a number as a whole: "25 years" is 25, "12abc 5" is
  // nothing. Tabs separate words here, unlike in ParseLineNumber.
  const Case cases[] = {
      {"25", 25},
      {"25 years and more", 25},
      {"   42", 42},
      {"\t 7\tx", 7},
      {"-3", -3},
      {"+3", 3},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", std::nullopt},
      {"-32769", std::nullopt},
      {"123456789012345678901234567890", std::nullopt},
      {"abc", std::nullopt},
      {"12abc 5", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"    ", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseValueNumber(c.line), c.expected) << '"' << c.line << '"';
  EXPECT_TRUE(IsBlankLine(""));
  EXPECT_TRUE(IsBlankLine(" \t "));
  EXPECT_FALSE(IsBlankLine(" x"));
}

TEST(ValueNumberEntry, SkipsBlankLinesAndScoldsTextThatIsNoNumber) {
  TempDir dir;
  Session s(dir.path(), "\r   \rabc\r99999\r25 years\rnext\r");
  Console con(s.ctx);
  EXPECT_EQ(ValueNumberEntry(con, "^C6Numbers only!"_w), 25);
  const std::string scold = std::string("^C6Numbers only!"_w) + "\r\n";
  // The scolding follows "abc" and also 99999, which is out of range, but not the two blank lines.
  EXPECT_EQ(s.Output(), "\r\n   \r\nabc\r\n" + scold + "99999\r\n" + scold + "25 years\r\n");
  // The rest of the number's line is dropped; the next line is still there.
  EXPECT_EQ(con.ReadLine(), "next");
}

TEST(ValueNumberEntry, WithoutScoldingWritesOnlyTheEcho) {
  TempDir dir;
  Session s(dir.path(), "x\r-4\r");
  Console con(s.ctx);
  EXPECT_EQ(ValueNumberEntry(con), -4);
  EXPECT_EQ(s.Output(), "x\r\n-4\r\n");
}

TEST(LineNumberEntry, ReadsOneLineOnly) {
  TempDir dir;
  Session s(dir.path(), "\r 12\r");
  Console con(s.ctx);
  EXPECT_EQ(LineNumberEntry(con), 0);  // an empty line is 0, not skipped
  EXPECT_EQ(LineNumberEntry(con), 12);
}

TEST(TextEntry, KeepsTheFirstCapCharacters) {
  TempDir dir;
  Session s(dir.path(), std::string(40, 'n') + "\r\rshort\r");
  Console con(s.ctx);
  // The ten characters past the cap go with their line; otherwise the next call would return them
  // instead of the empty line.
  EXPECT_EQ(TextEntry(con, 30), std::string(30, 'n'));
  EXPECT_EQ(TextEntry(con, 30), "");
  EXPECT_EQ(TextEntry(con, 30), "short");
}

TEST(KeyEntry, UpperCasesLettersAndTakesCursorKeysWhole) {
  TempDir dir;
  // ESC [ 3 ~ is Delete, scan code 0x53 'S'; ESC [ 6 ~ is PgDn, 0x51 'Q'.
  Session s(dir.path(), "aZ1{\x1b[3~\x1b[6~q");
  Console con(s.ctx);
  EXPECT_EQ(KeyEntry(con), 'A');
  EXPECT_EQ(KeyEntry(con), 'Z');
  EXPECT_EQ(KeyEntry(con), '1');
  EXPECT_EQ(KeyEntry(con), '{');
  // Both cursor keys read as 0, not as the letters of their scan codes, so the only 'Q' is the
  // typed q.
  EXPECT_EQ(KeyEntry(con), 0);
  EXPECT_EQ(KeyEntry(con), 0);
  EXPECT_EQ(KeyEntry(con), 'Q');
  EXPECT_EQ(s.Output(), "");  // no echo
}

TEST(Pause, WritesThePromptAndTakesOneKey) {
  TempDir dir;
  Session s(dir.path(), "xy\x1b[6~z");
  Console con(s.ctx);
  Pause(con);
  EXPECT_EQ(s.Output(), "^C3[PAUSE]"_w);
  // The pause took just the x.
  EXPECT_EQ(con.ReadKey(), 'y');
  Pause(con);  // a cursor key at the pause leaves nothing behind
  EXPECT_EQ(con.ReadKey(), 'z');
}

}  // namespace
}  // namespace dwx
