#pragma once
// A grey dialog window: a frame with a centred title and a close icon, its controls inside.

#include <string>

#include "vision/view.h"

namespace dwx::vision {

class Dialog : public Group {
 public:
  Dialog(const Rect& bounds, std::string title);
  // The standard handling: the controls first; then Tab and Shift-Tab move the focus, Esc
  // cancels, an Enter left over becomes the default broadcast, and OK, Cancel and Close end a
  // modal run.
  void HandleEvent(Event& event) override;
  const std::string& title() const { return title_; }

 protected:
  void DrawBackground(Canvas& canvas) const override;

 private:
  std::string title_;
};

}  // namespace dwx::vision
