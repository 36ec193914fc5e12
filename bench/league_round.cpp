// One exchange round of a league of 20 BBSes on loopback, each linked to each and each with its
// own binkd: every BBS runs its send job in turn, and the round ends when every BBS holds every
// other's character file. Against packing and unpacking the same files without the mailer (20
// packs, 380 unpacks). The mailer's part is to cost at most as much again as the tools' own:
// the ratio is to stay at or below 2.
// bench-needs: dwxpack dwxunpk dwx-uuencode dwx-uudecode

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/helpers/league_game.h"
#include "common/character.h"
#include "testing/process_group.h"
#include "testing/session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using dwx::testing::ProcessGroup;
using dwx::testing::ReadFile;
using dwx::testing::WriteFile;

// Each BBS sends to the 19 others, so a full exchange leaves 20 x 19 = 380 copies beside the 20
// files the BBSes own.
constexpr int kBbses = 20;
constexpr int kRecords = 40;  // characters in each BBS's file
constexpr double kBound = 2.0;
const fs::path kBin = DWX_BIN_DIR;
const fs::path kLeague = fs::path(DWX_SOURCE_DIR) / "league";

// Returns the first candidate that may be executed, or an empty string when none is;
// BM_LeagueRound then reports NOT MET without building a league.
std::string FindBinkd() {
  for (const char* candidate : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

// One BBS on disk and on the network: its tools run in game, its binkd runs in spool, and both
// league scripts are handed settings. The server stays null until League::Start makes it, and it
// is owned here.
struct Bbs {
  int node = 0, port = 0;
  fs::path game, spool, settings;
  std::unique_ptr<ProcessGroup> server;
};

class League {
 public:
  explicit League(std::string binkd) : binkd_(std::move(binkd)) {
    for (int node = 1; node <= kBbses; ++node) {
      Bbs& b = bbs_[node];
      b.node = node;
      b.port = dwx::testing::FreePort();
      b.game = root_ / ("game" + std::to_string(node));
      b.spool = root_ / ("spool" + std::to_string(node));
      b.settings = root_ / ("league" + std::to_string(node) + ".conf");
      MakeGame(b);
    }
    // A second pass, because each settings file lists the ports of all the other BBSes and these
    // are known only once the first loop has filled bbs_.
    for (auto& [node, b] : bbs_) WriteSettings(b);
  }

  // Every BBS's binkd listens; false when one did not start.
  bool Start() {
    for (auto& [node, b] : bbs_) {
      // The configuration is made from the settings before the server starts from them; a nonzero
      // exit ends the start for the whole league.
      if (Run({(kLeague / "dwx-league-config").string(), b.settings.string()}, root_.path()) != 0)
        return false;
      b.server = std::make_unique<ProcessGroup>(
          std::vector<std::string>{(kLeague / "dwx-league-binkd").string(), b.settings.string()},
          b.spool, root_ / "servers.out");
    }
    // All servers are launched before any is waited for, so they come up side by side. Each port
    // gets up to 500 pauses of 10 ms; waited reaches 5000 only when no try was accepted.
    for (auto& [node, b] : bbs_) {
      int waited = 0;
      for (; waited < 5000 && !dwx::testing::Accepts(b.port); waited += 10)
        dwx::testing::PauseMs(10);
      if (waited >= 5000) return false;
    }
    return true;
  }

  // The tools alone: each BBS packs its own file, and each other BBS unpacks it.
  double PackAndUnpack() {
    // Clearing the copies comes before the clock starts, here as in Round, so both figures begin
    // from the same files and neither includes the deleting.
    DropCopies();
    const auto start = Clock::now();
    for (auto& [node, b] : bbs_) {
      const fs::path staging = root_ / ("staging" + std::to_string(node));
      fs::create_directories(staging);
      Run({(kBin / "dwxpack").string(), "--own", staging.string()}, b.game);
      const std::string name = "G" + std::to_string(node) + ".UUE";
      for (auto& [other, o] : bbs_) {
        if (other == node) continue;
        // A box belongs to one receiver and one sender: G1.UUE for BBS 3 goes to box3-1, so each
        // dwxunpk run is given the packet of a single sender. The boxes outlive the call, and
        // without overwrite_existing a packet still lying there from an earlier iteration would
        // make copy_file throw.
        const fs::path box = root_ / ("box" + std::to_string(other) + "-" + std::to_string(node));
        fs::create_directories(box);
        fs::copy_file(staging / name, box / name, fs::copy_options::overwrite_existing);
        Run({(kBin / "dwxunpk").string(), "--yes", box.string()}, o.game);
      }
      fs::remove(staging / name);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  // One round over the mailer; negative when it did not complete within a minute.
  double Round() {
    // PackAndUnpack leaves every copy in place, so without this Complete would be true at once and
    // the round would measure nothing but the send jobs.
    DropCopies();
    const auto start = Clock::now();
    for (auto& [node, b] : bbs_)
      Run({(kLeague / "dwx-league-send").string(), b.settings.string()}, b.game);
    while (!Complete()) {
      // The minute runs from before the first send job, so slow sending uses up the time left for
      // the files to arrive.
      if (Clock::now() - start > std::chrono::seconds(60)) return -1;
      dwx::testing::PauseMs(5);
    }
    // The time is taken before Identical reads the files, which keeps the comparison out of the
    // figure. A copy that differs turns the result into -1, like a round that ran out of time.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return Identical() ? seconds : -1;
  }

 private:
  // Runs one command to its end, waiting at most 60 s, with its output in commands.out under the
  // league's directory.
  int Run(const std::vector<std::string>& argv, const fs::path& dir) {
    ProcessGroup g(argv, dir, root_ / "commands.out");
    return g.Wait(60'000);
  }

  void MakeGame(const Bbs& b) {
    dwx::bench::MakeLeagueGame(b.game, kBin, "bench", b.node);
    std::string file;
    for (int user = 1; user <= kRecords; ++user) {
      dwx::CharacterRecord rec;
      dwx::MakeDefaultCharacter(rec, static_cast<int16_t>(user), "BBS " + std::to_string(b.node));
      rec.CharacterName = "Rider " + std::to_string(b.node) + "-" + std::to_string(user);
      const auto r = dwx::EncodeCharacter(rec);
      file.append(r.begin(), r.end());
    }
    WriteFile(b.game / ("G" + std::to_string(b.node) + ".DAT"), file);
  }

  void WriteSettings(const Bbs& b) {
    std::string links;
    for (const auto& [node, other] : bbs_) {
      if (node == b.node) continue;
      links += std::to_string(node) + " 127.0.0.1:" + std::to_string(other.port) + " pw" +
               std::to_string(std::min(node, b.node)) + "x" +
               std::to_string(std::max(node, b.node)) + "\n";
    }
    WriteFile(b.settings, "LEAGUE=bench\nZONE=21\nNET=1\nNODE=" + std::to_string(b.node) +
                              "\nGAME_DIR='" + b.game.string() + "'\nSPOOL='" + b.spool.string() +
                              "'\nPORT=" + std::to_string(b.port) + "\nBIND=127.0.0.1\nLINKS='\n" +
                              links + "'\nPROGRAMS='" + kBin.string() + "'\nBINKD='" + binkd_ +
                              "'\nCALL_DELAY=1\n");
  }

  // Only each BBS's own file is left.
  void DropCopies() {
    for (auto& [node, b] : bbs_) {
      for (int owner = 1; owner <= kBbses; ++owner) {
        // Removing a file that is not there is no error for fs::remove, so this also works before
        // the first exchange.
        if (owner != node) fs::remove(b.game / ("G" + std::to_string(owner) + ".DAT"));
      }
    }
  }

  // Looks only for the files' presence, which is cheap enough to repeat every 5 ms, and stops at
  // the first one missing; the bytes are left to Identical.
  bool Complete() {
    for (auto& [node, b] : bbs_) {
      for (int owner = 1; owner <= kBbses; ++owner) {
        if (!fs::exists(b.game / ("G" + std::to_string(owner) + ".DAT"))) return false;
      }
    }
    return true;
  }

  // Every copy holds the owner's bytes.
  bool Identical() {
    for (auto& [node, b] : bbs_) {
      for (auto& [owner, o] : bbs_) {
        const std::string name = "G" + std::to_string(owner) + ".DAT";
        if (ReadFile(b.game / name) != ReadFile(o.game / name)) return false;
      }
    }
    return true;
  }

  // Members are destroyed in reverse order: the servers in bbs_ go first, then the directory they
  // run in, and the reaper last. Keep this order when adding members.
  dwx::testing::Reaper reaper_;
  dwx::testing::TempDir root_;
  std::string binkd_;
  std::map<int, Bbs> bbs_;
};

void BM_LeagueRound(benchmark::State& state) {
  const std::string binkd = FindBinkd();
  if (binkd.empty()) {
    state.SkipWithError("binkd is missing");
    std::printf("league round: binkd is missing: NOT MET\n");
    return;
  }
  League league(binkd);
  if (!league.Start()) {
    state.SkipWithError("a binkd did not start");
    std::printf("league round: a binkd did not start: NOT MET\n");
    return;
  }
  double round_total = 0, tools_total = 0;
  for (auto _ : state) {
    tools_total += league.PackAndUnpack();
    const double round = league.Round();
    if (round < 0) {
      state.SkipWithError("the round did not complete");
      std::printf("league round: the round did not complete with every file whole: NOT MET\n");
      return;
    }
    round_total += round;
    state.SetIterationTime(round);
  }
  // The ratio is of the sums, not a mean of ratios: rounds of 6 s and 8 s against tools at 5 s
  // each give 14 / 10 = 1.4, which is met.
  const double ratio = tools_total > 0 ? round_total / tools_total : 0;
  state.counters["ratio"] = ratio;
  state.counters["bound"] = kBound;
  std::printf(
      "league round: %d BBSes in %.2fs, %.2fx packing and unpacking alone (bound %.1fx): %s\n",
      kBbses, round_total / static_cast<double>(state.iterations()), ratio, kBound,
      ratio <= kBound ? "met" : "NOT MET");
}

// With manual time the reported figure is the mailer's round alone; otherwise the tools' pass in
// the same iteration would be counted too.
BENCHMARK(BM_LeagueRound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
