#include "vision/input_line.h"

#include "vision/colors.h"
#include "vision/keys.h"

namespace dwx::vision {

namespace {
constexpr uint8_t kLeftArrow = 0x11, kRightArrow = 0x10;
}

InputLine::InputLine(const Rect& bounds, size_t capacity) : View(bounds), capacity_(capacity) {
  selectable = true;
}

void InputLine::Draw(Canvas& canvas) const {
  const int w = width();
  canvas.Fill({0, 0, w, 1}, ' ', color::kInputText);
  const bool show_selection = focused() && HasSelection();
  for (int i = 0; i < w - 2; ++i) {
    const size_t at = first_ + static_cast<size_t>(i);
    if (at >= text_.size()) break;
    const bool sel = show_selection && at >= sel_start_ && at < sel_end_;
    canvas.Put(1 + i, 0, Shown(at), sel ? color::kInputSelected : color::kInputText);
  }
  if (first_ > 0) canvas.Put(0, 0, kLeftArrow, color::kInputArrows);
  if (text_.size() > first_ && text_.size() - first_ > static_cast<size_t>(std::max(w - 2, 0)))
    canvas.Put(w - 1, 0, kRightArrow, color::kInputArrows);
}

std::optional<Point> InputLine::CursorPosition() const {
  if (!focused()) return std::nullopt;
  return Point{static_cast<int>(cur_ - first_) + 1, 0};
}

void InputLine::SetFocused(bool on) {
  View::SetFocused(on);
  if (on) {
    sel_start_ = 0;
    sel_end_ = text_.size();
    cur_ = text_.size();
  } else {
    SelectNone();
    cur_ = 0;
    first_ = 0;
  }
  Scroll();
}

void InputLine::Scroll() {
  const size_t room = static_cast<size_t>(std::max(width() - 2, 0));
  if (first_ > cur_) first_ = cur_;
  if (cur_ > first_ + room) first_ = cur_ - room;
}

void InputLine::DeleteSelection() {
  if (!HasSelection()) return;
  text_.erase(sel_start_, sel_end_ - sel_start_);
  cur_ = sel_start_;
  SelectNone();
}

void InputLine::SetText(std::string text) {
  if (text.size() > capacity_) text.resize(capacity_);
  text_ = std::move(text);
  cur_ = first_ = 0;
  SelectNone();
  if (focused()) SetFocused(true);
}

void InputLine::HandleEvent(Event& event) {
  if (event.type == EventType::Mouse) {
    Focus();
    const Point p = ToLocal(event.where);
    const size_t at = first_ + static_cast<size_t>(std::max(p.x - 1, 0));
    cur_ = std::min(at, text_.size());
    SelectNone();
    Scroll();
    event.Clear();
    return;
  }
  if (event.type != EventType::Key || !focused()) return;
  const uint16_t k = CtrlToArrow(event.key);
  const uint8_t c = CharOf(k);
  switch (k) {
    case key::Left:
      if (cur_ > 0) --cur_;
      break;
    case key::Right:
      if (cur_ < text_.size()) ++cur_;
      break;
    case key::Home:
      cur_ = 0;
      break;
    case key::End:
      cur_ = text_.size();
      break;
    case key::Backspace:
      if (cur_ > 0) {
        text_.erase(cur_ - 1, 1);
        --cur_;
        if (first_ > 0) --first_;
      }
      break;
    case key::Del:
      if (HasSelection())
        DeleteSelection();
      else if (cur_ < text_.size())
        text_.erase(cur_, 1);
      break;
    case key::Ins:
      overwrite_ = !overwrite_;
      break;
    default:
      if (c == 0x19) {  // Ctrl-Y
        text_.clear();
        cur_ = 0;
      } else if (c >= 0x20) {
        DeleteSelection();
        if (overwrite_ && cur_ < text_.size()) {
          text_[cur_++] = static_cast<char>(c);
        } else if (text_.size() < capacity_) {
          text_.insert(cur_, 1, static_cast<char>(c));
          ++cur_;
        }
      } else {
        return;  // Enter, Tab, Esc and the rest are the dialog's
      }
  }
  SelectNone();
  Scroll();
  event.Clear();
}

void InputLine::GetData(std::span<uint8_t> out) const {
  out[0] = static_cast<uint8_t>(text_.size());
  for (size_t i = 0; i < capacity_; ++i)
    out[1 + i] = i < text_.size() ? static_cast<uint8_t>(text_[i]) : 0;
}

void InputLine::SetData(std::span<const uint8_t> in) {
  const size_t len = std::min<size_t>(in[0], capacity_);
  SetText(std::string(reinterpret_cast<const char*>(in.data()) + 1, len));
}

}  // namespace dwx::vision
