#pragma once
// Points and rectangles of the text screen. A rectangle includes its top-left corner (a) and
// excludes its bottom-right corner (b).

#include <algorithm>

namespace dwx::vision {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(Point, Point) = default;
};

struct Rect {
  int ax = 0, ay = 0, bx = 0, by = 0;

  int width() const { return bx - ax; }
  int height() const { return by - ay; }
  bool empty() const { return bx <= ax || by <= ay; }
  bool Contains(Point p) const { return p.x >= ax && p.x < bx && p.y >= ay && p.y < by; }
  Rect Intersect(const Rect& o) const {
    return {std::max(ax, o.ax), std::max(ay, o.ay), std::min(bx, o.bx), std::min(by, o.by)};
  }
  Rect Moved(int dx, int dy) const { return {ax + dx, ay + dy, bx + dx, by + dy}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace dwx::vision
