#pragma once
// A built program of the game run in a game directory on pipes, as a sysop or cron runs it; a
// game directory of node 5 with a few riders.

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/character.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/run_program.h"
#include "testing/session.h"

namespace dwx::hostile_test {

inline const std::filesystem::path kBin = DWX_BIN_DIR;

inline std::string Riders(std::initializer_list<const char*> names, int16_t first_user = 1) {
  std::string bytes;
  int16_t user = first_user;
  for (const char* name : names) {
    CharacterRecord rec;
    MakeDefaultCharacter(rec, user++, "HANDLE");
    rec.CharacterName = name;
    const RecordBytes b = EncodeCharacter(rec);
    bytes.append(b.begin(), b.end());
  }
  return bytes;
}

// dir with DWX.CFG (node 5, a GM password) and G5.DAT; the coders under their DOS names.
inline void MakeGame(const std::filesystem::path& dir, const char* node = "5") {
  std::filesystem::create_directories(dir);
  ConfigRecord cfg = testing::GameConfig("Dusty Gulch", node);
  cfg.GmPassword = "SECRET";
  testing::WriteConfigFile(dir, cfg);
  std::filesystem::permissions(
      dir / "DWX.CFG", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  testing::WriteFile(dir / ("G" + std::string(node) + ".DAT"), Riders({"Jane", "Billy"}));
  std::filesystem::create_symlink(kBin / "dwx-uuencode", dir / "UUENCODE.COM");
  std::filesystem::create_symlink(kBin / "dwx-uudecode", dir / "UUDECODE.COM");
}

// Symbolic links to target, made in the child just before it runs the program, at the names a
// temporary beside each of files would have had when they were ".<name>.<pid>.0.tmp": where a
// neighbour who knew the node's process ids would have planted them.
class OldTemporaryNames {
 public:
  OldTemporaryNames(const std::vector<std::filesystem::path>& files,
                    const std::filesystem::path& target)
      : target_(target.string()) {
    for (const auto& file : files) {
      prefixes_.push_back((file.parent_path() / ("." + file.filename().string() + ".")).string());
      buffers_.emplace_back(prefixes_.back().size() + 32, '\0');
    }
  }
  // For ChildOptions::in_child: only async-signal-safe calls.
  void Plant() {
    char digits[24];
    size_t n = 0;
    for (long pid = static_cast<long>(::getpid()); pid > 0; pid /= 10) {
      digits[n++] = static_cast<char>('0' + pid % 10);
    }
    for (size_t i = 0; i < prefixes_.size(); ++i) {
      char* out = buffers_[i].data();
      size_t at = prefixes_[i].size();
      std::memcpy(out, prefixes_[i].data(), at);
      for (size_t d = n; d > 0; --d) out[at++] = digits[d - 1];
      std::memcpy(out + at, ".0.tmp", 7);
      (void)::symlink(target_.c_str(), out);
    }
  }

 private:
  std::string target_;
  std::vector<std::string> prefixes_;
  std::vector<std::vector<char>> buffers_;
};

// Runs a built program (by its name in the build) with args in dir, on pipes; in_child as
// ChildOptions::in_child.
inline testing::ProgramOutcome RunIn(const std::filesystem::path& dir,
                                     const std::vector<std::string>& words,
                                     std::function<void()> in_child = {},
                                     const std::string& input = {}) {
  std::vector<std::string> argv = words;
  argv[0] = (kBin / words[0]).string();
  return testing::RunProgramIn(argv, dir, input, 20000, std::move(in_child));
}

}  // namespace dwx::hostile_test
