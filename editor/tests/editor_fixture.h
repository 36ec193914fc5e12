/*
 * Gives a test its own game directory and runs the whole editor in process on scripted keys. A
 * test adjusts cfg, writes character files, calls Run and then checks the output, the programs
 * started and the records read back. Run writes the configuration itself, so changes to cfg count
 * until that call, and several runs can share one directory. The free functions take the output or
 * two records apart for the checks.
 */
#pragma once
// A game directory with DWX.CFG and character files, and in-process editor runs on it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "common/wwiv.h"
#include "editor/editor.h"
#include "testing/fake_launcher.h"
#include "testing/session.h"

namespace dwx::testing {

inline CharacterRecord Character(int16_t user, std::string name = "Slim") {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, "User " + std::to_string(user));
  rec.CharacterName = std::move(name);
  return rec;
}

// A free slot that still holds a character's bytes, as a delete leaves it.
inline CharacterRecord FreeSlot() { return Character(0, "Gone"); }

struct EditorRun {
  std::string out;
  // Stays -1 until the editor has returned, so an unfinished run cannot pass for exit code 0.
  int code = -1;
  std::vector<FakeLauncher::Start> starts;
};

class EditorTest : public ::testing::Test {
 protected:
  TempDir dir;
  ConfigRecord cfg;

  EditorTest() {
    cfg.BbsName = "Dusty Gulch";
    cfg.GamePath = dir.path().string();
    cfg.NetworkName = "WildNet";
    cfg.NetworkNode = "1";
    cfg.ArLetter = "C";
    cfg.DataPath = "C:\\BBS\\DATA";
    // 0 means yes here, so with this default a delete starts no revoke program; tests of the
    // hand-off set it to 0.
    cfg.UseAr = 1;
    cfg.GmPassword = "SECRET";
  }

  void WriteConfig() {
    const auto bytes = EncodeConfig(cfg);
    WriteFile(dir / "DWX.CFG", std::string(bytes.begin(), bytes.end()));
  }

  // The node is text because it becomes part of the file name, so a test can also make files such
  // as G1a.DAT.
  void WriteRecords(const std::vector<CharacterRecord>& records, const std::string& node = "1") {
    std::string bytes;
    for (const auto& rec : records) {
      const auto encoded = EncodeCharacter(rec);
      bytes.append(encoded.begin(), encoded.end());
    }
    WriteFile(dir / ("G" + node + ".DAT"), bytes);
  }

  std::vector<CharacterRecord> ReadRecords(const std::string& node = "1") {
    const std::string bytes = ReadFile(dir / ("G" + node + ".DAT"));
    std::vector<CharacterRecord> records;
    // A partial record at the end of the file is left out rather than decoded.
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
      RecordBytes rb{};
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, rb.begin());
      records.push_back(DecodeCharacter(rb));
    }
    return records;
  }

  // Runs the editor with the config written first; the script starts after the password.
  EditorRun Run(const std::string& after_password, const std::string& password = "SECRET\r",
                FakeLauncher::Handler handler = {}) {
    WriteConfig();
    // The password and the keys after it form one input stream, so the first key of after_password
    // is the first one the menu reads.
    Session s(dir.path(), password + after_password);
    s.launcher = FakeLauncher(std::move(handler));
    EditorRun run;
    run.code = RunGuarded(s.ctx, RunDwxedit);
    run.out = s.Output();
    run.starts = s.launcher.starts;
    return run;
  }
};

// The user numbers of the sheets drawn, in order.
inline std::vector<int> ShownUsers(const std::string& out) {
  // The colour codes are part of the mark, so the words alone elsewhere in the output do not count
  // as a sheet.
  const std::string mark = std::string("^C3User Number:^C2 "_w);
  std::vector<int> users;
  for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
    // stoi stops at the first character after the digits, so the seven characters may run past the
    // number; text without a number there would throw.
    users.push_back(std::stoi(out.substr(at + mark.size(), 7)));
  }
  return users;
}

// Offsets at which the two records' encodings differ.
inline std::vector<size_t> DifferingOffsets(const CharacterRecord& a, const CharacterRecord& b) {
  const auto ea = EncodeCharacter(a);
  const auto eb = EncodeCharacter(b);
  std::vector<size_t> offsets;
  for (size_t i = 0; i < kRecordSize; ++i) {
    if (ea[i] != eb[i]) offsets.push_back(i);
  }
  return offsets;
}

// The search goes on one character after the last match, so overlapping matches count too.
inline size_t Count(const std::string& out, std::string_view what) {
  size_t n = 0;
  for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

}  // namespace dwx::testing
