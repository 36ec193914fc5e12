#include "vision/radio_buttons.h"

#include <cctype>

#include "vision/colors.h"
#include "vision/keys.h"

namespace dwx::vision {

namespace {
constexpr uint8_t kMark = 0x07;  // •
}

RadioButtons::RadioButtons(const Rect& bounds, std::vector<std::string> items)
    : View(bounds), items_(std::move(items)) {
  selectable = true;
  pre_process = true;
  post_process = true;
}

void RadioButtons::Draw(Canvas& canvas) const {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const uint8_t a = (focused() && i == cursor) ? color::kClusterCursor : color::kClusterNormal;
    canvas.Fill({0, i, width(), i + 1}, ' ', a);
    canvas.Write(0, i, " ( ) ", a);
    if (value == i) canvas.Put(2, i, kMark, a);
    canvas.WriteHot(5, i, items_[i], a, color::kClusterShortcut);
  }
}

std::optional<Point> RadioButtons::CursorPosition() const {
  if (!focused()) return std::nullopt;
  return Point{2, cursor};
}

void RadioButtons::Press(int item) {
  cursor = item;
  value = static_cast<uint16_t>(item);
}

void RadioButtons::HandleEvent(Event& event) {
  const int n = static_cast<int>(items_.size());
  if (n == 0) return;
  if (event.type == EventType::Mouse) {
    const Point p = ToLocal(event.where);
    Focus();
    if (p.y >= 0 && p.y < n) Press(p.y);
    event.Clear();
    return;
  }
  if (event.type != EventType::Key) return;
  const uint16_t k = CtrlToArrow(event.key);
  if (focused()) {
    if (k == key::Up || k == key::Down) {
      Press(((cursor + (k == key::Up ? -1 : 1)) % n + n) % n);
      event.Clear();
      return;
    }
    if (IsSpace(k)) {
      Press(cursor);
      event.Clear();
      return;
    }
  }
  const char plain = static_cast<char>(std::toupper(CharOf(k)));
  for (int i = 0; i < n; ++i) {
    const char hot = HotLetter(items_[i]);
    if (!hot) continue;
    if (k == AltCode(hot) || (focused() && plain == hot)) {
      Focus();
      Press(i);
      event.Clear();
      return;
    }
  }
}

void RadioButtons::GetData(std::span<uint8_t> out) const {
  out[0] = static_cast<uint8_t>(value & 0xFF);
  out[1] = static_cast<uint8_t>(value >> 8);
}

void RadioButtons::SetData(std::span<const uint8_t> in) {
  value = static_cast<uint16_t>(in[0] | (in[1] << 8));
  cursor = value < items_.size() ? value : 0;
}

}  // namespace dwx::vision
