// N nodes saving new characters at once into a file of occupied records, against one such save
// alone into the same file: a table for N = 100 and 250 nodes at 1000, 8000 and 32000 records.
// Each node is a process that has its session ready and waits at a gate; the burst is timed from
// the gate's opening until the last node has saved (each notes when its save returned, so the
// nodes' ends and reaping are not counted). The file is put back after every save and burst, so
// each starts without a free-slot note and searches the file. Beside each burst, the same nodes
// only waking at the gate: where that takes longer than five lone saves (a small file's lone save
// is a read of a few MiB and one sync), no burst can cost less. The bound, 5 lone saves, is
// judged for 100 nodes at 32000 records; the other cells are shown.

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

constexpr int kRecordCounts[] = {1000, 8000, 32000};
constexpr int kNodeCounts[] = {100, 250};
constexpr int kMostNodes = 250;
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
  Clock::time_point Last(int nodes) const { return *std::max_element(ends_, ends_ + nodes); }

 private:
  static size_t Bytes() { return sizeof(Clock::time_point) * kMostNodes; }
  Clock::time_point* ends_;
};

// A burst of n saves, or (save false) the n nodes only waking at the gate.
double BurstSeconds(const GameDir& game, int n, bool save = true) {
  SaveEnds ends;
  int gate[2];
  if (!ends.ok() || pipe(gate) != 0) return -1;
  std::vector<dwx::testing::ChildProcess> nodes;
  nodes.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    nodes.emplace_back([&game, &ends, &gate, i, save] {
      close(gate[1]);
      try {
        NewCaller caller(game, static_cast<int16_t>(-2 - i));
        char c;
        while (read(gate[0], &c, 1) > 0) {
        }
        if (save) caller.Save();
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
  const double seconds = std::chrono::duration<double>(ends.Last(n) - start).count();
  const auto size = std::filesystem::file_size(game.CharFile());
  game.Reset();
  const auto saved = static_cast<uintmax_t>(game.records + (save ? n : 0)) * dwx::kRecordSize;
  if (failed || size != saved) return -1;
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figure {
  int records, nodes;
  double lone_ms, burst_ms, waking_ms, ratio;
};
std::vector<Figure> g_figures;
bool g_failed = false;

void BM_BurstOfNewSaves(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  GameDir game(records);
  std::vector<double> lone;
  for (auto _ : state) {
    for (int i = 0; i < 9; ++i) lone.push_back(LoneSeconds(game));
    for (int nodes : kNodeCounts) {
      std::vector<double> burst, waking;
      for (int i = 0; i < 3; ++i) {
        const double b = BurstSeconds(game, nodes), w = BurstSeconds(game, nodes, false);
        if (b < 0 || w < 0) {
          state.SkipWithError("a node's save failed");
          g_failed = true;
          return;
        }
        burst.push_back(b);
        waking.push_back(w);
      }
      const Figure f{records,
                     nodes,
                     Median(lone) * 1000,
                     Median(burst) * 1000,
                     Median(waking) * 1000,
                     Median(burst) / Median(lone)};
      state.counters["ratio_" + std::to_string(nodes)] = f.ratio;
      g_figures.push_back(f);
    }
  }
  state.counters["lone_ms"] = Median(lone) * 1000;
}

BENCHMARK(BM_BurstOfNewSaves)
    ->Arg(kRecordCounts[0])
    ->Arg(kRecordCounts[1])
    ->Arg(kRecordCounts[2])
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::fflush(stdout);
  const size_t cells = std::size(kRecordCounts) * std::size(kNodeCounts);
  if (g_failed || g_figures.size() != cells) {
    std::printf("burst saves: no figures: NOT MET\n");
    return 0;
  }
  std::printf("burst saves, in lone saves (a burst's time over a lone save's):\n");
  std::printf("  records   lone ms");
  for (int nodes : kNodeCounts) std::printf("   %3d nodes (ms; waking)", nodes);
  std::printf("\n");
  const Figure* judged = nullptr;
  for (int records : kRecordCounts) {
    bool first = true;
    for (const Figure& f : g_figures) {
      if (f.records != records) continue;
      if (first) std::printf("  %7d  %8.1f", records, f.lone_ms);
      first = false;
      std::printf("  %6.1f (%6.1f; %5.1f)", f.ratio, f.burst_ms, f.waking_ms);
      if (f.records == 32000 && f.nodes == 100) judged = &f;
    }
    std::printf("\n");
  }
  std::printf(
      "burst saves: 100 new saves at once into 32000 records cost %.1f lone saves (%.0f ms, a lone "
      "save %.1f ms; bound %.0f): %s\n",
      judged->ratio, judged->burst_ms, judged->lone_ms, kBound,
      judged->ratio <= kBound ? "met" : "NOT MET");
  benchmark::Shutdown();
  return 0;
}
