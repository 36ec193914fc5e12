#include "vision/cell_buffer.h"

#include <cctype>

namespace dwx::vision {

void CellBuffer::Resize(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  cells_.assign(static_cast<size_t>(width_ * height_), Cell{});
}

std::string CellBuffer::Text(int y, int x, int count) const {
  std::string out;
  if (y < 0 || y >= height_) return out;
  const int end = count < 0 ? width_ : std::min(width_, x + count);
  for (int i = std::max(x, 0); i < end; ++i) out.push_back(static_cast<char>(at(i, y).ch));
  return out;
}

int HotLength(std::string_view text) {
  int n = 0;
  for (char c : text)
    if (c != '~') ++n;
  return n;
}

char HotLetter(std::string_view text) {
  const size_t p = text.find('~');
  if (p == std::string_view::npos || p + 1 >= text.size() || text[p + 1] == '~') return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[p + 1])));
}

Canvas Canvas::Sub(const Rect& r) const {
  const Rect abs = r.Moved(origin_.x, origin_.y);
  return Canvas(buffer_, {abs.ax, abs.ay}, clip_.Intersect(abs));
}

void Canvas::Put(int x, int y, uint8_t ch, uint8_t attr) {
  const Point p{origin_.x + x, origin_.y + y};
  if (!clip_.Contains(p) || p.x >= buffer_.width() || p.y >= buffer_.height() || p.x < 0 || p.y < 0)
    return;
  buffer_.at(p.x, p.y) = {ch, attr};
}

void Canvas::SetAttr(int x, int y, uint8_t attr) {
  const Point p{origin_.x + x, origin_.y + y};
  if (!clip_.Contains(p) || p.x >= buffer_.width() || p.y >= buffer_.height() || p.x < 0 || p.y < 0)
    return;
  buffer_.at(p.x, p.y).attr = attr;
}

void Canvas::Fill(const Rect& r, uint8_t ch, uint8_t attr) {
  for (int y = r.ay; y < r.by; ++y)
    for (int x = r.ax; x < r.bx; ++x) Put(x, y, ch, attr);
}

void Canvas::Write(int x, int y, std::string_view text, uint8_t attr) {
  for (char c : text) Put(x++, y, static_cast<uint8_t>(c), attr);
}

int Canvas::WriteHot(int x, int y, std::string_view text, uint8_t normal, uint8_t hot) {
  bool in_hot = false;
  int n = 0;
  for (char c : text) {
    if (c == '~') {
      in_hot = !in_hot;
      continue;
    }
    Put(x + n++, y, static_cast<uint8_t>(c), in_hot ? hot : normal);
  }
  return n;
}

}  // namespace dwx::vision
