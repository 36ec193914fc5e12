#pragma once
// Where localbbs finds the door, the programs a game directory links to, and the help texts.

#include <filesystem>
#include <vector>

namespace dwx::localbbs {

struct Installation {
  std::filesystem::path bin_dir;       // dwxdoor, beside localbbs
  std::filesystem::path programs_dir;  // chargen, barter, argrant, ...: linked by DOS name
  std::vector<std::filesystem::path> help_dirs;  // searched in order
};

// The installation of the localbbs at exe. Installed (prefix/games/localbbs), the programs the
// door and the tools start are in prefix/lib/dustwhistler and the help texts in
// prefix/share/dustwhistler/help; in a build tree everything is beside it, with source_help_dir
// as the last place for the help texts.
Installation FindInstallation(const std::filesystem::path& exe,
                              const std::filesystem::path& source_help_dir);

}  // namespace dwx::localbbs
