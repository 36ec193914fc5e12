// localbbs [--relay] <game-dir>: the BBS's part for local play.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "outside/localbbs/prepare.h"
#include "outside/localbbs/relay.h"

namespace fs = std::filesystem;
using namespace dwx::localbbs;

int main(int argc, char** argv) {
  RelayOptions opt;
  fs::path game_dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--relay") == 0)
      opt.mode = RenderMode::Relay;
    else if (game_dir.empty())
      game_dir = argv[i];
    else
      game_dir.clear(), i = argc;
  }
  if (game_dir.empty()) {
    std::fprintf(stderr, "usage: localbbs [--relay] <game-dir>\n");
    return 2;
  }

  std::error_code ec;
  const fs::path bin_dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  Installation inst;
  inst.bin_dir = bin_dir;
  inst.help_dirs = {bin_dir / "help", bin_dir.parent_path() / "share" / "dustwhistler" / "help",
                    fs::path(DWX_HELP_DIR)};
  try {
    opt.game_dir = fs::absolute(game_dir).lexically_normal();
    if (opt.game_dir.has_filename() == false) opt.game_dir = opt.game_dir.parent_path();
    if (PrepareGameDir(opt.game_dir, inst) && opt.mode == RenderMode::Terminal)
      std::fprintf(stderr, "localbbs: prepared a new game in %s\r\n", opt.game_dir.c_str());
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "localbbs: %s\n", e.what());
    return 1;
  }
  opt.door = bin_dir / "dwxdoor";
  if (access(opt.door.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "localbbs: %s is missing; build it first\n", opt.door.c_str());
    return 1;
  }
  return RelayDoor(opt);
}
