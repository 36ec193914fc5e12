// Finding the caller at the end of a character file of 32767 records, against reading the
// same file once from start to end. Bound: 1.5 times the reading.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/helpers/collecting_reporter.h"
#include "bench/helpers/read_anchor.h"
#include "common/caller_record.h"
#include "common/character.h"
#include "common/config.h"
#include "platform/file.h"
#include "testing/session.h"

namespace {

// Times two benchmarks over one shared game file and turns their times into a single ratio. The
// fixture writes the file once, with the wanted record last, so a match at any other index counts
// as an error. Main runs both benchmarks through a reporter that keeps their times, then divides
// them and prints the verdict. The exit status is 0 whether or not the bound is met.
constexpr int32_t kRecords = 32767;
constexpr int16_t kCaller = 4242;
constexpr double kBound = 1.5;

struct Fixture {
  dwx::testing::TempDir dir;
  dwx::ConfigRecord cfg;
  std::filesystem::path file;
  Fixture() {
    cfg.GamePath = ".";
    cfg.NetworkNode = "1";
    file = dir / "G1.DAT";
    dwx::CharacterRecord rec;
    dwx::MakeDefaultCharacter(rec, 1, "SOMEBODY ELSE");
    std::string other;
    const auto other_bytes = dwx::EncodeCharacter(rec);
    other.assign(other_bytes.begin(), other_bytes.end());
    dwx::MakeDefaultCharacter(rec, kCaller, "THE CALLER");
    const auto caller_bytes = dwx::EncodeCharacter(rec);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    // Writes 32766 copies at indexes 0 to 32765, so the caller's record lands at index 32766, the
    // kRecords - 1 that the lookup benchmark checks.
    for (int32_t i = 0; i + 1 < kRecords; ++i) std::fwrite(other.data(), 1, other.size(), f);
    std::fwrite(caller_bytes.data(), 1, caller_bytes.size(), f);
    std::fclose(f);
  }
};

// Built on the first call, which both benchmarks make ahead of their timed loop, so writing the
// file is in neither figure.
Fixture& TheFile() {
  static Fixture fixture;
  return fixture;
}

void BM_ReadFileOnce(benchmark::State& state) {
  Fixture& fx = TheFile();
  for (auto _ : state) dwx::bench::ReadFileOnce(fx.file);
}

void BM_FindCallerAtTheEnd(benchmark::State& state) {
  Fixture& fx = TheFile();
  dwx::testing::Session s(fx.dir.path());
  dwx::CharacterRecord rec;
  for (auto _ : state) {
    const dwx::CallerLookup found = dwx::FindCallerRecord(s.ctx, fx.cfg, kCaller, rec);
    if (!found.RecordFound || found.RecordIndex != kRecords - 1) state.SkipWithError("not found");
    benchmark::DoNotOptimize(rec);
  }
}

// Both benchmarks need the same unit, because main divides their reported times directly.
BENCHMARK(BM_ReadFileOnce)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FindCallerAtTheEnd)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  dwx::bench::CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // MinTime adds a suffix to the reported name, which Time allows for by matching the beginning.
  const double anchor = reporter.Time("BM_ReadFileOnce");
  const double lookup = reporter.Time("BM_FindCallerAtTheEnd");
  // Time gives 0 for a benchmark that a command-line filter left out, so this also prevents a
  // division by zero.
  if (anchor <= 0 || lookup <= 0) {
    std::printf("door lookup: no figures: NOT MET\n");
    return 0;
  }
  const double ratio = lookup / anchor;
  std::printf(
      "door lookup: %.2fx reading the file once, caller last of %d records (bound %.1fx): %s\n",
      ratio, kRecords, kBound, ratio <= kBound ? "met" : "NOT MET");
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}
