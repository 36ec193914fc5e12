#pragma once
// Where the framework's events come from and where its screen goes.

#include <memory>

#include "vision/cell_buffer.h"
#include "vision/event.h"

namespace dwx::vision {

class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual Point Size() = 0;
  // Waits for the next key press, mouse click or change of size.
  virtual Event NextEvent() = 0;
  // Shows the screen as it now stands.
  virtual void Present(const CellBuffer& screen) = 0;
  // Keeps what is shown for a moment (a pressed button).
  virtual void Pause(int ms) = 0;
};

// The framework on this machine's own terminal: ncursesw on Linux, the console on Windows. It is
// put back when the object goes, also when an error ends the program. IoError{"open"} when there
// is none; a hang-up while waiting throws ProgramExit{kExitHangup}.
std::unique_ptr<Terminal> OpenSystemTerminal();

}  // namespace dwx::vision
