#include "roster/text_page.h"

#include <algorithm>
#include <cstdlib>

#include "common/colour_table.h"

namespace dwx {

// r must not be negative. The reference holds only until the next row is added, which may move the
// rows.
std::vector<Cell>& TextPage::At(int r) {
  while (rows() <= r) AddRow();
  return rows_[static_cast<size_t>(r)];
}

void TextPage::Put(int row, int col, std::string_view text, uint8_t attr) {
  std::vector<Cell>& cells = At(row);
  for (char c : text) {
    if (col >= kPageColumns) break;
    // Characters left of the page are skipped, not moved: "abcd" at column -2 shows "cd" from
    // column 0.
    if (col >= 0) cells[static_cast<size_t>(col)] = Cell{static_cast<uint8_t>(c), attr};
    ++col;
  }
}

void TextPage::Fill(int row, uint8_t ch, uint8_t attr) {
  std::vector<Cell>& cells = At(row);
  std::fill(cells.begin(), cells.end() - 1, Cell{ch, attr});
}

void TextPage::Append(const TextPage& other) {
  rows_.insert(rows_.end(), other.rows_.begin(), other.rows_.end());
}

std::string RowText(const std::vector<Cell>& cells) {
  size_t end = cells.size();
  while (end > 0 && cells[end - 1].ch == ' ') --end;
  std::string out;
  out.reserve(end);
  for (size_t i = 0; i < end; ++i) out += static_cast<char>(cells[i].ch);
  return out;
}

TextPage PageFromDoorOutput(std::string_view bytes) {
  TextPage page;
  int row = 0, col = 0;
  uint8_t attr = 7;
  bool wrap_pending = false;  // the last column was written: the next character starts a row
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c == 3 && i + 1 < bytes.size()) {
      attr = ColourCodeAttribute(bytes[++i]);
      continue;
    }
    if (c == 27 && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // A sequence runs to its first byte from 0x40 to 0x7E; if the output ends before that, the
      // rest is dropped.
      size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
      if (end >= bytes.size()) break;
      const std::string_view params = bytes.substr(i + 2, end - i - 2);
      const char final_byte = bytes[end];
      i = end;
      if (final_byte == 'J' && params == "2") {
        page = TextPage();
        row = col = 0;
        wrap_pending = false;
      } else if (final_byte == 'H') {
        // Positions count from 1, cells from 0: ESC[3;10H gives row 2, column 9. Without a
        // semicolon the cursor goes to the top left.
        int y = 1, x = 1;
        const size_t semi = params.find(';');
        if (semi != std::string_view::npos) {
          y = std::max(1, std::atoi(std::string(params.substr(0, semi)).c_str()));
          x = std::max(1, std::atoi(std::string(params.substr(semi + 1)).c_str()));
        }
        row = y - 1;
        col = std::min(x - 1, kPageColumns - 1);
        wrap_pending = false;
      } else if (final_byte == 'K') {
        // Blanks the rest of the row in the current colour; the cursor stays where it is.
        page.Put(row, col, std::string(static_cast<size_t>(kPageColumns - col), ' '), attr);
      }
      continue;
    }
    if (c == '\r') {
      col = 0;
      wrap_pending = false;
    } else if (c == '\n') {
      ++row;
      wrap_pending = false;
    } else if (c >= 32) {
      if (wrap_pending) {
        ++row;
        col = 0;
        wrap_pending = false;
      }
      page.Put(row, col, std::string_view(&bytes[i], 1), attr);
      // The wrap waits for the next character, so 80 characters followed by CR LF move down one
      // row, not two.
      if (++col == kPageColumns) {
        col = kPageColumns - 1;
        wrap_pending = true;
      }
    }
  }
  return page;
}

}  // namespace dwx
