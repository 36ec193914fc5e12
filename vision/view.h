#pragma once
// Views and groups: rectangles of the screen that draw themselves and handle events. A group holds
// subviews in insertion order; the last inserted lies in front. One subview of a group is current;
// the focus runs from the application down through the current views.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "vision/cell_buffer.h"
#include "vision/event.h"
#include "vision/geometry.h"

namespace dwx::vision {

class Application;
class Group;

// How a view follows a change of its owner's size: each flag moves one edge with the owner's
// right or bottom edge.
enum Grow : uint8_t { kGrowLoX = 1, kGrowLoY = 2, kGrowHiX = 4, kGrowHiY = 8 };

class View {
 public:
  explicit View(const Rect& bounds) : bounds_(bounds) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  virtual void Draw(Canvas& canvas) const;
  virtual void HandleEvent(Event& event);
  // Told when the focus arrives at or leaves this view.
  virtual void SetFocused(bool on) { focused_ = on; }
  // Where the cursor shows, relative to the view, while the view has the focus.
  virtual std::optional<Point> CursorPosition() const { return std::nullopt; }
  virtual void ChangeBounds(const Rect& bounds) { bounds_ = bounds; }

  // Data transfer with a record: DataSize bytes from or into the start of the span.
  virtual size_t DataSize() const { return 0; }
  virtual void GetData(std::span<uint8_t> /*out*/) const {}
  virtual void SetData(std::span<const uint8_t> /*in*/) {}

  const Rect& bounds() const { return bounds_; }
  int width() const { return bounds_.width(); }
  int height() const { return bounds_.height(); }
  Group* owner() const { return owner_; }
  bool focused() const { return focused_; }
  bool modal() const { return modal_; }

  // Makes this view the current one of its owner (which moves the focus when the owner has it).
  void Focus();
  // The screen position of the view's top-left cell.
  Point Origin() const;
  // A screen position in this view's coordinates.
  Point ToLocal(Point screen) const;
  // The application at the top of the owner chain, or nullptr.
  Application* App() const;

  bool selectable = false;    // can be the current view (Tab stops here)
  bool pre_process = false;   // sees focused events before the current view
  bool post_process = false;  // sees focused events after the current view
  bool shadow = false;        // throws a window shadow
  bool visible = true;
  uint8_t grow = 0;  // Grow flags

 protected:
  friend class Group;
  friend class Application;
  Rect bounds_;
  Group* owner_ = nullptr;
  bool focused_ = false;
  bool modal_ = false;
};

class Group : public View {
 public:
  enum class Phase { Focused, PreProcess, PostProcess };

  using View::View;
  ~Group() override;

  // Puts v in front of the others; the group owns it. A selectable view becomes current.
  View* Insert(std::unique_ptr<View> v);
  template <class T, class... Args>
  T* Add(Args&&... args) {
    return static_cast<T*>(Insert(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // The same for a view that stays the caller's (it must be removed before it dies).
  void InsertRef(View& v);
  void Remove(View* v);

  View* current() const { return current_; }
  void SetCurrent(View* v);
  // Tab (forwards) and Shift-Tab: the next or previous selectable view in insertion order,
  // wrapping.
  void FocusNext(bool backwards);
  const std::vector<View*>& subviews() const { return views_; }
  Phase phase() const { return phase_; }

  // Sends a broadcast to every subview.
  void Broadcast(uint16_t command, View* source);

  void Draw(Canvas& canvas) const override;
  void HandleEvent(Event& event) override;
  void SetFocused(bool on) override;
  void ChangeBounds(const Rect& bounds) override;
  std::optional<Point> CursorPosition() const override;

  // Over the subviews in insertion order.
  size_t DataSize() const override;
  void GetData(std::span<uint8_t> out) const override;
  void SetData(std::span<const uint8_t> in) override;

 protected:
  // What the group draws under its subviews.
  virtual void DrawBackground(Canvas& /*canvas*/) const {}

 private:
  std::vector<View*> views_;  // back to front
  std::vector<std::unique_ptr<View>> owned_;
  View* current_ = nullptr;
  Phase phase_ = Phase::Focused;
};

}  // namespace dwx::vision
