#pragma once
// Events and the framework's commands.

#include <cstdint>

#include "vision/geometry.h"

namespace dwx::vision {

class View;

namespace cm {
constexpr uint16_t Quit = 1, Menu = 3, Close = 4, Ok = 10, Cancel = 11, Default = 14;
// Broadcasts between buttons about the default role.
constexpr uint16_t GrabDefault = 61, ReleaseDefault = 62;
}  // namespace cm

enum class EventType : uint8_t { None, Key, Mouse, Command, Broadcast, Resize };

struct Event {
  EventType type = EventType::None;
  uint16_t key = 0;        // Key: the key code
  Point where{};           // Mouse: the screen cell of a button press; Resize: the new size
  uint16_t command = 0;    // Command, Broadcast
  View* source = nullptr;  // Broadcast: who sent it

  static Event Key(uint16_t code) { return {EventType::Key, code, {}, 0, nullptr}; }
  static Event Click(int x, int y) { return {EventType::Mouse, 0, {x, y}, 0, nullptr}; }
  static Event Command(uint16_t c) { return {EventType::Command, 0, {}, c, nullptr}; }
  static Event Resize(int width, int height) {
    return {EventType::Resize, 0, {width, height}, 0, nullptr};
  }
  void Clear() { type = EventType::None; }
};

}  // namespace dwx::vision
