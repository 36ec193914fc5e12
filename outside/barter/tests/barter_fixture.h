#pragma once
// A game directory for the trading post: DWX.CFG, CHAIN.TXT, a character file, and a run.

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "common/wwiv.h"
#include "outside/barter/barter.h"
#include "platform/context.h"
#include "testing/game_config.h"
#include "testing/game_dir.h"
#include "testing/screens.h"
#include "testing/session.h"

namespace dwx::barter_test {

using namespace std::string_literals;
using dwx::operator""_w;

inline constexpr int16_t kCaller = 12;

inline ConfigRecord TestConfig() { return testing::GameConfig("Test BBS", "7"); }

inline std::string Bytes(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Items fill the slots from 1 and a 0 leaves a gap: {28, 0, 34} occupies slots 1 and 3. There must
// be no more items than slots.
inline CharacterRecord Character(int16_t user, int16_t cash, std::vector<int16_t> items = {}) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, "USER " + std::to_string(user));
  rec.CharacterName = "Doc " + std::to_string(user);
  rec.Cash = cash;
  for (size_t i = 0; i < items.size(); ++i) rec.Inventory[i + 1] = items[i];
  return rec;
}

inline std::string FileOf(const std::vector<CharacterRecord>& records) {
  std::string file;
  for (const auto& rec : records) file += Bytes(EncodeCharacter(rec));
  return file;
}

// The trading post's game directory: TestConfig(), CHAIN.TXT for kCaller, the given records.
struct BarterGame : testing::GameDir {
  explicit BarterGame(const std::vector<CharacterRecord>& records) : GameDir(TestConfig()) {
    WriteChain(kCaller, "JOHN DOE");
    WriteCharacters(records);
  }
};

struct RunResult {
  int code;
  std::string out;
};

inline RunResult RunBarterWith(const std::filesystem::path& dir, std::string input) {
  testing::Session s(dir, std::move(input));
  const int code = RunGuarded(s.ctx, RunBarter);
  return {code, s.Output()};
}

using testing::kPause;

}  // namespace dwx::barter_test
