// Peak memory of dwxdoor for a caller who quits at once, against a trivial C++ program run the
// same way. Bound: 4 MiB.
// bench-needs: dwxdoor

#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdio>
#include <string>

#include "common/config.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/game_dir.h"
#include "testing/session.h"

namespace {

constexpr long kBoundKiB = 4096;

// Runs program in dir with input on its standard input and output thrown away; its max RSS in KiB.
long PeakKiB(const std::string& program, const std::filesystem::path& dir,
             const std::string& input) {
  dwx::testing::WriteFile(dir / "keys.txt", input);
  dwx::testing::ChildProcess::Options options;
  options.dir = dir;
  options.group = dwx::testing::ChildProcess::Group::kSession;  // no terminal for the title splash
  options.in = dwx::testing::Stdio::File(dir / "keys.txt", O_RDONLY);
  options.out = dwx::testing::Stdio::File("/dev/null", O_WRONLY);
  dwx::testing::ChildProcess child({program}, options);
  if (!child.started() || child.Wait() != 0) return -1;
  return child.usage().ru_maxrss;
}

// DWX.CFG with everything in the one directory, and CHAIN.TXT for user 1.
struct BenchGame : dwx::testing::GameDir {
  BenchGame() : GameDir(dwx::testing::GameConfig("Bench BBS")) { WriteChain(1, "SYSOP"); }
};

long g_door = -1, g_trivial = -1;

void BM_DoorQuitsAtOnce(benchmark::State& state) {
  BenchGame game;
  for (auto _ : state) {
    g_door = PeakKiB(DWX_BIN_DIR "/dwxdoor", game.dir.path(), "5");
    g_trivial = PeakKiB(DWX_TRIVIAL_PROGRAM, game.dir.path(), "5");
    if (g_door < 0 || g_trivial < 0) state.SkipWithError("a program failed");
  }
  state.counters["door_KiB"] = static_cast<double>(g_door);
  state.counters["trivial_KiB"] = static_cast<double>(g_trivial);
}

BENCHMARK(BM_DoorQuitsAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::fflush(stdout);
  if (g_door > 0 && g_trivial > 0) {
    std::printf(
        "door memory: %ld KiB peak, %.2fx a trivial C++ program's %ld KiB (bound %ld KiB): %s\n",
        g_door, static_cast<double>(g_door) / static_cast<double>(g_trivial), g_trivial, kBoundKiB,
        g_door <= kBoundKiB ? "met" : "NOT MET");
  } else {
    std::printf("door memory: no figures: NOT MET\n");
  }
  benchmark::Shutdown();
  return 0;
}
