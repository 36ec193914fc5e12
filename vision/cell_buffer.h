#pragma once
// The screen as the framework draws it: one cell per character position, a code page 437
// character and an attribute byte. Views draw through a Canvas, which places and clips them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vision/geometry.h"

namespace dwx::vision {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class CellBuffer {
 public:
  CellBuffer(int width, int height) { Resize(width, height); }
  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  Cell& at(int x, int y) { return cells_[static_cast<size_t>(y * width_ + x)]; }
  const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y * width_ + x)]; }

  // The characters of row y from column x, count cells (to the end of the row when negative).
  std::string Text(int y, int x = 0, int count = -1) const;
  uint8_t Attr(int x, int y) const { return at(x, y).attr; }

  Point cursor{};
  bool cursor_visible = false;

 private:
  int width_ = 0, height_ = 0;
  std::vector<Cell> cells_;
};

// The length of a text shown with "~x~" marks (the tildes take no cell).
int HotLength(std::string_view text);
// The letter between the tildes, upper case, or 0.
char HotLetter(std::string_view text);

// A view's drawing surface: coordinates relative to the view, clipped to what of it is visible.
class Canvas {
 public:
  Canvas(CellBuffer& buffer, Point origin, Rect clip)
      : buffer_(buffer), origin_(origin), clip_(clip) {}

  // The surface of a part of this one (r relative to this surface).
  Canvas Sub(const Rect& r) const;

  void Put(int x, int y, uint8_t ch, uint8_t attr);
  void SetAttr(int x, int y, uint8_t attr);
  void Fill(const Rect& r, uint8_t ch, uint8_t attr);
  void Write(int x, int y, std::string_view text, uint8_t attr);
  // Writes text with its "~x~" part in the hot attribute; returns the cells written.
  int WriteHot(int x, int y, std::string_view text, uint8_t normal, uint8_t hot);
  Point origin() const { return origin_; }

 private:
  CellBuffer& buffer_;
  Point origin_;  // where (0, 0) of this surface lies on the screen
  Rect clip_;     // screen cells this surface may change
};

}  // namespace dwx::vision
