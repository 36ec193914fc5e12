#pragma once
// A BBS's game directory for the league benchmarks: DWX.CFG for its node of the network, and the
// built coders as UUENCODE.COM and UUDECODE.COM. The character file is the benchmark's.

#include <filesystem>
#include <string>

#include "common/config.h"
#include "testing/game_config.h"

namespace dwx::bench {

inline void MakeLeagueGame(const std::filesystem::path& game, const std::filesystem::path& bin,
                           const std::string& network, int node) {
  std::filesystem::create_directories(game);
  ConfigRecord cfg;
  cfg.BbsName = "BBS " + std::to_string(node);
  cfg.ChainPath = ".";
  cfg.GamePath = ".";
  cfg.NetworkName = network;
  cfg.NetworkNode = std::to_string(node);
  testing::WriteConfigFile(game, cfg);
  std::filesystem::create_symlink(bin / "dwx-uuencode", game / "UUENCODE.COM");
  std::filesystem::create_symlink(bin / "dwx-uudecode", game / "UUDECODE.COM");
}

}  // namespace dwx::bench
