#pragma once
// A local screen that keeps the last image shown.

#include "platform/screen.h"

namespace dwx::testing {

class MemoryScreen : public LocalScreen {
 public:
  void Show(const ScreenImage& image) override {
    last = image;
    shown++;
  }
  ScreenImage last{};
  int shown = 0;
};

}  // namespace dwx::testing
