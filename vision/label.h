#pragma once
// A caption: one row, a blank column, then the text; highlighted while its linked view has the
// focus.

#include <string>

#include "vision/view.h"

namespace dwx::vision {

class Label : public View {
 public:
  Label(const Rect& bounds, std::string text, View* link);
  void Draw(Canvas& canvas) const override;
  // A click or the hot key focuses the linked view (when it is a control beside the label).
  void HandleEvent(Event& event) override;
  bool highlighted() const { return link_ && link_->focused(); }
  const std::string& text() const { return text_; }

 private:
  void FocusLink();
  std::string text_;
  View* link_;
};

}  // namespace dwx::vision
