// Peak memory of dwxroster writing the bulletin by cash from 32767 records, in each of its
// formats, to a file as the nightly job does; beside it, cat's peak reading the same file.
// Bound: 8 MiB in every format.
// bench-needs: dwxroster

#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/helpers/roster_game.h"
#include "testing/child_process.h"

namespace {

constexpr long kBoundKiB = 8192;
const std::vector<std::string> kFormats = {"ans", "asc", "utf8", "html", "json"};

// Runs args in dir, standard output thrown away; the max RSS in KiB, -1 when it did not end
// with 0.
long PeakKiB(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  dwx::testing::ChildProcess::Options options;
  options.dir = dir;
  options.in = dwx::testing::Stdio::Null();
  options.out = dwx::testing::Stdio::File("/dev/null", O_WRONLY);
  dwx::testing::ChildProcess child(args, options);
  if (!child.started() || child.Wait() != 0) return -1;
  return child.usage().ru_maxrss;
}

long g_cat = -1;
std::vector<long> g_roster;

void BM_RosterPeak(benchmark::State& state) {
  dwx::bench::RosterGame game;
  for (auto _ : state) {
    g_cat = PeakKiB({"/bin/cat", "G1.DAT"}, game.dir.path());
    g_roster.clear();
    for (const std::string& format : kFormats) {
      g_roster.push_back(PeakKiB({DWX_BIN_DIR "/dwxroster", "--sort", "cash", "--format", format,
                                  "--output", "bulletin." + format},
                                 game.dir.path()));
      if (g_roster.back() < 0) state.SkipWithError("dwxroster failed");
    }
  }
  for (size_t i = 0; i < kFormats.size() && i < g_roster.size(); ++i) {
    state.counters[kFormats[i] + "_KiB"] = static_cast<double>(g_roster[i]);
  }
  state.counters["cat_KiB"] = static_cast<double>(g_cat);
}

BENCHMARK(BM_RosterPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::fflush(stdout);
  long worst = -1;
  bool failed = g_roster.size() != kFormats.size() || g_cat <= 0;
  std::string each;
  for (size_t i = 0; i < g_roster.size(); ++i) {
    failed = failed || g_roster[i] <= 0;
    if (g_roster[i] > worst) worst = g_roster[i];
    each += (i == 0 ? "" : ", ") + std::to_string(g_roster[i]) + " (" + kFormats[i] + ")";
  }
  if (failed) {
    std::printf("roster memory: no figures: NOT MET\n");
  } else {
    std::printf(
        "roster memory: %s KiB peak for %d records, at most %.1fx cat's %ld KiB (bound %ld KiB): "
        "%s\n",
        each.c_str(), dwx::bench::kRosterRecords,
        static_cast<double>(worst) / static_cast<double>(g_cat), g_cat, kBoundKiB,
        worst <= kBoundKiB ? "met" : "NOT MET");
  }
  benchmark::Shutdown();
  return 0;
}
