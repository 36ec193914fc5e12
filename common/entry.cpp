/*
 * Turns the caller's keys and typed lines into upper-cased letters, capped texts and 16-bit
 * numbers. Both number parsers end in ParseSignedDigits but differ in what may surround the number
 * and in how failure shows: ParseLineNumber gives 0, ParseValueNumber an empty optional, which
 * lets ValueNumberEntry ask again.
 */
#include "common/entry.h"

#include <limits>

#include "common/console.h"
#include "common/wwiv.h"

namespace dwx {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An optional sign and one or more decimal digits, nothing else, within the 16-bit range.
std::optional<int16_t> ParseSignedDigits(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  long value = 0;  // stays small: parsing stops as soon as it leaves the range
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // 32768 passes here because -32768 is valid; the range test after the sign is applied turns
    // +32768 away.
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int16_t>(value);
}

}  // namespace

uint8_t KeyEntry(Console& con) {
  const uint8_t key = con.ReadKey();
  if (key == 0) {
    con.ReadKey();  // the scan code belongs to the same key and must not pass for a letter
    return 0;
  }
  return (key >= 'a' && key <= 'z') ? static_cast<uint8_t>(key - 'a' + 'A') : key;
}

std::string TextEntry(Console& con, size_t cap) {
  std::string line = con.ReadLine(255);
  if (line.size() > cap) line.resize(cap);
  return line;
}

int16_t ParseLineNumber(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  // Only leading spaces are forgiven: "12 " or a leading tab gives 0, and a typed 0 looks the same
  // as a failure.
  return ParseSignedDigits(line.substr(start)).value_or(0);
}

int16_t LineNumberEntry(Console& con) { return ParseLineNumber(con.ReadLine(255)); }

bool IsBlankLine(std::string_view line) {
  for (char c : line) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

std::optional<int16_t> ParseValueNumber(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  // Just the first word is parsed, so "12 abc" gives 12 and "12abc" gives nothing.
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return ParseSignedDigits(line.substr(start, end - start));
}

int16_t ValueNumberEntry(Console& con, std::string_view scolding) {
  for (;;) {
    const std::string line = con.ReadLine(255);
    // Tested before parsing, which gives nothing for a blank line too; otherwise an empty line
    // would be scolded.
    if (IsBlankLine(line)) continue;
    if (const auto value = ParseValueNumber(line)) return *value;
    if (!scolding.empty()) con.WriteLine(scolding);
  }
}

void Pause(Console& con) {
  con.Write("^C3[PAUSE]"_w);
  KeyEntry(con);
}

}  // namespace dwx
