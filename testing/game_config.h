#pragma once
// DWX.CFG for a test's game directory: everything in the one directory, as a sysop sets it up.
// A test changes the fields it is about.

#include <filesystem>
#include <string>

#include "common/config.h"
#include "testing/session.h"

namespace dwx::testing {

// The BBS's name and node; CHAIN.TXT, the game and the data in "."; network WildNet; access
// letter R, with Use AR off (UseAr 1), so no save or delete runs an access program; no sysop
// password.
inline ConfigRecord GameConfig(std::string bbs_name = "Test BBS", std::string node = "1") {
  ConfigRecord cfg;
  cfg.BbsName = std::move(bbs_name);
  cfg.ChainPath = ".";
  cfg.GamePath = ".";
  cfg.NetworkName = "WildNet";
  cfg.NetworkNode = std::move(node);
  cfg.ArLetter = "R";
  cfg.DataPath = ".";
  cfg.UseAr = 1;
  return cfg;
}

inline std::string ConfigFileBytes(const ConfigRecord& cfg) {
  const auto bytes = EncodeConfig(cfg);
  return std::string(bytes.begin(), bytes.end());
}

// dir/DWX.CFG holding cfg.
inline void WriteConfigFile(const std::filesystem::path& dir, const ConfigRecord& cfg) {
  WriteFile(dir / "DWX.CFG", ConfigFileBytes(cfg));
}

}  // namespace dwx::testing
