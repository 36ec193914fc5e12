#include "vision/button.h"

#include "vision/application.h"
#include "vision/colors.h"
#include "vision/keys.h"

namespace dwx::vision {

namespace {
constexpr uint8_t kLowerHalf = 0xDC, kFull = 0xDB, kUpperHalf = 0xDF;
constexpr int kPressMs = 100;
}  // namespace

Button::Button(const Rect& bounds, std::string title, uint16_t command, bool is_default)
    : View(bounds),
      title_(std::move(title)),
      command_(command),
      is_default_(is_default),
      am_default_(is_default) {
  selectable = true;
  post_process = true;
}

void Button::Draw(Canvas& canvas) const { DrawFace(canvas, down_); }

void Button::DrawFace(Canvas& canvas, bool down) const {
  const int w = width(), h = height();
  const uint8_t face = focused()     ? color::kButtonFocused
                       : am_default_ ? color::kButtonDefault
                                     : color::kButtonNormal;
  const uint8_t sh = color::kButtonShadow;
  const int shift = down ? 1 : 0;
  for (int y = 0; y < h - 1; ++y) {
    canvas.Fill({0, y, w, y + 1}, ' ', face);
    if (down) {
      canvas.Put(0, y, ' ', sh);
    } else {
      canvas.Put(w - 1, y, y == 0 ? kLowerHalf : kFull, sh);
    }
  }
  const int len = HotLength(title_);
  const int start = std::max((w - 1 - len) / 2, 0) + shift;
  canvas.WriteHot(start, h / 2 - 1, title_, face, color::kButtonShortcut);
  canvas.Fill({0, h - 1, w, h}, ' ', sh);
  if (!down)
    for (int x = 2; x < w; ++x) canvas.Put(x, h - 1, kUpperHalf, sh);
}

void Button::SetFocused(bool on) {
  View::SetFocused(on);
  if (!is_default_) {
    am_default_ = on;
    if (owner()) owner()->Broadcast(on ? cm::GrabDefault : cm::ReleaseDefault, this);
  }
}

void Button::Press() {
  Application* app = App();
  if (!app) return;
  down_ = true;
  app->Redraw();
  app->terminal().Pause(kPressMs);
  down_ = false;
  app->PutEvent(Event::Command(command_));
}

void Button::HandleEvent(Event& event) {
  switch (event.type) {
    case EventType::Mouse:
      Focus();
      Press();
      event.Clear();
      break;
    case EventType::Key: {
      const char hot = HotLetter(title_);
      if ((hot && event.key == AltCode(hot)) || (focused() && IsSpace(event.key))) {
        Press();
        event.Clear();
      }
      break;
    }
    case EventType::Broadcast:
      if (event.command == cm::Default && am_default_) {
        Press();
        event.Clear();
      } else if ((event.command == cm::GrabDefault || event.command == cm::ReleaseDefault) &&
                 is_default_ && event.source != this) {
        am_default_ = event.command == cm::ReleaseDefault;
      }
      break;
    default:
      break;
  }
}

}  // namespace dwx::vision
