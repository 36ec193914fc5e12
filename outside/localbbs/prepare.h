#pragma once
// Getting a game directory ready for local play.

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config.h"

namespace dwx::localbbs {

// The demo configuration for a game directory (absolute). Paths longer than their fields
// become ".", which the door resolves against the game directory it runs in.
ConfigRecord DemoConfig(const std::filesystem::path& game_dir);

// CHAIN.TXT for local caller 1, in the BBS's 37-line layout, LF line ends.
std::string LocalChainText(const std::filesystem::path& game_dir, const std::tm& now);

// The help texts: dwx1.txt .. dwx11.txt and appendix.txt.
std::vector<std::string> HelpFileNames();

// Where the programs and help texts are found.
struct Installation {
  std::filesystem::path bin_dir;                 // the built programs
  std::vector<std::filesystem::path> help_dirs;  // searched in order
};

// Makes game_dir ready: DWX.CFG, CHAIN.TXT and the help texts when they are missing, and a
// link under its DOS name for every built program whose link is missing or broken.
// Returns true when DWX.CFG was made (a new game directory).
bool PrepareGameDir(const std::filesystem::path& game_dir, const Installation& inst);

}  // namespace dwx::localbbs
