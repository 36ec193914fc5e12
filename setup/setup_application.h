#pragma once
// The setup program's application: the title line, the Init menu, the status line, and the
// dispatch of its two commands.

#include <memory>

#include "setup/setup.h"
#include "vision/application.h"
#include "vision/dialog.h"
#include "vision/menu_bar.h"

namespace dwx {

// A menu bar without a menu behind everything: only its top row shows, with the title text.
class TitleLine : public vision::MenuBar {
 public:
  explicit TitleLine(const vision::Rect& bounds);
  void Draw(vision::Canvas& canvas) const override;
};

// 30 blanks, the name, 32 blanks: 80 characters.
constexpr const char* TitleText =
    "                              Dustwhistler Setup                                ";

class SetupApplication : public vision::Application {
 public:
  SetupApplication(vision::Terminal& terminal, SetupState& state);
  // The standard handling first; then cmSetup opens the form and cmSave saves.
  void HandleEvent(vision::Event& event) override;
  TitleLine* title_line() const { return title_line_; }

 protected:
  std::unique_ptr<vision::MenuBar> InitMenuBar(vision::Rect r) override;
  std::unique_ptr<vision::StatusLine> InitStatusLine(vision::Rect r) override;

 private:
  SetupState& state_;
  TitleLine* title_line_ = nullptr;
};

// The notice that follows a save: "File Saved" and an OK button.
class SavedNotice : public vision::Dialog {
 public:
  SavedNotice();
};

// The settings form (cmSetup) and Save (cmSave).
void EditSettings(SetupState& state, vision::Application& app);
void SaveConfig(SetupState& state, vision::Application& app);

}  // namespace dwx
