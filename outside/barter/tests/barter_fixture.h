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
#include "testing/session.h"

namespace dwx::barter_test {

using namespace std::string_literals;
using dwx::operator""_w;

inline constexpr int16_t kCaller = 12;

inline ConfigRecord TestConfig() { return testing::GameConfig("Test BBS", "7"); }

inline std::string Bytes(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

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

// A game directory with the configuration, CHAIN.TXT for kCaller and the given character file.
struct GameDir {
  testing::TempDir dir;
  explicit GameDir(const std::vector<CharacterRecord>& records) {
    testing::WriteConfigFile(dir.path(), TestConfig());
    testing::WriteFile(dir / "CHAIN.TXT", std::to_string(kCaller) + "\r\nJOHN DOE\r\n");
    testing::WriteFile(dir / "G7.DAT", FileOf(records));
  }
  std::string File() const { return testing::ReadFile(dir / "G7.DAT"); }
  CharacterRecord Record(size_t index) const {
    const std::string file = File();
    RecordBytes bytes{};
    std::memcpy(bytes.data(), file.data() + index * kRecordSize, kRecordSize);
    return DecodeCharacter(bytes);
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

inline const std::string kPause = std::string("^C3[PAUSE]"_w);

}  // namespace dwx::barter_test
