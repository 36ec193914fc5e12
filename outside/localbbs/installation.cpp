/*
 * Works out the program and help directories from the path of the running binary:
 * /usr/games/localbbs gives the prefix /usr and /usr/lib/dustwhistler for the programs.
 */
#include "outside/localbbs/installation.h"

#include <system_error>

namespace dwx::localbbs {

namespace fs = std::filesystem;

Installation FindInstallation(const fs::path& exe, const fs::path& source_help_dir) {
  Installation inst;
  inst.bin_dir = exe.parent_path();
  const fs::path prefix = inst.bin_dir.parent_path();
  const fs::path private_dir = prefix / "lib" / "dustwhistler";
  std::error_code ec;
  // With ec, a missing directory gives false instead of an exception, and bin_dir is used.
  inst.programs_dir = fs::is_directory(private_dir, ec) ? private_dir : inst.bin_dir;
  inst.help_dirs = {inst.bin_dir / "help", prefix / "share" / "dustwhistler" / "help",
                    source_help_dir};
  return inst;
}

}  // namespace dwx::localbbs
