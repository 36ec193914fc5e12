#pragma once
// Where the framework's events come from and where its screen goes.

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/vision/cell_buffer.h"
#include "platform/vision/event.h"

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

// Thrown by ScriptedTerminal when the application asks for an event after the script's last.
struct ScriptEnded {};

// For tests: a fixed list of events and checks; keeps the screen last presented.
class ScriptedTerminal : public Terminal {
 public:
  using Check = std::function<void(const CellBuffer&)>;

  explicit ScriptedTerminal(int width = 80, int height = 25)
      : size_{width, height}, shown_(width, height) {}
  ScriptedTerminal& Key(uint16_t code);
  ScriptedTerminal& Keys(std::initializer_list<uint16_t> codes);
  ScriptedTerminal& Keys(const std::vector<uint16_t>& codes);
  ScriptedTerminal& Type(std::string_view text);  // each character as its key
  ScriptedTerminal& Click(int x, int y);
  ScriptedTerminal& Resize(int width, int height);
  // Runs check on the screen shown when the application waits for the next event.
  ScriptedTerminal& Then(Check check);

  Point Size() override { return size_; }
  Event NextEvent() override;
  void Present(const CellBuffer& screen) override { shown_ = screen; }
  void Pause(int /*ms*/) override { ++pauses_; }

  const CellBuffer& shown() const { return shown_; }
  size_t remaining() const { return steps_.size(); }
  int pauses() const { return pauses_; }

 private:
  struct Step {
    Event event;
    Check check;
  };
  Point size_;
  CellBuffer shown_;
  std::deque<Step> steps_;
  int pauses_ = 0;
};

}  // namespace dwx::vision
