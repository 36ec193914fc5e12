#pragma once
// A test's game directory: a temporary directory with DWX.CFG (testing/game_config.h unless the
// test gives its own), CHAIN.TXT for the caller and the node's character file, each written
// when the test asks.

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "testing/game_config.h"
#include "testing/session.h"

namespace dwx::testing {

struct GameDir {
  // Writes DWX.CFG from config.
  explicit GameDir(ConfigRecord config = GameConfig()) : cfg(std::move(config)) { WriteConfig(); }

  TempDir dir;
  ConfigRecord cfg;

  const std::filesystem::path& path() const { return dir.path(); }

  void WriteConfig() const { WriteConfigFile(dir.path(), cfg); }
  void WriteConfigBytes(std::string_view bytes) const { WriteFile(dir / "DWX.CFG", bytes); }

  void WriteChain(std::string_view text) const { WriteFile(dir / "CHAIN.TXT", text); }
  // The caller's user number and name, each line ended with CR LF.
  void WriteChain(int user, std::string_view name) const {
    WriteChain(std::to_string(user) + "\r\n" + std::string(name) + "\r\n");
  }

  // G<node>.DAT of cfg's node.
  std::filesystem::path CharacterFile() const { return dir / ("G" + cfg.NetworkNode + ".DAT"); }
  void WriteCharacterBytes(std::string_view bytes) const { WriteFile(CharacterFile(), bytes); }
  void WriteCharacters(const std::vector<CharacterRecord>& records) const {
    std::string bytes;
    for (const CharacterRecord& rec : records) {
      const auto encoded = EncodeCharacter(rec);
      bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    }
    WriteCharacterBytes(bytes);
  }
  std::string CharacterBytes() const { return ReadFile(CharacterFile()); }
  // Record index (from 0) of the character file as it now stands.
  CharacterRecord Record(size_t index) const {
    const std::string file = CharacterBytes();
    RecordBytes bytes{};
    std::memcpy(bytes.data(), file.data() + index * kRecordSize, kRecordSize);
    return DecodeCharacter(bytes);
  }
};

}  // namespace dwx::testing
