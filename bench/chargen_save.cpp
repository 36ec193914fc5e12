// The creator saving a new character into a file of 32766 occupied records (free-slot search and
// the append of the last record a file may hold, synced to the disk), against reading the
// character file once from start to end. The ratio is to stay at or below 2.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/helpers/full_game_dir.h"
#include "bench/helpers/read_anchor.h"
#include "common/character.h"
#include "common/config.h"
#include "common/console.h"
#include "creator/creator.h"
#include "platform/file.h"
#include "testing/session.h"

namespace {

using dwx::bench::ReadOnceSeconds;
using Clock = std::chrono::steady_clock;

constexpr int kOccupiedRecords = dwx::kMaxRecords - 1;
constexpr double kBound = 2.0;

using GameDir = dwx::bench::FullGameDir;

void BM_SaveNewCharacter(benchmark::State& state) {
  GameDir game(kOccupiedRecords);
  const auto full_size =
      static_cast<off_t>(kOccupiedRecords) * static_cast<off_t>(dwx::kRecordSize);
  double save_total = 0;
  double read_total = 0;
  for (auto _ : state) {
    read_total += ReadOnceSeconds(game.CharFile());
    dwx::testing::Session session(game.dir.path());
    dwx::ChargenState st(session.ctx);
    st.cfg = game.cfg;
    st.chain.ChainUserNumber = -1;
    st.Lookup.RecordFound = false;
    dwx::MakeDefaultCharacter(st.rec, -1, "Newcomer");
    const auto start = Clock::now();
    dwx::SaveCharacter(st);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    save_total += seconds;
    state.SetIterationTime(seconds);
    if (st.Lookup.RecordIndex != kOccupiedRecords ||
        truncate(game.CharFile().c_str(), full_size) != 0) {
      state.SkipWithError("not appended at the end");
      std::printf("chargen save: no figures: NOT MET\n");
      return;
    }
  }
  const double ratio = read_total > 0 ? save_total / read_total : 0;
  state.counters["ratio"] = ratio;
  state.counters["bound"] = kBound;
  std::printf("chargen save: %.2fx reading the file once (bound %.1fx): %s\n", ratio, kBound,
              ratio <= kBound ? "met" : "NOT MET");
}

BENCHMARK(BM_SaveNewCharacter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
