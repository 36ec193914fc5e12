#include "check/game_file_checks.h"

#include "platform/dosname.h"
#include "platform/file_kinds.h"
#include "platform/file_names.h"
#include "platform/lock_map.h"
#include "platform/show_controls.h"

namespace dwx {

namespace {

struct Place {
  std::filesystem::path path;
  FileKind kind;
  FileUse use;  // what the programs do with it
};

}  // namespace

std::vector<std::string> CheckGameFiles(const std::filesystem::path& cwd, const ConfigRecord& cfg,
                                        const std::filesystem::path& game_dir) {
  std::vector<Place> places = {
      {ResolveDosPath(cwd, names::kConfig), FileKind::kConfig,
       FileUse::kWrite},  // dwxsetup saves it
      {ResolveDosPath(cwd, names::kNumberDat), FileKind::kHandOff, FileUse::kWrite},
      {ResolveDosPath(cwd, locks::kUnpackRun.file), FileKind::kLockFile, FileUse::kWrite},
      {ResolveDosPath(game_dir, names::kLog), FileKind::kLog, FileUse::kWrite},
      {ResolveDosPath(game_dir, locks::kSentSequence.file), FileKind::kLockFile, FileUse::kWrite},
  };
  for (int n = 1; n <= names::kHelpTexts; ++n) {
    places.push_back({ResolveDosPath(game_dir, names::HelpTextName(std::to_string(n))),
                      FileKind::kHelpText, FileUse::kRead});
  }
  places.push_back(
      {ResolveDosPath(game_dir, names::kAppendix), FileKind::kHelpText, FileUse::kRead});
  if (!cfg.ChainPath.empty()) {
    places.push_back({ResolveDosPath(cwd, cfg.ChainPath + "\\" + names::kChainTxt),
                      FileKind::kDropFile, FileUse::kRead});
  }
  // The user list only where a save changes it: Use AR Yes.
  if (cfg.UseAr == 0 && !cfg.DataPath.empty()) {
    places.push_back({ResolveDosPath(cwd, cfg.DataPath + "\\" + names::kUserList),
                      FileKind::kUserList, FileUse::kWrite});
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& place = places[i];
    bool seen = false;  // one place named twice (the game directory is where the programs run)
    for (size_t j = 0; j < i && !seen; ++j) seen = places[j].path == place.path;
    if (seen) continue;
    if (const auto why = KindProblem(place.path, place.kind, place.use)) {
      const std::filesystem::path dir = place.path.parent_path();
      const bool nearby = dir == cwd || dir == game_dir;
      lines.push_back(ShowControls(nearby ? place.path.filename().string() : place.path.string()) +
                      ": " + *why);
    }
  }
  return lines;
}

}  // namespace dwx
