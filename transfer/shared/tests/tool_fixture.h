#pragma once
// Test support for the transfer tools: a game directory with DWX.CFG, a transfer directory, a
// session whose launcher runs a stand-in for the coder, and the expected screen pieces.

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/config.h"
#include "platform/context.h"
#include "platform/lock_map.h"
#include "testing/fake_launcher.h"
#include "testing/log_lines.h"
#include "testing/manual_clock.h"
#include "testing/session.h"

namespace dwx::transfer_testing {

using dwx::testing::ReadFile;
using dwx::testing::WriteFile;

// TextColor(c) on a black background.
inline std::string Color(int c) {
  static const char* const kFg[16] = {"30",   "34",   "32",   "36",   "31",   "35",
                                      "33",   "37",   "1;30", "1;34", "1;32", "1;36",
                                      "1;31", "1;35", "1;33", "1;37"};
  std::string s = "\x1b[0m\x1b[40m";
  if (c >= 128) {
    s += "\x1b[5m";
    c -= 128;
  }
  return s + "\x1b[" + kFg[c] + "m";
}

inline const std::string kReset = Color(7) + "\x1b[40m\r\n";

inline std::string TransferDirError(const std::string& network) {
  return Color(132) + "Path to " + network + " files not found.\r\n" + kReset;
}

inline std::string Prompt(const std::string& name, const std::string& echo) {
  return "\x1b[12;1H" + Color(14) + "Prepare " + name + "? " + echo + "\r\n";
}

inline std::string ClearedRows() {
  std::string s;
  for (int row = 13; row <= 24; ++row) s += "\x1b[" + std::to_string(row) + ";1H\x1b[K";
  return s;
}

inline std::string Title(const std::string& title) {
  return Color(11) + "\x1b[2J" + std::string(20, ' ') + title + "\r\n\r\n";
}

inline std::string Listing(const std::vector<std::string>& names) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) {
    s += Color(13) + std::to_string(i + 1) + ". " + names[i] + "\r\n";
  }
  s += "\r\n" + Color(2) + std::to_string(names.size()) +
       (names.size() > 1 ? " Records found." : " Record found.") + "\r\n\r\n";
  return s;
}

// The names in dir, but for the unpack lock, which stays once made.
inline std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename() != locks::kUnpackRun.file) names.insert(e.path().filename());
  }
  return names;
}

// root/game is the current and game directory (GamePath "."), root/net the transfer directory.
struct ToolFixture {
  using Handler = testing::FakeLauncher::Handler;

  dwx::testing::TempDir root;
  std::filesystem::path game = root / "game";
  std::filesystem::path net = root / "net";
  EventLog* log = nullptr;  // bound to the runs when set

  // A log (pid 9) in the game directory for the runs from now on; LogLines reads it back.
  void KeepLog(const char* program) {
    kept_log.emplace(log_clock, program, 9, game);
    log = &*kept_log;
  }
  std::vector<std::string> LogLines() const {
    return dwx::testing::UnstampedLogLines(ReadFile(game / "DWX.LOG"));
  }
  testing::ManualClock log_clock;
  std::optional<EventLog> kept_log;

  ToolFixture() {
    std::filesystem::create_directory(game);
    std::filesystem::create_directory(net);
    SetNode("");
  }

  // DWX.CFG of network DustNet with this BBS's node.
  void SetNode(const std::string& node) {
    ConfigRecord cfg;
    cfg.NetworkName = "DustNet";
    cfg.GamePath = ".";
    cfg.NetworkNode = node;
    auto bytes = EncodeConfig(cfg);
    WriteFile(game / "DWX.CFG", std::string(bytes.begin(), bytes.end()));
  }

  struct Result {
    int code;
    std::string output;
    std::vector<testing::FakeLauncher::Start> starts;
  };

  using Entry = int (*)(Context&, const std::vector<std::string>&);

  Result RunTool(Entry entry, const std::vector<std::string>& args, const std::string& keys,
                 Handler handler = {}) {
    dwx::testing::Session s(game, keys);
    testing::FakeLauncher launcher(std::move(handler));
    Context ctx{s.line, s.clock, launcher, s.screen, game, log};
    int code = RunGuarded(ctx, [&](Context& c) { return entry(c, args); });
    return {code, s.Output(), launcher.starts};
  }
};

}  // namespace dwx::transfer_testing
