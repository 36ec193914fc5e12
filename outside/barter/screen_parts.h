#pragma once
// Pieces the trading-post screens share: list entries in aligned columns, the cash line,
// answers typed as a line, and the message-and-pause that follows a choice.

#include <cstdint>
#include <string>
#include <string_view>

namespace dwx {

class Console;

// Where the right-hand entry of a two-column list starts (0-based screen column).
constexpr size_t kRightColumn = 40;
constexpr size_t kEquipmentRightColumn = 36;

// Screen width of text with colour codes (0x03 and the byte after it take no room).
size_t VisibleWidth(std::string_view text);

// Left entry padded with blanks to column, then the right entry; no padding without one.
std::string TwoColumns(const std::string& left, const std::string& right,
                       size_t column = kRightColumn);

// The number right-aligned in two places.
std::string TwoDigits(int n);

// "^C3You have ^C2$<cash>^C3 to spend." and a line end.
void CashLine(Console& con, int16_t cash);

// One echoed line with its first character upper-cased.
std::string ReadAnswer(Console& con);

// An empty line, the message with a line end, then the pause.
void TellAndPause(Console& con, std::string_view message);

}  // namespace dwx
