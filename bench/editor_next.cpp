// The editor's + across 30000 free records between two occupied ones, against reading the
// character file once from start to end. The ratio is to stay at or below 2.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/helpers/read_anchor.h"
#include "common/character.h"
#include "common/config.h"
#include "common/pstring.h"
#include "editor/editor_state.h"
#include "editor/navigation.h"
#include "platform/file.h"
#include "testing/game_dir.h"
#include "testing/session.h"

namespace {

using dwx::bench::ReadOnceSeconds;
using Clock = std::chrono::steady_clock;

// Measures one step of the editor over a long gap, with a full read of the same file timed beside
// it in each iteration. The game directory is built before the loop, and one editor state serves
// all iterations, so its index is put back before each step. Both times are summed, and the ratio
// of the sums decides the printed verdict.
constexpr int kFreeRecords = 30000;
constexpr double kBound = 2.0;

struct BenchGame : dwx::testing::GameDir {
  BenchGame() {
    cfg = dwx::ConfigRecord{};
    cfg.BbsName = "Bench";
    cfg.GamePath = dir.path().string();
    cfg.NetworkNode = "1";
    cfg.GmPassword = "X";
    WriteConfig();
    dwx::CharacterRecord occupied;
    dwx::MakeDefaultCharacter(occupied, 1, "First");
    const auto first = dwx::EncodeCharacter(occupied);
    // One record is encoded three times with only the user number changed: 1 for the first, 2 for
    // the last and 0 for a free slot.
    occupied.UserNumber = 2;
    const auto last = dwx::EncodeCharacter(occupied);
    occupied.UserNumber = 0;
    const auto free_slot = dwx::EncodeCharacter(occupied);
    dwx::File file(dir / "G1.DAT", dwx::File::Mode::Create);
    file.Write(first.data(), first.size());
    for (int i = 0; i < kFreeRecords; ++i) file.Write(free_slot.data(), free_slot.size());
    file.Write(last.data(), last.size());
    file.Close();
  }
};

void BM_NextAcrossFreeRecords(benchmark::State& state) {
  BenchGame game;
  dwx::testing::Session session(game.dir.path());
  dwx::EditorState ed(session.ctx);
  ed.cfg = game.cfg;
  dwx::LocateRecord(ed);
  double next_total = 0;
  double read_total = 0;
  for (auto _ : state) {
    read_total += ReadOnceSeconds(game.dir / "G1.DAT");
    // The previous iteration left the index at 30001, so without this the next step would start
    // from the last record.
    ed.EditIndex = 0;
    ed.LastCommandKey = "+";
    const auto start = Clock::now();
    dwx::NextRecord(ed);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    next_total += seconds;
    state.SetIterationTime(seconds);
    // The first record is index 0 and the free ones are 1 to 30000, so the step must stop at
    // 30001. A step that ends elsewhere gives no ratio.
    if (ed.EditIndex != kFreeRecords + 1) {
      state.SkipWithError("+ did not reach the last record");
      std::printf("editor next: no figures: NOT MET\n");
      return;
    }
  }
  const double ratio = read_total > 0 ? next_total / read_total : 0;
  state.counters["ratio"] = ratio;
  state.counters["bound"] = kBound;
  std::printf("editor next: %.2fx reading the file once (bound %.1fx): %s\n", ratio, kBound,
              ratio <= kBound ? "met" : "NOT MET");
}

// Manual time keeps the full read, which is inside the loop, out of the reported figure. The fixed
// count of 20 spares the library its trial runs, which would each print a verdict line.
BENCHMARK(BM_NextAcrossFreeRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
