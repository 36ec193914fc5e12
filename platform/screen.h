#pragma once
// The local screen of the BBS machine: where the title splash goes. The caller never sees it.

#include <array>
#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace dwx {

using ScreenImage = std::array<uint8_t, 4000>;  // 25 rows of 80 cells: character (CP437), attribute

// The image as UTF-8 text with ANSI colours, row by row from the top left corner.
std::string ScreenText(const ScreenImage& image);

class LocalScreen {
 public:
  virtual ~LocalScreen() = default;
  virtual void Show(const ScreenImage& image) = 0;
};

// Shows the image on the controlling terminal (/dev/tty) as UTF-8 with ANSI colours, but only when
// that terminal is not where standard output goes (a door's output belongs to the caller).
// always_show: for the setup program, whose own terminal is the local screen.
class TerminalScreen : public LocalScreen {
 public:
  explicit TerminalScreen(bool always_show = false) : always_show_(always_show) {}
  void Show(const ScreenImage& image) override;

 private:
  bool always_show_;
};

}  // namespace dwx
