#pragma once
// A push button with its shadow. The default button answers an Enter that no control took.

#include <cstdint>
#include <string>

#include "vision/view.h"

namespace dwx::vision {

class Button : public View {
 public:
  Button(const Rect& bounds, std::string title, uint16_t command, bool is_default = false);

  void Draw(Canvas& canvas) const override;
  // Alt and the hot letter anywhere, Space while focused, a click, or the default broadcast
  // while holding the default role press it.
  void HandleEvent(Event& event) override;
  // A button that is not the default takes the default role while it has the focus.
  void SetFocused(bool on) override;

  // Shows the button pressed for a moment and posts its command.
  void Press();
  bool am_default() const { return am_default_; }
  uint16_t command() const { return command_; }
  const std::string& title() const { return title_; }

 private:
  void DrawFace(Canvas& canvas, bool down) const;
  std::string title_;
  uint16_t command_;
  bool is_default_;
  bool am_default_;
  bool down_ = false;
};

}  // namespace dwx::vision
