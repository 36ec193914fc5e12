// 100 nodes saving new characters at once into a file of 32000 occupied records, against one
// such save alone. Each node is a process that has its session ready and waits at a gate; the
// burst is timed from the gate's opening until the last node has saved (each notes when its save
// returned, so the nodes' ends and reaping are not counted). The file is put back after every
// save and burst, so each starts without a free-slot note and searches the file. The ratio is
// to stay at or below 5.

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/helpers/full_game_dir.h"
#include "common/character.h"
#include "common/config.h"
#include "common/console.h"
#include "creator/creator.h"
#include "platform/file.h"
#include "testing/child_process.h"
#include "testing/session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecords = 32000;
constexpr int kNodes = 100;
constexpr double kBound = 5.0;

using GameDir = dwx::bench::FullGameDir;

// One new caller, its session ready to save as the creator's S does.
struct NewCaller {
  NewCaller(const GameDir& game, int16_t user) : session(game.dir.path()), st(session.ctx) {
    st.cfg = game.cfg;
    st.chain.ChainUserNumber = user;
    st.Lookup.RecordFound = false;
    dwx::MakeDefaultCharacter(st.rec, user, "Newcomer");
  }
  void Save() { dwx::SaveCharacter(st); }
  dwx::testing::Session session;
  dwx::ChargenState st;
};

double LoneSeconds(const GameDir& game) {
  NewCaller caller(game, -1);
  const auto start = Clock::now();
  caller.Save();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  game.Reset();
  return seconds;
}

// Where each node notes when its save returned, shared with the nodes.
class SaveEnds {
 public:
  SaveEnds()
      : ends_(static_cast<Clock::time_point*>(
            mmap(nullptr, Bytes(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {}
  ~SaveEnds() {
    if (ends_ != MAP_FAILED) munmap(ends_, Bytes());
  }
  SaveEnds(const SaveEnds&) = delete;
  SaveEnds& operator=(const SaveEnds&) = delete;
  bool ok() const { return ends_ != MAP_FAILED; }
  void Note(int node) { ends_[node] = Clock::now(); }
  Clock::time_point Last() const { return *std::max_element(ends_, ends_ + kNodes); }

 private:
  static size_t Bytes() { return sizeof(Clock::time_point) * kNodes; }
  Clock::time_point* ends_;
};

double BurstSeconds(const GameDir& game) {
  SaveEnds ends;
  int gate[2];
  if (!ends.ok() || pipe(gate) != 0) return -1;
  std::vector<dwx::testing::ChildProcess> nodes;
  nodes.reserve(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    nodes.emplace_back([&game, &ends, &gate, i] {
      close(gate[1]);
      try {
        NewCaller caller(game, static_cast<int16_t>(-2 - i));
        char c;
        while (read(gate[0], &c, 1) > 0) {
        }
        caller.Save();
        ends.Note(i);
        return 0;
      } catch (...) {
        return 1;
      }
    });
  }
  close(gate[0]);
  usleep(200'000);  // every node at the gate
  const auto start = Clock::now();
  close(gate[1]);
  bool failed = false;
  for (dwx::testing::ChildProcess& node : nodes) failed = node.Wait() != 0 || failed;
  const double seconds = std::chrono::duration<double>(ends.Last() - start).count();
  const auto size = std::filesystem::file_size(game.CharFile());
  game.Reset();
  if (failed || size != static_cast<uintmax_t>(kRecords + kNodes) * dwx::kRecordSize) return -1;
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_BurstOfNewSaves(benchmark::State& state) {
  GameDir game(kRecords);
  std::vector<double> lone, burst;
  for (auto _ : state) {
    for (int i = 0; i < 9; ++i) lone.push_back(LoneSeconds(game));
    for (int i = 0; i < 3; ++i) {
      const double b = BurstSeconds(game);
      if (b < 0) {
        state.SkipWithError("a node's save failed");
        std::printf("burst saves: no figures: NOT MET\n");
        return;
      }
      burst.push_back(b);
    }
  }
  const double ratio = Median(burst) / Median(lone);
  state.counters["lone_ms"] = Median(lone) * 1000;
  state.counters["burst_ms"] = Median(burst) * 1000;
  state.counters["ratio"] = ratio;
  std::printf(
      "burst saves: %d new saves at once cost %.1f lone saves (%.0f ms, a lone save %.1f ms; bound "
      "%.0f): %s\n",
      kNodes, ratio, Median(burst) * 1000, Median(lone) * 1000, kBound,
      ratio <= kBound ? "met" : "NOT MET");
}

BENCHMARK(BM_BurstOfNewSaves)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
