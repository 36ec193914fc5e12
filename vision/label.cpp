#include "vision/label.h"

#include "vision/colors.h"
#include "vision/keys.h"

namespace dwx::vision {

Label::Label(const Rect& bounds, std::string text, View* link)
    : View(bounds), text_(std::move(text)), link_(link) {
  pre_process = true;
  post_process = true;
}

void Label::Draw(Canvas& canvas) const {
  const uint8_t a = highlighted() ? color::kLabelHighlighted : color::kLabelNormal;
  canvas.Fill({0, 0, width(), 1}, ' ', a);
  canvas.WriteHot(1, 0, text_, a, color::kLabelShortcut);
}

void Label::FocusLink() {
  if (link_ && link_->selectable && link_->owner() == owner()) link_->Focus();
}

void Label::HandleEvent(Event& event) {
  if (event.type == EventType::Mouse) {
    FocusLink();
    event.Clear();
  } else if (event.type == EventType::Key) {
    const char hot = HotLetter(text_);
    if (hot && event.key == AltCode(hot)) {
      FocusLink();
      event.Clear();
    }
  }
}

}  // namespace dwx::vision
