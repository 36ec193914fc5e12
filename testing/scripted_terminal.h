#pragma once
// The framework's terminal as a script: a fixed list of events and checks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "vision/cell_buffer.h"
#include "vision/event.h"
#include "vision/terminal.h"

namespace dwx::testing {

// Thrown by ScriptedTerminal when the application asks for an event after the script's last.
struct ScriptEnded {};

// Keeps the screen last presented.
class ScriptedTerminal : public vision::Terminal {
 public:
  using Check = std::function<void(const vision::CellBuffer&)>;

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

  vision::Point Size() override { return size_; }
  vision::Event NextEvent() override;
  void Present(const vision::CellBuffer& screen) override { shown_ = screen; }
  void Pause(int /*ms*/) override { ++pauses_; }

  const vision::CellBuffer& shown() const { return shown_; }
  size_t remaining() const { return steps_.size(); }
  int pauses() const { return pauses_; }

 private:
  struct Step {
    vision::Event event;
    Check check;
  };
  vision::Point size_;
  vision::CellBuffer shown_;
  std::deque<Step> steps_;
  int pauses_ = 0;
};

}  // namespace dwx::testing
