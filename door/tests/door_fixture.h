#pragma once
// A game directory for the front end: DWX.CFG, CHAIN.TXT, and helpers to write records.

#include <string>
#include <string_view>

#include "common/character.h"
#include "common/config.h"
#include "common/wwiv.h"
#include "testing/game_config.h"
#include "testing/screens.h"
#include "testing/session.h"

namespace dwx::door_test {

using namespace std::string_literals;
using dwx::operator""_w;

// Has to match the "5" that WriteChain puts on the first line of CHAIN.TXT.
inline constexpr int16_t kCaller = 5;

inline ConfigRecord TestConfig() { return testing::GameConfig("Test BBS", "7"); }

inline void WriteConfig(const std::filesystem::path& dir, const ConfigRecord& cfg = TestConfig()) {
  testing::WriteConfigFile(dir, cfg);
}

inline void WriteChain(const std::filesystem::path& dir, std::string_view name = "JOHN DOE") {
  testing::WriteFile(dir / "CHAIN.TXT", "5\r\n"s + std::string(name) + "\r\nJohn Doe\r\n");
}

inline void WriteGameDir(const std::filesystem::path& dir) {
  WriteConfig(dir);
  WriteChain(dir);
}

inline std::string RecordBytes(const CharacterRecord& rec) {
  const auto bytes = EncodeCharacter(rec);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Starts from the default character, so a test sets just the fields it is about. A cash other than
// the default 300 tells a stored record from a default one.
inline CharacterRecord CallerWithCash(int16_t cash) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, kCaller, "JOHN DOE");
  rec.Cash = cash;
  return rec;
}

// The main menu as the caller sees it with the test configuration.
inline std::string MainMenu() { return testing::DoorMainMenu("Test BBS"); }

inline std::string QuitBytes() {
  return std::string("^C3Quit Back to Test BBS\r\n"_w) + testing::Loading("Test BBS");
}

using testing::kPause;

}  // namespace dwx::door_test
