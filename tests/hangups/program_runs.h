#pragma once
// The programs under test run in-process on a game directory of their own, with a scripted caller
// whose silences pass on a manual clock, and output recorded with the time it was sent.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "platform/exec.h"
#include "platform/line.h"
#include "platform/screen.h"
#include "testing/fake_launcher.h"
#include "testing/game_config.h"
#include "testing/manual_clock.h"
#include "testing/memory_ends.h"
#include "testing/memory_screen.h"
#include "testing/session.h"

namespace dwx::hangup_test {

// Output as the line sent it: each send with the clock's time.
class TimedSink : public ByteSink {
 public:
  explicit TimedSink(Clock& clock) : clock_(clock) {}
  void Write(const char* data, size_t size) override {
    sends.emplace_back(clock_.MonotonicMs(), std::string(data, size));
  }
  std::string All() const {
    std::string all;
    for (const auto& s : sends) all += s.second;
    return all;
  }
  std::vector<std::pair<int64_t, std::string>> sends;

 private:
  Clock& clock_;
};

// One run of a program in-process.
struct ProgramRun {
  explicit ProgramRun(const std::filesystem::path& dir, std::string script = {})
      : in(std::move(script)), out(clock), line(in, out), ctx{line, clock, launcher, screen, dir} {
    in.SetClock(&clock);
  }
  testing::ManualClock clock{12 * 3600 * 1000};
  testing::ScriptSource in;
  TimedSink out;
  Line line;
  testing::FakeLauncher launcher;
  testing::MemoryScreen screen;
  Context ctx;
};

using Entry = int (*)(Context&);

// A game directory every program can start in: DWX.CFG, CHAIN.TXT for user 5, and G1.DAT with
// the caller's character between two others.
inline void WriteGameDir(const std::filesystem::path& dir, bool with_caller = true) {
  ConfigRecord cfg = testing::GameConfig();
  cfg.GmPassword = "SECRET";
  testing::WriteConfigFile(dir, cfg);
  testing::WriteFile(dir / "CHAIN.TXT", "5\r\nJOHN DOE\r\nJohn Doe\r\n");
  std::string file;
  for (int16_t user : {int16_t{3}, int16_t{5}, int16_t{8}}) {
    if (user == 5 && !with_caller) continue;
    CharacterRecord rec;
    MakeDefaultCharacter(rec, user, "USER " + std::to_string(user));
    rec.Cash = 200;
    const auto b = EncodeCharacter(rec);
    file.append(b.begin(), b.end());
  }
  testing::WriteFile(dir / "G1.DAT", file);
  for (const char* program : {"CHARGEN.EXE", "BARTER.EXE"}) testing::WriteFile(dir / program, "");
}

}  // namespace dwx::hangup_test
