#include "vision/menu_bar.h"

#include <cctype>

#include "vision/application.h"
#include "vision/colors.h"
#include "vision/keys.h"

namespace dwx::vision {

namespace {

constexpr uint8_t kSingle[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC3, 0xB4};

int BoxWidth(const Menu& menu) {
  int w = 10;
  for (const auto& item : menu.items) {
    int l = HotLength(item.text) + 4;
    if (!item.key_text.empty()) l += static_cast<int>(item.key_text.size()) + 2;
    w = std::max(w, l);
  }
  return w;
}

int Step(const Menu& menu, int from, int dir) {
  const int n = static_cast<int>(menu.items.size());
  for (int i = 1; i <= n; ++i) {
    const int k = ((from + dir * i) % n + n) % n;
    if (!menu.items[k].separator()) return k;
  }
  return from;
}

}  // namespace

MenuBar::MenuBar(const Rect& bounds, std::vector<Menu> menus)
    : View(bounds), menus_(std::move(menus)) {
  pre_process = true;
  grow = kGrowHiX;
}

Rect MenuBar::TitleRect(int menu) const {
  int x = 1;
  for (int i = 0; i < menu; ++i) x += HotLength(menus_[i].title) + 2;
  return {x, 0, x + HotLength(menus_[menu].title) + 2, 1};
}

int MenuBar::TitleAt(int x) const {
  for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
    const Rect r = TitleRect(i);
    if (x >= r.ax && x < r.bx) return i;
  }
  return -1;
}

void MenuBar::Draw(Canvas& canvas) const {
  canvas.Fill({0, 0, width(), 1}, ' ', color::kMenuNormal);
  for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
    const Rect r = TitleRect(i);
    const bool sel = i == active_;
    const uint8_t normal = sel ? color::kMenuSelected : color::kMenuNormal;
    const uint8_t hot = sel ? color::kMenuSelectedShortcut : color::kMenuShortcut;
    canvas.Fill(r, ' ', normal);
    canvas.WriteHot(r.ax + 1, 0, menus_[i].title, normal, hot);
  }
}

void MenuBar::HandleEvent(Event& event) {
  if (menus_.empty()) return;
  if (event.type == EventType::Key) {
    for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
      if (event.key == AltCode(HotLetter(menus_[i].title))) {
        event.Clear();
        Execute(i, true);
        return;
      }
    }
    for (const auto& menu : menus_)
      for (const auto& item : menu.items)
        if (item.key != 0 && item.key == event.key) {
          event = Event::Command(item.command);
          return;
        }
  } else if (event.type == EventType::Command && event.command == cm::Menu) {
    event.Clear();
    Execute(0, false);
  } else if (event.type == EventType::Mouse) {
    const Point p = ToLocal(event.where);
    const int i = TitleAt(p.x);
    event.Clear();
    if (i >= 0) Execute(i, true);
  }
}

void MenuBar::Execute(int menu, bool open) {
  Application* app = App();
  if (!app) return;
  active_ = menu;
  open_ = open;
  Outcome outcome;
  while (!outcome.done) {
    const int shown_menu = active_;
    const Point o = Origin();
    MenuBox box({o.x + TitleRect(shown_menu).ax, o.y + 1}, menus_[shown_menu]);
    box.selected = Step(menus_[shown_menu], -1, 1);
    // One pass per shown menu; switching menus rebuilds the box.
    struct Shown {
      Application* app;
      MenuBox* box;
      bool inserted = false;
      ~Shown() {
        if (inserted) app->Remove(box);
      }
    } shown{app, &box};
    while (!outcome.done && active_ == shown_menu) {
      if (open_ && !shown.inserted) {
        app->InsertRef(box);
        shown.inserted = true;
      }
      app->Redraw();
      Event e;
      app->GetEvent(e);
      if (e.type == EventType::Key) {
        outcome = OnKey(e.key, box);
      } else if (e.type == EventType::Mouse) {
        outcome = OnMouse(e.where, box, shown.inserted);
      } else if (e.type == EventType::Command) {
        // A status line key while the menu is up: leave the menu and let the command run.
        if (e.command != cm::Menu) app->PutEvent(e);
        outcome.done = true;
      }
    }
  }
  active_ = -1;
  open_ = false;
  if (outcome.chosen != 0) app->PutEvent(Event::Command(outcome.chosen));
}

