#include "uu/uucode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace dwx::uucode {
namespace {

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

TEST(UucodeTest, EncodesTheStandardLayout) {
  std::string data = std::string("Cat") + std::string(2, '\0') + "\xff";
  EXPECT_EQ(EncodeAll(data, "G5.DAT"), "begin 644 G5.DAT\r\n&0V%T``#_\r\n`\r\nend\r\n");
  EXPECT_EQ(EncodeAll("", "G5.DAT"), "begin 644 G5.DAT\r\n`\r\nend\r\n");
  // 45 bytes fill one line of 61 characters, led by 'M'; byte 46 starts the next line.
  std::string text = EncodeAll(std::string(46, 'x'), "A");
  size_t first = text.find("\r\n") + 2;
  EXPECT_EQ(text[first], 'M');
  EXPECT_EQ(text.find("\r\n", first) - first, 61u);
  EXPECT_EQ(text.substr(text.find("\r\n", first) + 2, 6), "!>```\r");
}

TEST(UucodeTest, RoundTripsBinaryDataOfManyLengths) {
  for (size_t n : {0, 1, 2, 3, 44, 45, 46, 89, 90, 91, 1769, 1769 * 3, 20000}) {
    std::string data = RandomBytes(n, static_cast<unsigned>(n));
    Decoded d = DecodeAll(EncodeAll(data, "G12.DAT"));
    ASSERT_TRUE(d.ok) << n << ": " << d.error;
    EXPECT_EQ(d.name, "G12.DAT");
    EXPECT_EQ(d.data, data) << n;
  }
}

// The text with LF line ends, and with blanks for zero in place of '`'.
struct Variants {
  std::string lf, spaced;
};

Variants VariantsOf(const std::string& text) {
  Variants v;
  for (char c : text) {
    if (c != '\r') v.lf.push_back(c);
    v.spaced.push_back(c == '`' ? ' ' : c);
  }
  return v;
}

// The lines with the blanks at their ends lost, as a mail system may do.
std::string StripTrailingBlanks(const std::string& text) {
  std::string stripped;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find("\r\n", pos);
    std::string line = text.substr(pos, end - pos);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    stripped += line + "\n";
    pos = end + 2;
  }
  return stripped;
}

TEST(UucodeTest, DecodesLfLinesSpacesForZeroAndHeaders) {
  std::string data = RandomBytes(1000, 7) + std::string(100, '\0');
  std::string text = EncodeAll(data, "x.bin");
  Variants v = VariantsOf(text);
  for (const std::string& variant : {v.lf, v.spaced, "From: a\r\nSubject: b\r\n\r\n" + text}) {
    Decoded d = DecodeAll(variant);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.data, data);
  }
  // Only the padding bits of a line's last group may be missing: 1 byte needs 2 characters,
  // 2 bytes need 3.
  Decoded short_groups = DecodeAll("begin 644 a\n!80\n\"86(\n`\nend\n");
  ASSERT_TRUE(short_groups.ok) << short_groups.error;
  EXPECT_EQ(short_groups.data, "aab");
}

TEST(UucodeTest, ParsesBeginLines) {
  auto b = ParseBegin("begin 600  my file.dat  ");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->mode, 0600u);
  EXPECT_EQ(b->name, "my file.dat");
  for (const char* bad : {"begin", "begin 644", "begin 644 ", "begin x G5.DAT",
                          "begin-base64 644 a", "beginning 644 a", "begin 689 a", " begin 644 a"}) {
    EXPECT_FALSE(ParseBegin(bad)) << bad;
  }
}

TEST(UucodeTest, AcceptsOnlyPlainFileNames) {
  for (const char* good : {"G5.DAT", "g5.dat", "a b", ".hidden", "x..y"}) {
    EXPECT_TRUE(IsPlainFileName(good)) << good;
  }
  for (const char* bad : {"", ".", "..", "../G5.DAT", "/etc/passwd", "dir/G5.DAT", "..\\G5.DAT",
                          "C:\\G5.DAT", "C:G5.DAT", "G5\nDAT", "G5.DAT/"}) {
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  }
}

TEST(UucodeTest, ReportsBrokenInput) {
  std::string text = EncodeAll(RandomBytes(200, 3), "G5.DAT");
  struct Case {
    std::string input, error;
  } cases[] = {
      {"no data here\r\n", "no \"begin\" line"},
      {text.substr(0, text.size() / 2), "data line shorter than its length"},      // cut mid-line
      {text.substr(0, text.size() - 5), "the data ends before the \"end\" line"},  // "end" lost
      {text.substr(0, text.size() - 5) + "enx\r\n", "no \"end\" line after the data"},
      {"begin 644 a\r\n#0V%t\r\n`\r\nend\r\n", "invalid character in data line"},
      {"begin 644 a\r\n~0V%T\r\n`\r\nend\r\n", "invalid length character in data line"},
      // Length characters above 'M' (45) promise more than a line holds.
      {"begin 644 X\n_\n_\n_\n_\n_\n_\nend", "length character above 45 in data line"},
      {"begin 644 X\nN" + std::string(64, '!') + "\n`\nend\n",
       "length character above 45 in data line"},
      // Lines cut in transit, or with zero characters lost as trailing blanks.
      {"begin 644 a\r\n#0V\r\n`\r\nend\r\n", "data line shorter than its length"},
      {"begin 644 a\r\n!8\r\n`\r\nend\r\n", "data line shorter than its length"},
      {text.substr(0, 18) + "M\r\n`\r\nend\r\n", "data line shorter than its length"},
      {StripTrailingBlanks(VariantsOf(EncodeAll(std::string(100, '\0'), "z")).spaced),
       "data line shorter than its length"},
  };
  for (const auto& c : cases) {
    Decoded d = DecodeAll(c.input);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, c.error) << c.input;
  }
}

}  // namespace
}  // namespace dwx::uucode
