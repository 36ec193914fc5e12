// localbbs [--relay] <game-dir>: the BBS's part for local play.
// localbbs --prepare <game-dir>: makes a game directory for a real BBS and starts nothing.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/localbbs/prepare.h"
#include "outside/localbbs/relay.h"
#include "platform/dosname.h"
#include "platform/file_names.h"
#include "platform/terminal.h"
#include "platform/usage.h"

namespace fs = std::filesystem;
using dwx::ConfigRecord;
using namespace dwx::localbbs;

namespace {

// Says what a preparation for a BBS did; 1 when something could not be found.
int ReportPreparation(const fs::path& game_dir, const PrepareReport& report) {
  // report.config is filled in only when DWX.CFG was made, so it is read only in that case.
  if (report.made_config) {
    const ConfigRecord& cfg = report.config;
    std::printf(
        "made DWX.CFG: paths %s, BBS name \"%s\", network node %s, Use AR No, no GM password; "
        "change them with dwxsetup in %s\n",
        cfg.GamePath.c_str(), cfg.BbsName.c_str(), cfg.NetworkNode.c_str(), game_dir.c_str());
    if (cfg.GamePath == ".")
      std::printf(
          "(\".\" is the directory the programs run in: %s is longer than 30 characters, "
          "so start the door there)\n",
          game_dir.c_str());
  }
  if (!report.copied.empty()) std::printf("copied %zu help texts\n", report.copied.size());
  for (const std::string& name : report.linked) std::printf("linked %s\n", name.c_str());
  // Goes to standard error, apart from the list of what was done.
  for (const std::string& name : report.missing)
    std::fprintf(stderr, "localbbs: not found: %s\n", name.c_str());
  // Missing files count here too: a directory that lacks something must not be called complete,
  // even when nothing was added.
  if (!report.made_config && report.copied.empty() && report.linked.empty() &&
      report.missing.empty())
    std::printf("%s is complete; nothing changed\n", game_dir.c_str());
  // What could be added stays in place even when the result is 1.
  return report.missing.empty() ? 0 : 1;
}

constexpr const char* kUsage =
    "Usage: localbbs GAME-DIR\n"
    "       localbbs --relay GAME-DIR\n"
    "       localbbs --prepare GAME-DIR\n"
    "Local play on this terminal in GAME-DIR, made with demo settings when it is new.\n"
    "  --relay      for a BBS: runs dwxdoor in GAME-DIR on this program's standard input and\n"
    "               output, with the colour codes turned into ANSI colours\n"
    "  --prepare    makes GAME-DIR ready for a BBS (DWX.CFG, help texts, program links) and\n"
    "               starts nothing\n"
    "  --help       this text\n"
    "  --version    the version\n";

}  // namespace

int main(int argc, char** argv) {
  dwx::IgnoreFileSizeSignal();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  if (const auto code =
          dwx::AnswerStandardOptions("localbbs", args, kUsage, {"--relay", "--prepare"}))
    return *code;
  RelayOptions opt;
  bool prepare_only = false;
  fs::path game_dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--relay") == 0)
      opt.mode = RenderMode::Relay;
    else if (std::strcmp(argv[i], "--prepare") == 0)
      prepare_only = true;
    else if (game_dir.empty())
      game_dir = argv[i];
    else
      game_dir.clear(), i = argc;
  }
  if (game_dir.empty()) {
    std::fprintf(stderr,
                 "usage: localbbs [--relay] <game-dir>\n       localbbs --prepare <game-dir>\n");
    return 2;
  }

  std::error_code ec;
  const Installation inst = FindInstallation(fs::read_symlink("/proc/self/exe", ec), DWX_HELP_DIR);
  try {
    opt.game_dir = fs::absolute(game_dir).lexically_normal();
    if (opt.game_dir.has_filename() == false) opt.game_dir = opt.game_dir.parent_path();
    if (prepare_only)
      return ReportPreparation(opt.game_dir, PrepareSysopGameDir(opt.game_dir, inst));
    // In front of a BBS an existing game is left alone: a missing CHAIN.TXT must not become a
    // local caller with the sysop's user number.
    const bool bbs_game =
        opt.mode == RenderMode::Relay && dwx::FileExists(opt.game_dir, dwx::names::kConfig);
    if (!bbs_game && PrepareGameDir(opt.game_dir, inst) && opt.mode == RenderMode::Terminal)
      std::fprintf(stderr, "localbbs: prepared a new game in %s\r\n", opt.game_dir.c_str());
  } catch (const fs::filesystem_error& e) {
    std::fprintf(stderr, "localbbs: %s\n", e.what());
    return 1;
  }
  opt.door = inst.bin_dir / "dwxdoor";
  if (access(opt.door.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "localbbs: %s is missing; build it first\n", opt.door.c_str());
    return 1;
  }
  return RelayDoor(opt);
}
