#include "vision/application.h"

#include "vision/colors.h"
#include "vision/keys.h"

namespace dwx::vision {

Desktop::Desktop(const Rect& bounds) : Group(bounds) {
  selectable = true;
  grow = kGrowHiX | kGrowHiY;
}

void Desktop::DrawBackground(Canvas& canvas) const {
  canvas.Fill({0, 0, width(), height()}, color::kDesktopPattern, color::kDesktop);
}

Application::Application(Terminal& terminal)
    : Group({0, 0, terminal.Size().x, terminal.Size().y}),
      terminal_(terminal),
      screen_(terminal.Size().x, terminal.Size().y) {
  focused_ = true;  // the top of the focus chain
}

Application::~Application() = default;

std::unique_ptr<Desktop> Application::InitDesktop(Rect r) {
  r.ay += 1;
  r.by -= 1;
  return std::make_unique<Desktop>(r);
}

std::unique_ptr<StatusLine> Application::InitStatusLine(Rect r) {
  r.ay = r.by - 1;
  return std::make_unique<StatusLine>(
      r, std::vector<StatusDef>{{0, 0xFFFF, {{"~Alt-X~ Exit", key::AltX, cm::Quit}}}});
}

std::unique_ptr<MenuBar> Application::InitMenuBar(Rect r) {
  r.by = r.ay + 1;
  return std::make_unique<MenuBar>(r, std::vector<Menu>{});
}

void Application::Build() {
  const Rect r{0, 0, width(), height()};
  auto desktop = InitDesktop(r);
  auto status = InitStatusLine(r);
  auto menu = InitMenuBar(r);
  desktop_ = static_cast<Desktop*>(Insert(std::move(desktop)));
  status_line_ = static_cast<StatusLine*>(Insert(std::move(status)));
  menu_bar_ = static_cast<MenuBar*>(Insert(std::move(menu)));
}

uint16_t Application::Run() { return Execute(*this); }

uint16_t Application::Execute(View& v) {
  modal_.push_back({&v});
  const bool was_modal = v.modal_;
  v.modal_ = true;
  struct Pop {
    Application* app;
    View* v;
    bool was;
    ~Pop() {
      app->modal_.pop_back();
      v->modal_ = was;
    }
  } pop{this, &v, was_modal};
  const size_t level = modal_.size() - 1;
  while (!modal_[level].ended) {
    Redraw();
    Event e;
    GetEvent(e);
    if (e.type != EventType::None) v.HandleEvent(e);
  }
  return modal_[level].command;
}

uint16_t Application::ExecView(View& v) {
  desktop_->InsertRef(v);
  struct Take {
    Desktop* d;
    View* v;
    ~Take() { d->Remove(v); }
  } take{desktop_, &v};
  v.Focus();
  return Execute(v);
}

uint16_t Application::ExecuteDialog(View& dialog, std::span<uint8_t> data) {
  dialog.SetData(data);
  const uint16_t result = ExecView(dialog);
  if (result != cm::Cancel) dialog.GetData(data);
  return result;
}

void Application::EndModal(uint16_t command) {
  if (modal_.empty()) return;
  modal_.back().command = command;
  modal_.back().ended = true;
}

void Application::GetEvent(Event& event) {
  for (;;) {
    if (pending_) {
      event = *pending_;
      pending_.reset();
    } else {
      event = terminal_.NextEvent();
    }
    if (event.type != EventType::Resize) break;
    Resize(event.where.x, event.where.y);
    Redraw();
  }
  if (status_line_ &&
      (event.type == EventType::Key ||
       (event.type == EventType::Mouse && status_line_->bounds().Contains(event.where))))
    status_line_->HandleEvent(event);
}

void Application::Resize(int width, int height) {
  screen_.Resize(width, height);
  ChangeBounds({0, 0, width, height});
}

void Application::Redraw() {
  for (int y = 0; y < screen_.height(); ++y)
    for (int x = 0; x < screen_.width(); ++x) screen_.at(x, y) = Cell{};
  Canvas canvas(screen_, {0, 0}, {0, 0, screen_.width(), screen_.height()});
  Draw(canvas);
  const auto cursor = (menu_bar_ && menu_bar_->active() >= 0) ? std::nullopt : CursorPosition();
  screen_.cursor_visible = cursor.has_value() && cursor->x >= 0 && cursor->y >= 0 &&
                           cursor->x < screen_.width() && cursor->y < screen_.height();
  if (cursor) screen_.cursor = *cursor;
  terminal_.Present(screen_);
}

void Application::HandleEvent(Event& event) {
  Group::HandleEvent(event);
  if (event.type == EventType::Command && event.command == cm::Quit) {
    EndModal(cm::Quit);
    event.Clear();
  }
}

}  // namespace dwx::vision
