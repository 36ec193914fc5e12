#pragma once
// A small game for the roster's tests: Dusty Gulch (node 5) with four riders and a free slot,
// and the file of node 7 received from another BBS.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/character.h"
#include "platform/clock.h"
#include "platform/event_log.h"
#include "roster/roster_command.h"
#include "testing/game_config.h"
#include "testing/manual_clock.h"
#include "testing/run_program.h"
#include "testing/session.h"

namespace dwx::testing {

inline CharacterRecord Rider(int16_t user, std::string name, std::string race, int16_t cash,
                             std::vector<std::pair<int, int16_t>> skills = {}) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, "HANDLE " + std::to_string(user));
  rec.CharacterName = std::move(name);
  rec.Race = std::move(race);
  rec.Cash = cash;
  rec.Strength = 10;
  rec.Agility = 12;
  rec.Concentration = 8;
  for (const auto& [skill, level] : skills) {
    rec.SkillStatus[skill] = 1;
    rec.SkillBonus[skill] = level;
  }
  return rec;
}

inline std::string RecordsBytes(const std::vector<CharacterRecord>& records) {
  std::string bytes;
  for (const CharacterRecord& rec : records) {
    const RecordBytes b = EncodeCharacter(rec);
    bytes.append(b.begin(), b.end());
  }
  return bytes;
}

struct SmallGame {
  TempDir dir;
  SmallGame() {
    WriteConfigFile(dir.path(), GameConfig("Dusty Gulch", "5"));
    CharacterRecord free_slot = Rider(0, "Gone West", "American", 1);
    CharacterRecord kid = Rider(12, "Billy \x1b[2Jthe Kid", "Half-Apache", 950, {{20, 9}, {11, 7}});
    kid.SpecialItems[2] =
        "Lucky \x03"
        "4coin";
    kid.Inventory[1] = 9;
    kid.Inventory[4] = 40;
    WriteFile(dir / "G5.DAT",
              RecordsBytes({Rider(3, "Calamity Jane", "American", 420, {{14, 6}, {9, 3}}),
                            free_slot, kid, Rider(40, "doc holliday", "Mexican", -15, {{11, 8}}),
                            Rider(41, "Annie <Oakley> & Co", "Sioux", 950, {{22, 9}})}));
    WriteFile(dir / "G7.DAT",
              RecordsBytes({Rider(2, "Red Mesa Rose", "Cheyenne", 77, {{1, 2}}),
                            Rider(3, "Bartholomew P. Featherstonehau", "Apache", 5, {{3, 4}})}));
  }

  // dwxroster with args in the game directory at the test clock's time (-1: args refused).
  int Run(const std::vector<std::string>& args) {
    auto parsed = ParseRosterOptions(args);
    if (std::holds_alternative<std::string>(parsed)) return -1;
    ManualClock clock(12 * 3600 * 1000);
    EventLog log(clock, "dwxroster", 1, dir.path());
    return RunSysopCommand(kRosterCommand, dir.path(), clock, log, [&](SysopRun& run) {
      return RunRoster(run, std::get<RosterOptions>(parsed));
    });
  }

  // The bytes written to a file of the game directory by dwxroster with args.
  std::string Output(std::vector<std::string> args, const std::string& name = "out") {
    args.push_back("--output");
    args.push_back(name);
    if (Run(args) != 0) return "(failed)";
    return ReadFile(dir / name);
  }
};

// What a program (argv, found on PATH) wrote on standard output, given the input on its standard
// input.
inline std::string CommandOutput(const std::vector<std::string>& argv, const std::string& input) {
  return RunProgramIn(argv, {}, input).out;
}

}  // namespace dwx::testing
