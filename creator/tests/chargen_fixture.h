#pragma once
// A game directory for the creator's tests: DWX.CFG, CHAIN.TXT and the character file G1.DAT.

#include <string>
#include <string_view>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "common/console.h"
#include "creator/creator.h"
#include "platform/context.h"
#include "testing/fake_launcher.h"
#include "testing/game_config.h"
#include "testing/game_dir.h"
#include "testing/session.h"

namespace dwx::chargen_test {

inline std::string Bytes(const CharacterRecord& rec) {
  const RecordBytes b = EncodeCharacter(rec);
  return std::string(b.begin(), b.end());
}

inline CharacterRecord DefaultCharacter(int16_t user, std::string_view name = "SOMEONE") {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, name);
  return rec;
}

// A record as a previous save left it: DamagePoints agrees with its statistics.
inline CharacterRecord StoredCharacter(int16_t user, std::string_view name = "SOMEONE") {
  CharacterRecord rec = DefaultCharacter(user, name);
  rec.DamagePoints = 3;
  return rec;
}

// The creator's game directory: its DWX.CFG, CHAIN.TXT for the caller, and a run of the creator.
inline ConfigRecord ChargenConfig() {
  ConfigRecord cfg = testing::GameConfig("Dusty Trails BBS", "1");
  cfg.NetworkName = "WestNet";
  cfg.ArLetter = "C";
  cfg.DataPath = "DATA";
  return cfg;
}

struct ChargenGame : testing::GameDir {
  explicit ChargenGame(int16_t user = 5, std::string_view name = "JOHN DOE")
      : GameDir(ChargenConfig()) {
    WriteChain(user, name);
  }

  void WriteChain(int16_t user, std::string_view name) const {
    GameDir::WriteChain(std::to_string(user) + "\n" + std::string(name) + "\nreal name\n");
  }
  // Record i of the file as bytes.
  std::string RecordAt(size_t i) const {
    return CharacterBytes().substr(i * kRecordSize, kRecordSize);
  }
  size_t RecordCountInFile() const { return CharacterBytes().size() / kRecordSize; }

  // One whole run of the creator with the given keys; output in out, exit code returned.
  int Run(std::string input, std::string* out = nullptr) {
    testing::Session s(dir.path(), std::move(input));
    if (handler) s.launcher = testing::FakeLauncher(handler);
    const int code = RunGuarded(s.ctx, RunChargen);
    starts = s.launcher.starts;
    if (out) *out = s.Output();
    return code;
  }

  testing::FakeLauncher::Handler handler;
  std::vector<testing::FakeLauncher::Start> starts;
};

// A console on scripted input, for driving one command on a record.
struct CommandSession {
  explicit CommandSession(std::string input) : s(dir.path(), std::move(input)), con(s.ctx) {}
  const std::string& Output() { return s.Output(); }
  testing::TempDir dir;
  testing::Session s;
  Console con;
};

}  // namespace dwx::chargen_test
