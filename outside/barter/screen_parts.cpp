/*
 * Builds list rows and the short prompts around them, writing to the console it is given and
 * keeping no state between calls. TwoColumns measures its left entry with VisibleWidth, so colour
 * codes do not shift the right-hand column.
 */
#include "outside/barter/screen_parts.h"

#include <cctype>

#include "common/console.h"
#include "common/entry.h"
#include "common/wwiv.h"

namespace dwx {

size_t VisibleWidth(std::string_view text) {
  size_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A 0x03 at the very end has no byte after it to skip, so it counts as one column.
    if (text[i] == '\x03' && i + 1 < text.size()) {
      ++i;
    } else {
      ++width;
    }
  }
  return width;
}

std::string TwoColumns(const std::string& left, const std::string& right, size_t column) {
  if (right.empty()) return left;
  std::string row = left;
  const size_t width = VisibleWidth(left);
  // A left entry that already reaches the column still gets one blank, so the two never run
  // together.
  row.append(width < column ? column - width : 1, ' ');
  row += right;
  return row;
}

std::string TwoDigits(int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 2) digits.insert(0, 1, ' ');
  return digits;
}

void CashLine(Console& con, int16_t cash) {
  con.Write("^C3You have ^C2$"_w);
  con.Write(static_cast<long>(cash));
  con.WriteLine("^C3 to spend."_w);
}

std::string ReadAnswer(Console& con) {
  std::string answer = con.ReadLine();
  if (!answer.empty()) {
    // toupper takes an unsigned char value; a negative char would be undefined behaviour.
    answer[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
  }
  return answer;
}

void TellAndPause(Console& con, std::string_view message) {
  con.WriteLine();
  con.WriteLine(message);
  Pause(con);
}

}  // namespace dwx
