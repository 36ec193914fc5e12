#pragma once
// The status line: the bottom row, with hot keys that become commands before any view sees them.

#include <cstdint>
#include <string>
#include <vector>

#include "vision/view.h"

namespace dwx::vision {

struct StatusItem {
  std::string text;  // "~F10~ Menu": the part between tildes in the shortcut colour
  uint16_t key;
  uint16_t command;
};

// The items shown while the help context lies in min_help..max_help.
struct StatusDef {
  uint16_t min_help = 0, max_help = 0xFFFF;
  std::vector<StatusItem> items;
};

class StatusLine : public View {
 public:
  StatusLine(const Rect& bounds, std::vector<StatusDef> defs);
  void Draw(Canvas& canvas) const override;
  // A key or a click on an item becomes that item's command.
  void HandleEvent(Event& event) override;
  uint16_t help_context = 0;

 private:
  const std::vector<StatusItem>* Items() const;
  std::vector<StatusDef> defs_;
};

}  // namespace dwx::vision
