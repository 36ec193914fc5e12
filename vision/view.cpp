#include "vision/view.h"

#include <algorithm>

#include "vision/application.h"
#include "vision/colors.h"

namespace dwx::vision {

void View::Draw(Canvas& /*canvas*/) const {}

void View::HandleEvent(Event& /*event*/) {}

void View::Focus() {
  if (owner_) owner_->SetCurrent(this);
}

Point View::Origin() const {
  Point p{bounds_.ax, bounds_.ay};
  for (const Group* g = owner_; g; g = g->owner_) {
    p.x += g->bounds_.ax;
    p.y += g->bounds_.ay;
  }
  return p;
}

Point View::ToLocal(Point screen) const {
  const Point o = Origin();
  return {screen.x - o.x, screen.y - o.y};
}

Application* View::App() const {
  const View* v = this;
  while (v->owner_) v = v->owner_;
  return dynamic_cast<Application*>(const_cast<View*>(v));
}

Group::~Group() {
  // Owned views go first; references are only forgotten.
  current_ = nullptr;
  views_.clear();
  owned_.clear();
}

View* Group::Insert(std::unique_ptr<View> v) {
  View* raw = v.get();
  owned_.push_back(std::move(v));
  InsertRef(*raw);
  return raw;
}

void Group::InsertRef(View& v) {
  v.owner_ = this;
  views_.push_back(&v);
  if (v.selectable) SetCurrent(&v);
}

void Group::Remove(View* v) {
  auto it = std::find(views_.begin(), views_.end(), v);
  if (it == views_.end()) return;
  if (current_ == v) {
    if (focused_) v->SetFocused(false);
    current_ = nullptr;
  }
  views_.erase(it);
  v->owner_ = nullptr;
  auto owned = std::find_if(owned_.begin(), owned_.end(),
                            [v](const std::unique_ptr<View>& p) { return p.get() == v; });
  if (owned != owned_.end()) owned_.erase(owned);
}

void Group::SetCurrent(View* v) {
  if (current_ == v) return;
  View* old = current_;
  current_ = v;
  if (focused_) {
    if (old) old->SetFocused(false);
    if (v) v->SetFocused(true);
  }
}

void Group::FocusNext(bool backwards) {
  if (views_.empty()) return;
  const int n = static_cast<int>(views_.size());
  int start = 0;
  auto it = std::find(views_.begin(), views_.end(), current_);
  if (it != views_.end())
    start = static_cast<int>(it - views_.begin());
  else if (!backwards)
    start = n - 1;
  for (int step = 1; step <= n; ++step) {
    const int i = ((start + (backwards ? -step : step)) % n + n) % n;
    if (views_[i]->selectable && views_[i]->visible) {
      SetCurrent(views_[i]);
      return;
    }
  }
}

void Group::Broadcast(uint16_t command, View* source) {
  Event e{EventType::Broadcast, 0, {}, command, source};
  HandleEvent(e);
}

void Group::Draw(Canvas& canvas) const {
  DrawBackground(canvas);
  for (const View* v : views_) {
    if (!v->visible) continue;
    if (v->shadow) {
      // The cells two columns right and one row down keep their characters, darkened.
      const Rect& b = v->bounds_;
      for (int y = b.ay + 1; y < b.by + 1; ++y)
        for (int x = b.ax + 2; x < b.bx + 2; ++x)
          if (!b.Contains({x, y})) canvas.SetAttr(x, y, color::kShadow);
    }
    Canvas sub = canvas.Sub(v->bounds_);
    v->Draw(sub);
  }
}

void Group::HandleEvent(Event& event) {
  // Handlers may insert or remove views; work on a copy of the list.
  const std::vector<View*> snapshot(views_.rbegin(), views_.rend());  // front to back
  auto alive = [this](View* v) {
    return std::find(views_.begin(), views_.end(), v) != views_.end();
  };
  switch (event.type) {
    case EventType::Key:
    case EventType::Command: {
      phase_ = Phase::PreProcess;
      for (View* v : snapshot) {
        if (event.type == EventType::None) break;
        if (v->pre_process && v->visible && alive(v)) v->HandleEvent(event);
      }
      phase_ = Phase::Focused;
      if (event.type != EventType::None && current_) current_->HandleEvent(event);
      phase_ = Phase::PostProcess;
      for (View* v : snapshot) {
        if (event.type == EventType::None) break;
        if (v->post_process && v->visible && alive(v)) v->HandleEvent(event);
      }
      phase_ = Phase::Focused;
      break;
    }
    case EventType::Mouse: {
      const Point local = ToLocal(event.where);
      for (View* v : snapshot) {
        if (v->visible && v->bounds_.Contains(local)) {
          v->HandleEvent(event);
          break;
        }
      }
      break;
    }
    case EventType::Broadcast:
      for (View* v : snapshot) {
        if (event.type == EventType::None) break;
        if (alive(v)) v->HandleEvent(event);
      }
      break;
    default:
      break;
  }
}

void Group::SetFocused(bool on) {
  View::SetFocused(on);
  if (current_) current_->SetFocused(on);
}

void Group::ChangeBounds(const Rect& bounds) {
  const int dx = bounds.width() - bounds_.width();
  const int dy = bounds.height() - bounds_.height();
  bounds_ = bounds;
  for (View* v : views_) {
    Rect r = v->bounds_;
    if (v->grow & kGrowLoX) r.ax += dx;
    if (v->grow & kGrowLoY) r.ay += dy;
    if (v->grow & kGrowHiX) r.bx += dx;
    if (v->grow & kGrowHiY) r.by += dy;
    if (r != v->bounds_) v->ChangeBounds(r);
  }
}

std::optional<Point> Group::CursorPosition() const {
  if (!current_) return std::nullopt;
  auto p = current_->CursorPosition();
  if (!p) return std::nullopt;
  return Point{p->x + current_->bounds_.ax, p->y + current_->bounds_.ay};
}

size_t Group::DataSize() const {
  size_t n = 0;
  for (const View* v : views_) n += v->DataSize();
  return n;
}

void Group::GetData(std::span<uint8_t> out) const {
  size_t at = 0;
  for (const View* v : views_) {
    const size_t n = v->DataSize();
    if (n == 0) continue;
    v->GetData(out.subspan(at, n));
    at += n;
  }
}

void Group::SetData(std::span<const uint8_t> in) {
  size_t at = 0;
  for (View* v : views_) {
    const size_t n = v->DataSize();
    if (n == 0) continue;
    v->SetData(in.subspan(at, n));
    at += n;
  }
}

}  // namespace dwx::vision
