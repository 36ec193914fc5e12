#pragma once
// Callers starting up (door runs that read the whole character file) on many nodes while other
// nodes save their characters again and again, each node a child process. Every run's exit code
// counts: a save that does not end normally is a failed save.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "creator/creator.h"
#include "door/door.h"
#include "platform/context.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/progress.h"
#include "testing/screens.h"
#include "testing/session.h"

namespace dwx::testing {

struct LoadCounts {
  long saves = 0, failed_saves = 0, starts = 0, failed_starts = 0;
  bool stalled = false;  // the nodes stopped getting nearer the goal for kPatienceMs
  int lost_nodes = 0;    // nodes that ended before the load did, or not as they should
};

// How long the load lasts: for seconds (a benchmark's run), or else until every saver has saved
// and every reader has started the door the given number of times (a test's, on a machine of
// any speed). Every node goes on until the load ends.
struct LoadGoal {
  double seconds = 0;
  long saves_each = 0, starts_each = 0;
};

inline void MakeLoadNodeDir(const std::filesystem::path& dir, int user) {
  std::filesystem::create_directories(dir);
  ConfigRecord cfg = GameConfig("Busy BBS");
  cfg.GamePath = "..\\GAME";
  WriteConfigFile(dir, cfg);
  WriteFile(dir / "CHAIN.TXT", std::to_string(user) + "\r\nNODE " + std::to_string(user) + "\r\n");
}

// A character file of records occupied records, users 1 to records; the savers are the last ones.
inline void MakeFullCharacterFile(const std::filesystem::path& file, int records) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(records) * kRecordSize);
  CharacterRecord rec;
  for (int i = 1; i <= records; ++i) {
    MakeDefaultCharacter(rec, static_cast<int16_t>(i), "NODE " + std::to_string(i));
    const auto b = EncodeCharacter(rec);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  File out(file, File::Mode::Create);
  out.Write(bytes.data(), bytes.size());
  out.Close();
}

// readers nodes start the door for a caller without a character (the whole file is read), savers
// nodes save the characters of the file's last users in place, until the goal is reached.
inline LoadCounts RunReadLoad(const std::filesystem::path& root, int records, int readers,
                              int savers, const LoadGoal& goal) {
  std::filesystem::create_directories(root / "GAME");
  MakeFullCharacterFile(root / "GAME" / "G1.DAT", records);
  const size_t count = static_cast<size_t>(readers + savers);
  // Per node its runs and its failed runs; the last counter, set by the test, stops them all.
  SharedCounters counters(2 * count + 1);
  std::atomic<long>& stop = counters[2 * count];
  std::vector<ChildProcess> nodes;
  for (int n = 0; n < readers + savers; ++n) {
    const bool saver = n < savers;
    const int user = saver ? records - n : 30000 + n;
    const auto dir = root / ("node" + std::to_string(n));
    MakeLoadNodeDir(dir, user);
    std::atomic<long>& runs = counters[2 * static_cast<size_t>(n)];
    std::atomic<long>& failed = counters[2 * static_cast<size_t>(n) + 1];
    ChildProcess node([&] {
      for (long run = 0; stop == 0; ++run) {
        bool ok;
        if (saver) {
          Session s(dir, "a" + std::to_string(20 + run % 50) + "\rs");
          ok = RunGuarded(s.ctx, RunChargen) == kExitNormal &&
               s.Output().find(kSaving) != std::string::npos;
        } else {
          Session s(dir, "5");
          ok = RunGuarded(s.ctx, RunDoor) == kExitNormal;
        }
        if (!ok) ++failed;
        ++runs;
      }
      return 0;
    });
    if (node.started()) nodes.push_back(std::move(node));
  }
  // How near the goal the nodes are: the runs that count towards it (all of them, for seconds).
  auto progress = [&] {
    long sum = 0;
    for (int n = 0; n < readers + savers; ++n) {
      const long runs = counters[2 * static_cast<size_t>(n)];
      const long each = n < savers ? goal.saves_each : goal.starts_each;
      sum += goal.seconds > 0 ? runs : std::min(runs, each);
    }
    return sum;
  };
  const long whole =
      static_cast<long>(savers) * goal.saves_each + static_cast<long>(readers) * goal.starts_each;
  LoadCounts total;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(goal.seconds);
  StallWatch watch;
  for (bool all_running = true; all_running;) {
    const long now = progress();
    if (goal.seconds > 0 ? std::chrono::steady_clock::now() >= until : now >= whole) break;
    if (!watch.Moving(now)) {
      total.stalled = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (ChildProcess& node : nodes) all_running = all_running && node.Running();
  }
  stop = 1;
  total.lost_nodes = readers + savers - static_cast<int>(nodes.size());
  for (ChildProcess& node : nodes) total.lost_nodes += node.Wait() != 0;
  for (int n = 0; n < readers + savers; ++n) {
    const size_t at = 2 * static_cast<size_t>(n);
    (n < savers ? total.saves : total.starts) += counters[at];
    (n < savers ? total.failed_saves : total.failed_starts) += counters[at + 1];
  }
  return total;
}

}  // namespace dwx::testing
