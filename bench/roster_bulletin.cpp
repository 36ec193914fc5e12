// dwxroster on a character file of 32767 records: the bulletin by cash in ANSI colour and the
// JSON of the same, each written to a file, against reading the file once. Bound: well under a
// second, 0.5 s each, on the machine the benchmark runs on.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/helpers/collecting_reporter.h"
#include "bench/helpers/read_anchor.h"
#include "bench/helpers/roster_game.h"
#include "platform/clock.h"
#include "platform/event_log.h"
#include "roster/roster_command.h"

// bench-links: dwxroster_lib

namespace {

constexpr int32_t kRecords = dwx::bench::kRosterRecords;
constexpr double kBoundMs = 500;

dwx::bench::RosterGame& TheGame() {
  static dwx::bench::RosterGame game;
  return game;
}

void BM_ReadFileOnce(benchmark::State& state) {
  for (auto _ : state) dwx::bench::ReadFileOnce(TheGame().dir / "G1.DAT");
}

void Roster(benchmark::State& state, const char* format) {
  dwx::bench::RosterGame& game = TheGame();
  dwx::RosterOptions options;
  dwx::ParseOutputFormat(format, options.format);
  dwx::ParseRosterOrder("cash", options.order);
  options.output = std::string("bulletin.") + format;
  dwx::SystemClock clock;
  for (auto _ : state) {
    dwx::EventLog log(clock, "dwxroster", 1, game.dir.path());
    const int code =
        dwx::RunSysopCommand(dwx::kRosterCommand, game.dir.path(), clock, log,
                             [&](dwx::SysopRun& run) { return dwx::RunRoster(run, options); });
    if (code != 0) state.SkipWithError("dwxroster failed");
  }
}

void BM_RosterAns(benchmark::State& state) { Roster(state, "ans"); }
void BM_RosterJson(benchmark::State& state) { Roster(state, "json"); }

BENCHMARK(BM_ReadFileOnce)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RosterAns)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_RosterJson)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  dwx::bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered functions, or the verdict has no figures to go by.
  const double anchor = reporter.Time("BM_ReadFileOnce");
  const double ans = reporter.Time("BM_RosterAns");
  const double json = reporter.Time("BM_RosterJson");
  // A time that is not above zero counts as missing, which also keeps the anchor from being a zero
  // divisor below.
  if (anchor <= 0 || ans <= 0 || json <= 0) {
    std::printf("roster bulletin: no figures: NOT MET\n");
    return 0;
  }
  // The slower format decides. With 120 ms, 90 ms and an anchor of 4 ms the line says 30.0x and
  // met; the anchor has no part in the verdict.
  const double worst = ans > json ? ans : json;
  std::printf(
      "roster bulletin: %.0f ms (ans) and %.0f ms (json) for %d records, %.1fx reading the file "
      "once (bound %.0f ms): %s\n",
      ans, json, kRecords, worst / anchor, kBoundMs, worst <= kBoundMs ? "met" : "NOT MET");
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}
