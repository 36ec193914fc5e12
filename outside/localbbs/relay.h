#pragma once
// Runs the door on pipes and relays the caller's side: keys in as typed, door output rendered.

#include <filesystem>

#include "outside/localbbs/render.h"

namespace dwx::localbbs {

struct RelayOptions {
  RenderMode mode = RenderMode::Terminal;  // Terminal: raw mode on our own terminal
  std::filesystem::path door;              // the dwxdoor program
  std::filesystem::path game_dir;          // its current directory
};

// Relays descriptors 0 and 1 to the door until it ends; returns its exit code. The end of our
// input, a hang-up signal or a terminal that went away ends the door as a hang-up does.
int RelayDoor(const RelayOptions& opt);

}  // namespace dwx::localbbs
