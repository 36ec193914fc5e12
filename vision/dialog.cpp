#include "vision/dialog.h"

#include "vision/application.h"
#include "vision/colors.h"
#include "vision/keys.h"

namespace dwx::vision {

namespace {
// Corners and lines: top-left, horizontal, top-right, vertical, bottom-left, bottom-right.
constexpr uint8_t kSingle[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr uint8_t kDouble[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
constexpr uint8_t kCloseMark = 0xFE;
}  // namespace

Dialog::Dialog(const Rect& bounds, std::string title) : Group(bounds), title_(std::move(title)) {
  selectable = true;
  shadow = true;
}

void Dialog::DrawBackground(Canvas& canvas) const {
  const bool active = focused();
  const uint8_t a = active ? color::kFrameActive : color::kFramePassive;
  const uint8_t* line = active ? kDouble : kSingle;
  const int w = width(), h = height();
  canvas.Fill({0, 0, w, h}, ' ', a);
  for (int x = 1; x < w - 1; ++x) {
    canvas.Put(x, 0, line[1], a);
    canvas.Put(x, h - 1, line[1], a);
  }
  for (int y = 1; y < h - 1; ++y) {
    canvas.Put(0, y, line[3], a);
    canvas.Put(w - 1, y, line[3], a);
  }
  canvas.Put(0, 0, line[0], a);
  canvas.Put(w - 1, 0, line[2], a);
  canvas.Put(0, h - 1, line[4], a);
  canvas.Put(w - 1, h - 1, line[5], a);
  if (!title_.empty()) {
    const int l = std::min(static_cast<int>(title_.size()), std::max(w - 10, 0));
    const int i = (w - l) / 2;
    canvas.Put(i - 1, 0, ' ', a);
    canvas.Write(i, 0, std::string_view(title_).substr(0, static_cast<size_t>(l)), a);
    canvas.Put(i + l, 0, ' ', a);
  }
  if (active) {
    canvas.Put(2, 0, '[', color::kCloseIconBrackets);
    canvas.Put(3, 0, kCloseMark, color::kCloseIcon);
    canvas.Put(4, 0, ']', color::kCloseIconBrackets);
  }
}

void Dialog::HandleEvent(Event& event) {
  Application* app = App();
  if (event.type == EventType::Mouse) {
    const Point p = ToLocal(event.where);
    if (p.y == 0 && p.x >= 2 && p.x <= 4 && focused()) {
      if (app) app->PutEvent(Event::Command(cm::Close));
      event.Clear();
      return;
    }
  }
  Group::HandleEvent(event);
  switch (event.type) {
    case EventType::Key:
      if (event.key == key::Tab || event.key == key::ShiftTab) {
        FocusNext(event.key == key::ShiftTab);
        event.Clear();
      } else if (event.key == key::Esc) {
        if (app) app->PutEvent(Event::Command(cm::Cancel));
        event.Clear();
      } else if (event.key == key::Enter) {
        if (app) app->PutEvent({EventType::Broadcast, 0, {}, cm::Default, nullptr});
        event.Clear();
      }
      break;
    case EventType::Command:
      if (event.command == cm::Ok || event.command == cm::Cancel) {
        if (modal() && app) {
          app->EndModal(event.command);
          event.Clear();
        }
      } else if (event.command == cm::Close) {
        if (modal() && app) app->PutEvent(Event::Command(cm::Cancel));
        event.Clear();
      }
      break;
    default:
      break;
  }
}

}  // namespace dwx::vision
