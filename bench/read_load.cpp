// 40 nodes starting the door (each start reads the whole file) and 10 nodes saving in place,
// for 20 s on a file of 32000 records: no save may fail. The figure is the failed saves, bound 0.
// bench-links: dwx_testing

#include "tests/concurrency/read_load.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include "creator/creator.h"
#include "door/door.h"

namespace {

void BM_ReadersAndSavers(benchmark::State& state) {
  dwx::testing::LoadCounts c;
  for (auto _ : state) {
    dwx::testing::TempDir root;
    c = dwx::testing::RunReadLoad(root.path(), 32000, 40, 10, {.seconds = 20.0});
  }
  state.counters["saves"] = static_cast<double>(c.saves);
  state.counters["failed_saves"] = static_cast<double>(c.failed_saves);
  state.counters["starts"] = static_cast<double>(c.starts);
  const bool met = c.saves > 0 && c.failed_saves == 0 && c.failed_starts == 0 && c.lost_nodes == 0;
  std::printf(
      "read load: 40 readers, 10 savers, 20 s: %ld of %ld saves failed, %ld of %ld starts (bound "
      "0): %s\n",
      c.failed_saves, c.saves, c.failed_starts, c.starts, met ? "met" : "NOT MET");
}

BENCHMARK(BM_ReadersAndSavers)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
