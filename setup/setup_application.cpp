#include "setup/setup_application.h"

#include <cstring>

#include "vision/colors.h"
#include "vision/keys.h"

namespace dwx {

using namespace vision;

static_assert(std::char_traits<char>::length(TitleText) == 80);

TitleLine::TitleLine(const Rect& bounds) : MenuBar(bounds, {}) { grow = kGrowHiX | kGrowHiY; }

void TitleLine::Draw(Canvas& canvas) const {
  MenuBar::Draw(canvas);
  canvas.Write(0, 0, TitleText, color::kMenuSelected);
}

SetupApplication::SetupApplication(Terminal& terminal, SetupState& state)
    : Application(terminal), state_(state) {
  // Runs here because virtual calls made in the base constructor would not reach this class's
  // InitMenuBar and InitStatusLine.
  Build();
}

std::unique_ptr<MenuBar> SetupApplication::InitMenuBar(Rect r) {
  auto title = std::make_unique<TitleLine>(r);
  // Taken before the move, which leaves title null.
  title_line_ = title.get();
  Insert(std::move(title));
  // Row 0 stays free for the title.
  r.ay = 1;
  r.by = 2;
  return std::make_unique<MenuBar>(
      r, std::vector<Menu>{{"~I~nit",
                            {{"~S~etup", "F1", key::F1, cmSetup, 0},
                             {"S~a~ve", "F2", key::F2, cmSave, 0},
                             {},
                             {"E~x~it", "Alt-X", key::AltX, cm::Quit, 0}}}});
}

std::unique_ptr<StatusLine> SetupApplication::InitStatusLine(Rect r) {
  r.ay = r.by - 1;
  return std::make_unique<StatusLine>(
      r, std::vector<StatusDef>{{0,
                                 0xFFFF,
                                 {{"~F10~ Menu", key::F10, cm::Menu},
                                  {"~Alt-X~ Exit", key::AltX, cm::Quit},
                                  {"~F1~ Setup", key::F1, cmSetup},
                                  {"~F2~ Save", key::F2, cmSave}}}});
}

void SetupApplication::HandleEvent(Event& event) {
  Application::HandleEvent(event);
  // The standard handling may have used up the event or turned a key into a command.
  if (event.type != EventType::Command) return;
  if (event.command == cmSetup) {
    EditSettings(state_, *this);
    event.Clear();
  } else if (event.command == cmSave) {
    SaveConfig(state_, *this);
    event.Clear();
  }
}

}  // namespace dwx
