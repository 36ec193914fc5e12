// A caller's record saved in place (where the lookup found it) in a file of 32000 records,
// against the raw writes and syncs such a journaled write needs, on the same disk, taken in turn
// with the saves in the same run: the journal's entry written after its note and synced with
// fsync (the journal grows), the record written in place and synced with fdatasync (the file
// keeps its size), the journal cut back to its note. Bound: 1.2x.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/helpers/full_game_dir.h"
#include "common/character.h"
#include "store/store.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecords = 32000;
constexpr int32_t kPlace = kRecords / 2;
constexpr int kRounds = 200;
constexpr double kBound = 1.2;
// The journal's note, and an entry with a record's old and new bytes.
constexpr off_t kNoteSize = 64;
constexpr size_t kEntrySize = 48 + 2 * dwx::kRecordSize;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The raw steps of one journaled write on files of the same sizes beside the game's; false when
// one failed.
struct RawWrite {
  int journal = -1, records = -1;
  std::vector<uint8_t> entry = std::vector<uint8_t>(kEntrySize, 0x5A);
  std::vector<uint8_t> record = std::vector<uint8_t>(dwx::kRecordSize, 0xA5);

  explicit RawWrite(const std::filesystem::path& dir) {
    journal = open((dir / "raw.jnl").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    records = open((dir / "raw.dat").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    const std::vector<uint8_t> note(kNoteSize, 1);
    const std::vector<uint8_t> all(static_cast<size_t>(kRecords) * dwx::kRecordSize, 2);
    if (journal < 0 || records < 0 || write(journal, note.data(), note.size()) != kNoteSize ||
        write(records, all.data(), all.size()) != static_cast<ssize_t>(all.size()) ||
        fsync(journal) != 0 || fsync(records) != 0) {
      Close();
    }
  }
  ~RawWrite() { Close(); }
  void Close() {
    if (journal >= 0) close(journal);
    if (records >= 0) close(records);
    journal = records = -1;
  }
  bool Write() {
    const off_t at = static_cast<off_t>(kPlace) * static_cast<off_t>(dwx::kRecordSize);
    return journal >= 0 &&
           pwrite(journal, entry.data(), entry.size(), kNoteSize) ==
               static_cast<ssize_t>(entry.size()) &&
           fsync(journal) == 0 &&
           pwrite(records, record.data(), record.size(), at) ==
               static_cast<ssize_t>(record.size()) &&
           fdatasync(records) == 0 && ftruncate(journal, kNoteSize) == 0;
  }
};

double g_ratio = -1, g_save_ms = 0, g_raw_ms = 0;

void BM_SaveInPlace(benchmark::State& state) {
  dwx::bench::FullGameDir game(kRecords);
  RawWrite raw(game.dir.path());
  dwx::CharacterRecord rec;
  dwx::MakeDefaultCharacter(rec, static_cast<int16_t>(kPlace + 1), "Caller");
  const dwx::CallerLookup lookup{true, kPlace, std::nullopt};
  std::vector<double> saves, raws;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      auto start = Clock::now();
      if (!raw.Write()) {
        state.SkipWithError("a raw write failed");
        return;
      }
      raws.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      rec.Cash = static_cast<int16_t>(i);  // a change every time
      const dwx::RecordBytes bytes = dwx::EncodeCharacter(rec);
      start = Clock::now();
      if (dwx::SaveCallerRecord(game.CharFile(), lookup, bytes) != kPlace) {
        state.SkipWithError("not saved in place");
        return;
      }
      saves.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
  }
  g_save_ms = Median(saves) * 1000;
  g_raw_ms = Median(raws) * 1000;
  g_ratio = Median(saves) / Median(raws);
  state.counters["save_ms"] = g_save_ms;
  state.counters["raw_ms"] = g_raw_ms;
  state.counters["ratio"] = g_ratio;
}

BENCHMARK(BM_SaveInPlace)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::fflush(stdout);
  if (g_ratio <= 0) {
    std::printf("in-place save: no figures: NOT MET\n");
  } else {
    std::printf(
        "in-place save: %.2f ms, %.2fx the raw writes and syncs it needs (%.2f ms; bound %.1fx): "
        "%s\n",
        g_save_ms, g_ratio, g_raw_ms, kBound, g_ratio <= kBound ? "met" : "NOT MET");
  }
  benchmark::Shutdown();
  return 0;
}
