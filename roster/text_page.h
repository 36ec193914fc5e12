#pragma once
// A page of text as a terminal of 80 columns shows it: rows of cells, each a code page 437
// character and a PC text attribute, as many rows as were written. Built by placing text, or
// from what a door program wrote (colour codes, clear screen, cursor positions, line ends).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

inline constexpr int kPageColumns = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

// A row's characters up to its last one that is not a blank.
std::string RowText(const std::vector<Cell>& cells);

class TextPage {
 public:
  // Writes text from (row, col) on, cut at the right edge.
  void Put(int row, int col, std::string_view text, uint8_t attr);
  // A row of the cell ch across the page, all but its last column (a full row would wrap).
  void Fill(int row, uint8_t ch, uint8_t attr);
  int rows() const { return static_cast<int>(rows_.size()); }
  const std::vector<Cell>& row(int r) const { return rows_[static_cast<size_t>(r)]; }
  std::string Text(int r) const { return RowText(row(r)); }
  void AddRow() { rows_.emplace_back(kPageColumns); }
  void Append(const TextPage& other);  // its rows below these

 private:
  std::vector<Cell>& At(int r);
  std::vector<std::vector<Cell>> rows_;
};

// The page a door program's output shows: colour codes (byte 3 and a digit) in the BBS's
// colours, ESC[2J, ESC[y;xH and ESC[K; CR and LF; text wraps at the right edge as on a
// terminal. Other ESC sequences and control bytes are left out. The rows start at the last
// clear screen and go on below row 25 as far as was written.
TextPage PageFromDoorOutput(std::string_view bytes);

}  // namespace dwx
