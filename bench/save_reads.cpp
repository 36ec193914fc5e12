// What a new caller's save reads of a file of 32000 occupied records that has no free-slot note
// and was last changed a few seconds before, as between callers (put back after every save):
// the creator looking the caller up as it starts, then saving the new character with S, in
// bytes read against the file's size; beside it, the save alone. The bytes are all this process
// read meanwhile, the small files beside the character file too. Bound: the file read at most
// once (1.0x and the few hundred bytes of the files beside it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/helpers/bytes_read.h"
#include "bench/helpers/full_game_dir.h"
#include "common/caller_record.h"
#include "common/character.h"
#include "common/console.h"
#include "creator/creator.h"
#include "testing/session.h"

namespace {

constexpr int kRecords = 32000;
constexpr int64_t kBeside = 4096;  // the journal's note and the like, read now and then
constexpr double kBound = 1.0;

using GameDir = dwx::bench::FullGameDir;

struct Reads {
  int64_t start_and_save = -1, save = -1;
};

// Bytes read by a new caller's creator from its look-up to its save; with lookup false, by the
// save alone.
int64_t NewCallerReads(const GameDir& game, bool lookup) {
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the file's last change
  dwx::testing::Session session(game.dir.path());
  dwx::ChargenState st(session.ctx);
  st.cfg = game.cfg;
  st.chain.ChainUserNumber = static_cast<int16_t>(kRecords + 1);
  const int64_t before = dwx::bench::BytesReadSoFar();
  if (lookup) {
    st.Lookup = dwx::FindCallerRecord(session.ctx, st.cfg, st.chain.ChainUserNumber, st.rec);
  } else {
    st.Lookup = dwx::CallerLookup{false, kRecords, std::nullopt};
  }
  dwx::MakeDefaultCharacter(st.rec, st.chain.ChainUserNumber, "Newcomer");
  dwx::SaveCharacter(st);
  const int64_t read = dwx::bench::BytesReadSoFar() - before;
  const bool appended = st.Lookup.RecordIndex == kRecords;
  if (!game.Reset() || !appended || before < 0) return -1;
  return read;
}

Reads g_reads;

void BM_NewCallerReads(benchmark::State& state) {
  GameDir game(kRecords);
  for (auto _ : state) {
    g_reads.start_and_save = NewCallerReads(game, true);
    g_reads.save = NewCallerReads(game, false);
    if (g_reads.start_and_save < 0 || g_reads.save < 0) state.SkipWithError("the save failed");
  }
  const double size = static_cast<double>(kRecords) * dwx::kRecordSize;
  state.counters["start_and_save"] = static_cast<double>(g_reads.start_and_save) / size;
  state.counters["save"] = static_cast<double>(g_reads.save) / size;
}

BENCHMARK(BM_NewCallerReads)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::fflush(stdout);
  const int64_t size = int64_t{kRecords} * static_cast<int64_t>(dwx::kRecordSize);
  if (g_reads.start_and_save < 0 || g_reads.save < 0) {
    std::printf("new caller's save reads: no figures: NOT MET\n");
  } else {
    const bool met = g_reads.start_and_save <= static_cast<int64_t>(kBound * size) + kBeside;
    std::printf(
        "new caller's save reads: the creator's look-up and save read %.2fx the file of %d "
        "records, the save alone %.2fx (%lld and %lld bytes of %lld; bound %.1fx): %s\n",
        static_cast<double>(g_reads.start_and_save) / static_cast<double>(size), kRecords,
        static_cast<double>(g_reads.save) / static_cast<double>(size),
        static_cast<long long>(g_reads.start_and_save), static_cast<long long>(g_reads.save),
        static_cast<long long>(size), kBound, met ? "met" : "NOT MET");
  }
  benchmark::Shutdown();
  return 0;
}