MenuBar::Outcome MenuBar::OnKey(uint16_t k, MenuBox& box) {
  const Menu& m = menus_[active_];
  const int n = static_cast<int>(menus_.size());
  switch (k) {
    case key::Esc:
      return {true, 0};
    case key::Down:
    case key::Enter:
      if (!open_) {
        open_ = true;
      } else if (k == key::Enter) {
        return {true, m.items[box.selected].command};
      } else {
        box.selected = Step(m, box.selected, 1);
      }
      return {};
    case key::Up:
      if (open_) box.selected = Step(m, box.selected, -1);
      return {};
    case key::Home:
      box.selected = Step(m, -1, 1);
      return {};
    case key::End:
      box.selected = Step(m, 0, -1);
      return {};
    case key::Left:
    case key::Right:
      active_ = ((active_ + (k == key::Left ? -1 : 1)) % n + n) % n;
      return {};
    default:
      break;
  }
  // Alt and a menu's letter opens that menu; a plain letter chooses an item of the open menu,
  // or opens the menu with that letter.
  if (const char alt = AltLetter(k)) {
    bool matched = false;
    for (int i = 0; i < n; ++i) {
      if (HotLetter(menus_[i].title) == alt) {
        active_ = i;
        open_ = true;
        matched = true;
      }
    }
    if (matched) return {};
  }
  const char letter = static_cast<char>(std::toupper(CharOf(k)));
  if (letter <= ' ') return {};
  if (open_) {
    for (const auto& item : m.items) {
      if (!item.separator() && HotLetter(item.text) == letter) return {true, item.command};
    }
    return {};
  }
  for (int i = 0; i < n; ++i) {
    if (HotLetter(menus_[i].title) == letter) {
      active_ = i;
      open_ = true;
    }
  }
  return {};
}

MenuBar::Outcome MenuBar::OnMouse(Point where, const MenuBox& box, bool box_shown) {
  const Point bar = ToLocal(where);
  if (bar.y == 0 && bar.x >= 0 && bar.x < width() && TitleAt(bar.x) >= 0) {
    active_ = TitleAt(bar.x);
    open_ = true;
    return {};
  }
  const int item = box_shown ? box.ItemAt(box.ToLocal(where)) : -1;
  if (item >= 0) return {true, menus_[active_].items[item].command};
  // A press elsewhere than in the box leaves the bar.
  return {!(box_shown && box.bounds().Contains(where)), 0};
}

MenuBox::MenuBox(Point at, const Menu& menu)
    : View({at.x, at.y, at.x + BoxWidth(menu), at.y + static_cast<int>(menu.items.size()) + 2}),
      menu_(menu) {
  shadow = true;
}

int MenuBox::ItemAt(Point p) const {
  if (p.x < 1 || p.x >= width() - 1 || p.y < 1 || p.y > static_cast<int>(menu_.items.size()))
    return -1;
  return menu_.items[p.y - 1].separator() ? -1 : p.y - 1;
}

void MenuBox::Draw(Canvas& canvas) const {
  const int w = width(), h = height();
  const uint8_t n = color::kMenuNormal;
  canvas.Fill({0, 0, w, h}, ' ', n);
  for (int x = 1; x < w - 1; ++x) {
    canvas.Put(x, 0, kSingle[1], n);
    canvas.Put(x, h - 1, kSingle[1], n);
  }
  canvas.Put(0, 0, kSingle[0], n);
  canvas.Put(w - 1, 0, kSingle[2], n);
  canvas.Put(0, h - 1, kSingle[4], n);
  canvas.Put(w - 1, h - 1, kSingle[5], n);
  for (int i = 0; i < static_cast<int>(menu_.items.size()); ++i) {
    const MenuItem& item = menu_.items[i];
    const int y = i + 1;
    if (item.separator()) {
      canvas.Put(0, y, kSingle[6], n);
      for (int x = 1; x < w - 1; ++x) canvas.Put(x, y, kSingle[1], n);
      canvas.Put(w - 1, y, kSingle[7], n);
      continue;
    }
    canvas.Put(0, y, kSingle[3], n);
    canvas.Put(w - 1, y, kSingle[3], n);
    const bool sel = i == selected;
    const uint8_t a = sel ? color::kMenuSelected : n;
    canvas.Fill({1, y, w - 1, y + 1}, ' ', a);
    canvas.WriteHot(2, y, item.text, a, sel ? color::kMenuSelectedShortcut : color::kMenuShortcut);
    const int kx = w - 2 - static_cast<int>(item.key_text.size());
    canvas.Write(kx, y, item.key_text, a);
  }
}

}  // namespace dwx::vision
