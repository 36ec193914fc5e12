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

struct GameDir {
  explicit GameDir(int16_t user = 5, std::string_view name = "JOHN DOE") {
    cfg.BbsName = "Dusty Trails BBS";
    cfg.ChainPath = ".";
    cfg.GamePath = ".";
    cfg.NetworkName = "WestNet";
    cfg.NetworkNode = "1";
    cfg.ArLetter = "C";
    cfg.DataPath = "DATA";
    cfg.UseAr = 1;
    WriteConfig();
    WriteChain(user, name);
  }

  void WriteConfig() {
    const auto bytes = EncodeConfig(cfg);
    testing::WriteFile(dir / "DWX.CFG", std::string(bytes.begin(), bytes.end()));
  }
  void WriteChain(int16_t user, std::string_view name) {
    testing::WriteFile(dir / "CHAIN.TXT",
                       std::to_string(user) + "\n" + std::string(name) + "\nreal name\n");
  }
  std::filesystem::path CharFile() const { return dir / ("G" + cfg.NetworkNode + ".DAT"); }
  void WriteRecords(const std::vector<CharacterRecord>& records) {
    std::string bytes;
    for (const auto& r : records) bytes += Bytes(r);
    testing::WriteFile(CharFile(), bytes);
  }
  std::string FileBytes() const { return testing::ReadFile(CharFile()); }
  // Record i of the file as bytes.
  std::string RecordAt(size_t i) const { return FileBytes().substr(i * kRecordSize, kRecordSize); }
  size_t RecordCountInFile() const { return FileBytes().size() / kRecordSize; }
  CharacterRecord DecodedAt(size_t i) const {
    const std::string b = RecordAt(i);
    RecordBytes bytes{};
    std::copy(b.begin(), b.end(), bytes.begin());
    return DecodeCharacter(bytes);
  }

  // One whole run of the creator with the given keys; output in out, exit code returned.
  int Run(std::string input, std::string* out = nullptr) {
    testing::Session s(dir.path(), std::move(input));
    if (handler) s.launcher = FakeLauncher(handler);
    const int code = RunGuarded(s.ctx, RunChargen);
    starts = s.launcher.starts;
    if (out) *out = s.Output();
    return code;
  }

  testing::TempDir dir;
  ConfigRecord cfg;
  FakeLauncher::Handler handler;
  std::vector<FakeLauncher::Start> starts;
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
