#pragma once
// The application: the whole screen, with the desktop, the status line and the menu bar, and the
// event loop that runs it and its modal dialogs.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "vision/cell_buffer.h"
#include "vision/menu_bar.h"
#include "vision/status_line.h"
#include "vision/terminal.h"
#include "vision/view.h"

namespace dwx::vision {

// The background behind the windows: the pattern character in the desktop colour.
class Desktop : public Group {
 public:
  explicit Desktop(const Rect& bounds);

 protected:
  void DrawBackground(Canvas& canvas) const override;
};

class Application : public Group {
 public:
  explicit Application(Terminal& terminal);
  ~Application() override;

  // Builds desktop, status line and menu bar with the Init functions and inserts them in that
  // order. Call it from the constructor of the most derived application.
  void Build();

  // The event loop: until the quit command. Returns the command that ended it.
  uint16_t Run();
  // Runs v modally on the desktop until it ends; returns the command that ended it.
  uint16_t ExecView(View& v);
  // Loads the dialog from data, runs it, and unless it was cancelled reads it back into data.
  uint16_t ExecuteDialog(View& dialog, std::span<uint8_t> data);
  // Ends the innermost modal run with command.
  void EndModal(uint16_t command);

  // The next event: the pending one, else the terminal's; the status line turns its keys into
  // commands first.
  void GetEvent(Event& event);
  void PutEvent(const Event& event) { pending_ = event; }

  // Draws every view into the screen buffer and shows it.
  void Redraw();

  void HandleEvent(Event& event) override;

  CellBuffer& screen() { return screen_; }
  Terminal& terminal() { return terminal_; }
  Desktop* desktop() const { return desktop_; }
  MenuBar* menu_bar() const { return menu_bar_; }
  StatusLine* status_line() const { return status_line_; }

 protected:
  virtual std::unique_ptr<Desktop> InitDesktop(Rect r);
  virtual std::unique_ptr<StatusLine> InitStatusLine(Rect r);
  virtual std::unique_ptr<MenuBar> InitMenuBar(Rect r);

 private:
  struct Modal {
    View* view;
    uint16_t command = 0;
    bool ended = false;
  };
  uint16_t Execute(View& v);
  void Resize(int width, int height);

  Terminal& terminal_;
  CellBuffer screen_;
  std::optional<Event> pending_;
  std::vector<Modal> modal_;
  Desktop* desktop_ = nullptr;
  MenuBar* menu_bar_ = nullptr;
  StatusLine* status_line_ = nullptr;
};

}  // namespace dwx::vision
