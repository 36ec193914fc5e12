// How soon the door ends once the caller hangs up: at its menu on pipes (SIGHUP, SIGTERM, the end
// of input), and while it runs a program that ignores the hang-up, which it kills after half a
// second. The figure is the slowest end of all runs, from the hang-up to the door's exit; bound
// 1 s. The hang-up tests check that the programs end; this checks how soon.
// bench-needs: dwxdoor chargen

#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/exit.h"
#include "testing/screens.h"
#include "tests/hangups/program_runs.h"
#include "tests/hangups/spawned_program.h"

namespace {

using dwx::hangup_test::SpawnedProgram;

constexpr double kBoundMs = 1000;
constexpr int kRuns = 3;
const std::filesystem::path kBin = DWX_BIN_DIR;

enum class Loss { kHup, kTerm, kEndOfInput, kHupWhileRunning };

// One door session hung up on as loss says: the milliseconds from the hang-up to the door's
// end, or -1 when it did not end as a hang-up.
double EndMs(Loss loss) {
  dwx::testing::TempDir dir;
  dwx::hangup_test::WriteGameDir(dir.path());
  const bool running = loss == Loss::kHupWhileRunning;
  if (running) {
    dwx::testing::WriteFile(dir / "CHARGEN.EXE",
                            "#!/bin/sh\necho started\ntrap '' HUP TERM\nexec sleep 600\n");
    std::filesystem::permissions(dir / "CHARGEN.EXE", std::filesystem::perms::owner_all);
  }
  SpawnedProgram door(kBin / "dwxdoor", dir.path(), SpawnedProgram::Input::Pipe);
  if (!door.ReadUntil(dwx::testing::kChoice) || !door.WaitUntilWaiting()) return -1;
  if (running) {
    door.Type("1");
    const auto children =
        door.ReadUntil("started") ? dwx::hangup_test::ChildrenOf(door.pid()) : std::vector<pid_t>{};
    if (children.size() != 1) return -1;
    // Asleep as sleep: the script has set its trap.
    for (int waited = 0; dwx::hangup_test::ProcessName(children[0]) != "sleep"; ++waited) {
      if (waited == dwx::testing::kPatienceMs) return -1;
      usleep(1000);
    }
  }
  const auto start = std::chrono::steady_clock::now();
  if (loss == Loss::kEndOfInput) {
    door.CloseInput();
  } else {
    kill(door.pid(), loss == Loss::kTerm ? SIGTERM : SIGHUP);
  }
  if (door.WaitForEnd(dwx::testing::kPatienceMs) != dwx::kExitHangup) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double g_slowest = 0;
bool g_failed = false;

void BM_DoorEndsAfterAHangUp(benchmark::State& state) {
  const Loss loss = static_cast<Loss>(state.range(0));
  double slowest = 0;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      const double ms = EndMs(loss);
      if (ms < 0) g_failed = true;
      slowest = std::max(slowest, ms);
    }
  }
  state.counters["slowest_ms"] = slowest;
  g_slowest = std::max(g_slowest, slowest);
}

BENCHMARK(BM_DoorEndsAfterAHangUp)
    ->ArgName("loss")
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::fflush(stdout);
  const bool met = !g_failed && g_slowest <= kBoundMs;
  std::printf("hang-up end: slowest %.0f ms of %d runs each (bound %.0f ms)%s: %s\n", g_slowest,
              kRuns, kBoundMs, g_failed ? ", a run did not end as a hang-up" : "",
              met ? "met" : "NOT MET");
  benchmark::Shutdown();
  return 0;
}
