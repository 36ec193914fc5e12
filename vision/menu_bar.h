#pragma once
// The menu bar with its pull-down menus. A menu bar without menus draws a blank row and ignores
// every event.

#include <cstdint>
#include <string>
#include <vector>

#include "vision/view.h"

namespace dwx::vision {

class MenuBox;

struct MenuItem {
  std::string text;      // "~S~etup"; empty for a separator line
  std::string key_text;  // "F1", shown at the right
  uint16_t key = 0;      // the key that chooses the item without opening the menu
  uint16_t command = 0;
  uint16_t help = 0;
  bool separator() const { return text.empty(); }
};

struct Menu {
  std::string title;  // "~I~nit"
  std::vector<MenuItem> items;
};

class MenuBar : public View {
 public:
  MenuBar(const Rect& bounds, std::vector<Menu> menus);
  void Draw(Canvas& canvas) const override;
  void HandleEvent(Event& event) override;

  const std::vector<Menu>& menus() const { return menus_; }
  // The menu being used (-1 when the bar is idle) and whether its box is pulled down.
  int active() const { return active_; }
  bool open() const { return open_; }

 private:
  // What one event did to the running bar: done when the bar is left, with the command of the
  // chosen item (0 for none).
  struct Outcome {
    bool done = false;
    uint16_t chosen = 0;
  };
  // Runs the bar until an item is chosen or it is left; a chosen command is posted.
  void Execute(int menu, bool open);
  // A key or a mouse press while the bar runs, box showing the active menu's items.
  Outcome OnKey(uint16_t k, MenuBox& box);
  Outcome OnMouse(Point where, const MenuBox& box, bool box_shown);
  Rect TitleRect(int menu) const;  // in the bar's coordinates
  int TitleAt(int x) const;

  std::vector<Menu> menus_;
  int active_ = -1;
  bool open_ = false;
};

// The box of a pulled-down menu.
class MenuBox : public View {
 public:
  MenuBox(Point at, const Menu& menu);
  void Draw(Canvas& canvas) const override;
  // The item under a point in the box's coordinates, or -1.
  int ItemAt(Point p) const;
  int selected = 0;

 private:
  const Menu& menu_;
};

}  // namespace dwx::vision
