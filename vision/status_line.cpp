#include "vision/status_line.h"

#include "vision/colors.h"

namespace dwx::vision {

StatusLine::StatusLine(const Rect& bounds, std::vector<StatusDef> defs)
    : View(bounds), defs_(std::move(defs)) {
  pre_process = true;
  grow = kGrowLoY | kGrowHiX | kGrowHiY;
}

const std::vector<StatusItem>* StatusLine::Items() const {
  for (const auto& d : defs_)
    if (help_context >= d.min_help && help_context <= d.max_help) return &d.items;
  return nullptr;
}

void StatusLine::Draw(Canvas& canvas) const {
  canvas.Fill({0, 0, width(), 1}, ' ', color::kMenuNormal);
  const auto* items = Items();
  if (!items) return;
  int x = 0;
  for (const auto& item : *items) {
    const int len = HotLength(item.text);
    if (x + len + 2 > width()) break;
    canvas.WriteHot(x + 1, 0, item.text, color::kMenuNormal, color::kMenuShortcut);
    x += len + 2;
  }
}

void StatusLine::HandleEvent(Event& event) {
  const auto* items = Items();
  if (!items) return;
  if (event.type == EventType::Key) {
    for (const auto& item : *items) {
      if (item.key != 0 && item.key == event.key) {
        event = Event::Command(item.command);
        return;
      }
    }
  } else if (event.type == EventType::Mouse) {
    const Point p = ToLocal(event.where);
    if (p.y != 0) return;
    int x = 0;
    for (const auto& item : *items) {
      const int len = HotLength(item.text);
      if (x + len + 2 > width()) break;
      if (p.x >= x && p.x < x + len + 2) {
        event = Event::Command(item.command);
        return;
      }
      x += len + 2;
    }
  }
}

}  // namespace dwx::vision
