#pragma once
// The roster benchmarks' game: DWX.CFG of "Bench BBS", node 1, and G1.DAT holding 32767
// characters with names in no order, cash from 0 to 4999 and a few skills each.

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/character.h"
#include "testing/game_config.h"
#include "testing/session.h"

namespace dwx::bench {

inline constexpr int32_t kRosterRecords = 32767;

struct RosterGame {
  testing::TempDir dir;
  RosterGame() {
    testing::WriteConfigFile(dir.path(), testing::GameConfig("Bench BBS", "1"));
    std::FILE* f = std::fopen((dir / "G1.DAT").c_str(), "wb");
    for (int32_t i = 0; i < kRosterRecords; ++i) {
      CharacterRecord rec;
      MakeDefaultCharacter(rec, static_cast<int16_t>(i + 1), "RIDER " + std::to_string(i));
      rec.CharacterName = "Rider number " + std::to_string(i * 7919 % kRosterRecords);
      rec.Cash = static_cast<int16_t>(i * 31 % 5000);
      for (int s = 1 + i % 5; s <= kSkillCount; s += 6) {
        rec.SkillStatus[s] = 1;
        rec.SkillBonus[s] = static_cast<int16_t>((i + s) % 10);
      }
      const auto bytes = EncodeCharacter(rec);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    std::fclose(f);
  }
};

}  // namespace dwx::bench
