#pragma once
// Callers starting up (door runs that read the whole character file) on many nodes while other
// nodes save their characters again and again, each node a child process, for a while. Every
// run's exit code counts: a save that does not end normally is a failed save.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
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
#include "testing/session.h"

namespace dwx::testing {

struct LoadCounts {
  long saves = 0, failed_saves = 0, starts = 0, failed_starts = 0;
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
// nodes save the characters of the file's last users in place, all for seconds.
inline LoadCounts RunReadLoad(const std::filesystem::path& root, int records, int readers,
                              int savers, double seconds) {
  std::filesystem::create_directories(root / "GAME");
  MakeFullCharacterFile(root / "GAME" / "G1.DAT", records);
  int counts[2];
  if (pipe(counts) != 0) return {};
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<ChildProcess> nodes;
  for (int n = 0; n < readers + savers; ++n) {
    const bool saver = n < savers;
    const int user = saver ? records - n : 30000 + n;
    const auto dir = root / ("node" + std::to_string(n));
    MakeLoadNodeDir(dir, user);
    ChildProcess node([&] {
      close(counts[0]);
      LoadCounts c;
      for (int run = 0; std::chrono::steady_clock::now() < until; ++run) {
        if (saver) {
          Session s(dir, "a" + std::to_string(20 + run % 50) + "\rs");
          const int code = RunGuarded(s.ctx, RunChargen);
          ++c.saves;
          if (code != kExitNormal || s.Output().find("Saving Record.....") == std::string::npos)
            ++c.failed_saves;
        } else {
          Session s(dir, "5");
          ++c.starts;
          if (RunGuarded(s.ctx, RunDoor) != kExitNormal) ++c.failed_starts;
        }
      }
      const bool ok = write(counts[1], &c, sizeof c) == sizeof c;
      return ok ? 0 : 1;
    });
    if (node.started()) nodes.push_back(std::move(node));
  }
  close(counts[1]);
  LoadCounts total;
  LoadCounts c;
  while (read(counts[0], &c, sizeof c) == sizeof c) {
    total.saves += c.saves;
    total.failed_saves += c.failed_saves;
    total.starts += c.starts;
    total.failed_starts += c.failed_starts;
  }
  close(counts[0]);
  for (ChildProcess& node : nodes) node.Wait();
  return total;
}

}  // namespace dwx::testing
