#pragma once
// A one-row text entry of fixed capacity. The text scrolls sideways when it is wider than the view.

#include <cstddef>
#include <string>

#include "vision/view.h"

namespace dwx::vision {

class InputLine : public View {
 public:
  InputLine(const Rect& bounds, size_t capacity);

  void Draw(Canvas& canvas) const override;
  void HandleEvent(Event& event) override;
  // Gaining the focus selects the whole text, cursor at its end; losing it clears the
  // selection and puts the cursor at the start.
  void SetFocused(bool on) override;
  std::optional<Point> CursorPosition() const override;

  // A length byte and the capacity in characters, zero after the text.
  size_t DataSize() const override { return capacity_ + 1; }
  void GetData(std::span<uint8_t> out) const override;
  // A length byte above the capacity is taken as the capacity.
  void SetData(std::span<const uint8_t> in) override;

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  size_t capacity() const { return capacity_; }
  size_t cursor() const { return cur_; }
  size_t first() const { return first_; }
  bool HasSelection() const { return sel_end_ > sel_start_; }
  bool overwrite() const { return overwrite_; }

 protected:
  // The character shown for position i of the text.
  virtual uint8_t Shown(size_t i) const { return static_cast<uint8_t>(text_[i]); }

 private:
  void DeleteSelection();
  void Scroll();
  void SelectNone() { sel_start_ = sel_end_ = 0; }

  size_t capacity_;
  std::string text_;
  size_t cur_ = 0, first_ = 0, sel_start_ = 0, sel_end_ = 0;
  bool overwrite_ = false;
};

// An input line that shows one mask character for each character of its text; its data is the
// text itself.
class MaskedInputLine : public InputLine {
 public:
  MaskedInputLine(const Rect& bounds, size_t capacity, uint8_t mask = '*')
      : InputLine(bounds, capacity), mask_(mask) {}

 protected:
  uint8_t Shown(size_t /*i*/) const override { return mask_; }

 private:
  uint8_t mask_;
};

}  // namespace dwx::vision
