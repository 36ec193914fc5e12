#include "testing/scripted_terminal.h"

#include "vision/keys.h"

namespace dwx::testing {

using vision::Event;
using vision::EventType;
using vision::KeyForChar;

ScriptedTerminal& ScriptedTerminal::Key(uint16_t code) {
  steps_.push_back({Event::Key(code), {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Keys(std::initializer_list<uint16_t> codes) {
  for (uint16_t c : codes) Key(c);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Keys(const std::vector<uint16_t>& codes) {
  for (uint16_t c : codes) Key(c);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Type(std::string_view text) {
  for (char c : text) Key(KeyForChar(static_cast<uint8_t>(c)));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Click(int x, int y) {
  steps_.push_back({Event::Click(x, y), {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Resize(int width, int height) {
  steps_.push_back({Event::Resize(width, height), {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Then(Check check) {
  // The default event is only a filler; NextEvent drops it when check is callable.
  steps_.push_back({Event{}, std::move(check)});
  return *this;
}

Event ScriptedTerminal::NextEvent() {
  while (!steps_.empty()) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (step.check) {
      step.check(shown_);
      continue;
    }
    // The size changes before the event is returned, so Size() already agrees when the application
    // handles it.
    if (step.event.type == EventType::Resize) size_ = step.event.where;
    return step.event;
  }
  throw ScriptEnded{};
}

}  // namespace dwx::testing
