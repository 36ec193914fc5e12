#pragma once
// Getting a game directory ready for local play.

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config.h"
#include "outside/localbbs/installation.h"

namespace dwx::localbbs {

// The configuration of a new game directory (absolute), which plays at once: its three paths
// are the directory, or "." (the directory the programs run in) when it is longer than the
// field's 30 characters; node 1, a BBS name, Use AR off, no sysop password.
ConfigRecord DemoConfig(const std::filesystem::path& game_dir);

// CHAIN.TXT for local caller 1, in the BBS's 37-line layout, LF line ends.
std::string LocalChainText(const std::filesystem::path& game_dir, const std::tm& now);

// The help texts: dwx1.txt .. dwx11.txt and appendix.txt.
std::vector<std::string> HelpFileNames();

// What a preparation added, and what it found nowhere.
struct PrepareReport {
  bool made_config = false;
  ConfigRecord config;               // what the DWX.CFG made holds
  std::vector<std::string> copied;   // help texts copied in
  std::vector<std::string> linked;   // DOS names linked to the programs
  std::vector<std::string> missing;  // help texts or programs (full paths) not found
};

// Makes game_dir ready: DWX.CFG, CHAIN.TXT and the help texts when they are missing, and a
// link under its DOS name for every program of inst.programs_dir whose link is missing or broken.
// Returns true when DWX.CFG was made (a new game directory).
bool PrepareGameDir(const std::filesystem::path& game_dir, const Installation& inst);

// Makes game_dir ready for a BBS without asking anything: DWX.CFG with DemoConfig's settings
// (to be changed with dwxsetup) when there is none, the missing help texts and the missing or
// broken program links. No CHAIN.TXT: the BBS writes it. What exists is left alone.
PrepareReport PrepareSysopGameDir(const std::filesystem::path& game_dir, const Installation& inst);

}  // namespace dwx::localbbs
