#pragma once
// A column of radio buttons: " ( ) text", the current value marked.

#include <cstdint>
#include <string>
#include <vector>

#include "vision/view.h"

namespace dwx::vision {

class RadioButtons : public View {
 public:
  RadioButtons(const Rect& bounds, std::vector<std::string> items);

  void Draw(Canvas& canvas) const override;
  // Up and Down move the cursor item and mark it (wrapping), Space marks the cursor item;
  // Alt and a hot letter anywhere, or the plain letter while focused, focus and mark its item.
  void HandleEvent(Event& event) override;
  std::optional<Point> CursorPosition() const override;

  size_t DataSize() const override { return 2; }
  void GetData(std::span<uint8_t> out) const override;
  void SetData(std::span<const uint8_t> in) override;

  uint16_t value = 0;  // the marked item
  int cursor = 0;      // the item the cursor stands on

 private:
  void Press(int item);
  std::vector<std::string> items_;
};

}  // namespace dwx::vision
