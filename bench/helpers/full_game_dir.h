#pragma once
// A game directory for the file benchmarks: DWX.CFG's settings in memory and G1.DAT holding
// the given number of occupied records (user numbers 1 on), synced before anything is timed.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "platform/file.h"
#include "testing/session.h"

namespace dwx::bench {

struct FullGameDir {
  testing::TempDir dir;
  ConfigRecord cfg;
  int records;

  explicit FullGameDir(int occupied) : records(occupied) {
    cfg.BbsName = "Bench";
    cfg.ChainPath = ".";
    cfg.GamePath = ".";
    cfg.NetworkNode = "1";
    cfg.UseAr = 1;
    CharacterRecord rec;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(records) * kRecordSize);
    for (int i = 1; i <= records; ++i) {
      MakeDefaultCharacter(rec, static_cast<int16_t>(i), "Caller");
      const auto b = EncodeCharacter(rec);
      bytes.insert(bytes.end(), b.begin(), b.end());
    }
    File file(CharFile(), File::Mode::Create);
    file.Write(bytes.data(), bytes.size());
    file.Sync();  // on the disk before anything is timed
    file.Close();
  }

  std::filesystem::path CharFile() const { return dir / "G1.DAT"; }

  // Cuts off what the benchmark appended; false when that failed.
  bool Reset() const {
    if (truncate(CharFile().c_str(),
                 static_cast<off_t>(records) * static_cast<off_t>(kRecordSize)) == 0)
      return true;
    std::perror("truncate");
    return false;
  }
};

}  // namespace dwx::bench
