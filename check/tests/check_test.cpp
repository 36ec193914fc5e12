// The nightly check: each planted fault found in one line, nothing changed without --repair,
// and --repair mending only a save left unfinished and a partial record.

#include "check/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "common/character.h"
#include "common/pstring.h"
#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "store/store.h"
#include "testing/game_config.h"
#include "testing/manual_clock.h"
#include "testing/record_layout.h"
#include "testing/records.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace record = testing::record;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Builds the bytes of one record to plant in a file. Inventory[3] at 87, SkillStatus[2] at 2 and
// PenaltyBonus[2] at -1 sit exactly on the limits named in the findings below, so the tests that
// expect a sound file also show that those limits are inclusive. User 0 makes a free slot.
std::string Record(int16_t user, const std::string& name) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, "HANDLE");
  rec.CharacterName = name;
  rec.Inventory[3] = 87;
  rec.SkillStatus[2] = 2;
  rec.PenaltyBonus[2] = -1;
  const RecordBytes b = EncodeCharacter(rec);
  return std::string(b.begin(), b.end());
}

// A game directory of its own for each test or case, so one planted fault cannot show up in
// another. Node 5 has three records, the middle one free, and node 7 has one. The free slot is
// counted, which is why the summaries say 4 records.
struct Game {
  TempDir dir;
  std::string out;
  Game() {
    testing::WriteConfigFile(dir.path(), testing::GameConfig("Dusty Gulch", "5"));
    WriteFile(dir / "G5.DAT", Record(1, "Jane") + Record(0, "") + Record(2, "Billy"));
    WriteFile(dir / "G7.DAT", Record(1, "Rose"));
  }
  // Runs dwxcheck; out gets what it wrote on standard output.
  int Run(bool repair) {
    testing::ManualClock clock;
    EventLog log(clock, "dwxcheck", 1, dir.path());
    // Cleared on each run, so a test can run the check twice on one Game and compare the second
    // output alone.
    out.clear();
    return RunSysopCommand(kCheckCommand, dir.path(), clock, log, [&](SysopRun& run) {
      run.out = [&](std::string_view bytes) { out += bytes; };
      return RunCheck(run, CheckOptions{repair});
    });
  }
  // Changes record index of G5.DAT in place.
  void Change(int index, const std::function<void(std::span<uint8_t>)>& change) {
    // Rewrites the whole file, but change sees only the one record, so the offsets it uses are
    // those within a record. Index 2 starts at byte 3538 (2 * 1769). A journal beside the file is
    // left as it is.
    std::string bytes = ReadFile(dir / "G5.DAT");
    auto* data =
        reinterpret_cast<uint8_t*>(bytes.data()) + static_cast<size_t>(index) * kRecordSize;
    change(std::span<uint8_t>(data, kRecordSize));
    WriteFile(dir / "G5.DAT", bytes);
  }
};

TEST(Check, SoundFilesPass) {
  Game game;
  EXPECT_EQ(game.Run(false), 0);
  EXPECT_EQ(game.out, "2 character files, 4 records: sound.\r\n");
  std::filesystem::remove(game.dir / "G5.DAT");
  EXPECT_EQ(game.Run(false), 0);
  EXPECT_EQ(game.out, "1 character file, 1 record: sound.\r\n");
}

TEST(Check, EachPlantedFaultIsOneLineAndNeedsTheSysop) {
  const struct {
    const char* line;
    std::function<void(Game&)> plant;
  } cases[] = {
      {"G5.DAT: record 1 (user -3): user number out of range (1 to 32767).",
       [](Game& g) { g.Change(0, [](auto b) { PutInt16(b, record::kUserNumber, -3); }); }},
      {"G5.DAT: record 3 (user 1): the user has a slot already, record 1.",
       [](Game& g) { g.Change(2, [](auto b) { PutInt16(b, record::kUserNumber, 1); }); }},
      {"G5.DAT: record 3 (user 2): Strength 22 is outside 1 to 15.",
       [](Game& g) { g.Change(2, [](auto b) { PutInt16(b, record::kStrength, 22); }); }},
      {"G5.DAT: record 1 (user 1): SkillStatus[3] 5 is outside 0 to 2.",
       [](Game& g) { g.Change(0, [](auto b) { PutInt16(b, record::SkillStatus(3), 5); }); }},
      {"G5.DAT: record 1 (user 1): PenaltyBonus[1] 3 is outside -1 to 2.",
       [](Game& g) { g.Change(0, [](auto b) { PutInt16(b, record::PenaltyBonus(1), 3); }); }},
      {"G5.DAT: record 1 (user 1): Inventory[40] 88 is outside 0 to 87.",
       [](Game& g) { g.Change(0, [](auto b) { PutInt16(b, record::Inventory(40), 88); }); }},
      {"G5.DAT: record 3 (user 2): CharacterName has length 40 in a string of 30.",
       [](Game& g) { g.Change(2, [](auto b) { b[record::kCharacterName.at] = 40; }); }},
      {"G5.DAT: record 1 (user 1): SpecialItems[5] has length 31 in a string of 30.",
       [](Game& g) { g.Change(0, [](auto b) { b[record::SpecialItems(5).at] = 31; }); }},
      {"DWX.CFG: Network Node Number \"xy\" is not a number from 1 to 32767: set it in dwxsetup.",
       [](Game& g) {
         testing::WriteConfigFile(g.dir.path(), testing::GameConfig("Dusty Gulch", "xy"));
       }},
      {"DWX.CFG: Network Node Number \"32768\" is not a number from 1 to 32767: set it in "
       "dwxsetup.",
       [](Game& g) {
         testing::WriteConfigFile(g.dir.path(), testing::GameConfig("Dusty Gulch", "32768"));
       }},
      {"DWX.CFG: Network Node Number \"0\" is not a number from 1 to 32767: set it in dwxsetup.",
       [](Game& g) {
         testing::WriteConfigFile(g.dir.path(), testing::GameConfig("Dusty Gulch", "0"));
       }},
      {"G5.DAT: ends in a partial record of 3 bytes.",
       [](Game& g) { WriteFile(g.dir / "G5.DAT", ReadFile(g.dir / "G5.DAT") + "xyz"); }},
      {"G5.DAT: a save was left unfinished: its journal G5.JNL is pending.",
       [](Game& g) {
         CharacterRecord rec = testing::RecordAt(g.dir / "G5.DAT", 2);
         rec.CharacterName = "Torn Billy";
         rec.SpecialItems[5] = "a hat";
         ASSERT_TRUE(testing::TearRecordWrite(g.dir / "G5.DAT", 2, rec));
       }},
  };
  for (const auto& c : cases) {
    Game game;
    c.plant(game);
    const std::string dat = ReadFile(game.dir / "G5.DAT");
    const bool journal = std::filesystem::exists(game.dir / "G5.JNL");
    const std::string jnl = journal ? ReadFile(game.dir / "G5.JNL") : "";
    EXPECT_EQ(game.Run(false), kExitAttention) << c.line;
    EXPECT_EQ(game.out, std::string(c.line) + "\r\n2 character files, 4 records: 1 finding.\r\n");
    EXPECT_EQ(ReadFile(game.dir / "G5.DAT"), dat) << "changed without --repair: " << c.line;
    if (journal) {
      EXPECT_EQ(ReadFile(game.dir / "G5.JNL"), jnl) << c.line;
    }
    EXPECT_NE(ReadFile(game.dir / "DWX.LOG").find(c.line), std::string::npos) << c.line;
  }
  // Records past those the programs read.
  {
    Game game;
    std::string bytes = ReadFile(game.dir / "G5.DAT");
    bytes.resize(static_cast<size_t>(kMaxRecords + 2) * kRecordSize);  // free slots
    WriteFile(game.dir / "G5.DAT", bytes);
    EXPECT_EQ(game.Run(false), kExitAttention);
    EXPECT_EQ(game.out,
              "G5.DAT: 2 records lie past the 32767th, where no program reads.\r\n"
              "2 character files, 32768 records: 1 finding.\r\n");
  }
  // A free slot is not checked: whatever else it holds.
  Game game;
  game.Change(1, [](auto b) { PutInt16(b, record::kStrength, 99); });
  EXPECT_EQ(game.Run(false), 0) << game.out;
}

TEST(Check, RepairRollsBackAnUnfinishedSaveAndDropsAPartialRecordOnly) {
  Game game;
  const std::string before = ReadFile(game.dir / "G5.DAT");
  CharacterRecord rec = testing::RecordAt(game.dir / "G5.DAT", 2);
  rec.CharacterName = "Torn Billy";
  rec.SpecialItems[5] = "a hat";
  ASSERT_TRUE(testing::TearRecordWrite(game.dir / "G5.DAT", 2, rec));
  WriteFile(game.dir / "G7.DAT", ReadFile(game.dir / "G7.DAT") + "xyz");
  game.Change(0, [](auto b) { PutInt16(b, record::kStrength, 22); });  // not for --repair
  std::string changed = before;
  testing::SetInt16(changed, record::kStrength, 22);

  EXPECT_EQ(game.Run(true), kExitAttention);
  EXPECT_EQ(game.out,
            "G5.DAT: repaired: a save was left unfinished: its journal G5.JNL is pending.\r\n"
            "G5.DAT: record 1 (user 1): Strength 22 is outside 1 to 15.\r\n"
            "G7.DAT: repaired: ends in a partial record of 3 bytes.\r\n"
            "2 character files, 4 records: 1 finding, 2 repairs.\r\n");
  EXPECT_EQ(ReadFile(game.dir / "G5.DAT"), changed) << "rolled back, the strength left";
  EXPECT_FALSE(JournalPending(game.dir / "G5.DAT"));
  EXPECT_EQ(ReadFile(game.dir / "G7.DAT"), Record(1, "Rose"));
  game.Change(0, [](auto b) { PutInt16(b, record::kStrength, 1); });
  EXPECT_EQ(game.Run(true), 0) << game.out;
}

// A file in a character file's place, or beside it, that is not what its kind must be: each is a
// finding in the words the programs refuse it with, and --repair cuts and rolls back nothing
// through it. A hard-linked journal was once "a save left unfinished", and --repair cut the
// character file to nothing; a linked text file lost its text as "a partial record".
TEST(Check, PlantedFilesAreFindingsInTheRefusalsWordsAndNothingIsRepairedThroughThem) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(Game&, const fs::path& elsewhere)> plant;
    std::string lines;
  } cases[] = {
      {"a journal hard-linked to the character file",
       [](Game& g, auto&) { fs::create_hard_link(g.dir / "G5.DAT", g.dir / "G5.JNL"); },
       "G5.DAT: it is a hard link (2 names), which a character file must not be.\r\n"
       "G5.JNL: it is a hard link (2 names), which a journal must not be.\r\n"
       "2 character files, 4 records: 2 findings.\r\n"},
      {"a save queue hard-linked to the character file",
       [](Game& g, auto&) { fs::create_hard_link(g.dir / "G5.DAT", g.dir / "G5.SVQ"); },
       "G5.DAT: it is a hard link (2 names), which a character file must not be.\r\n"
       "G5.SVQ: it is a hard link (2 names), which a save queue must not be.\r\n"
       "2 character files, 4 records: 2 findings.\r\n"},
      {"a journal linked elsewhere",
       [](Game& g, auto& elsewhere) {
         WriteFile(elsewhere / "other", "the BBS's own");
         fs::create_symlink(elsewhere / "other", g.dir / "G5.JNL");
       },
       "G5.JNL: it is a symbolic link, which a journal must not be.\r\n"
       "2 character files, 4 records: 1 finding.\r\n"},
      {"a FIFO as the character file",
       [](Game& g, auto&) {
         fs::remove(g.dir / "G5.DAT");
         ASSERT_EQ(mkfifo((g.dir / "G5.DAT").c_str(), 0600), 0);
       },
       "G5.DAT: it is a FIFO, which a character file must not be.\r\n"
       "2 character files, 1 record: 1 finding.\r\n"},
      {"a character file linked to a text file",
       [](Game& g, auto& elsewhere) {
         WriteFile(elsewhere / "notes.txt", std::string(1092, 'n'));
         fs::remove(g.dir / "G5.DAT");
         fs::create_symlink(elsewhere / "notes.txt", g.dir / "G5.DAT");
       },
       "G5.DAT: it is reached through a symbolic link, through which a character file is never "
       "cut.\r\n"
       "G5.DAT: ends in a partial record of 1092 bytes.\r\n"
       "2 character files, 1 record: 2 findings.\r\n"},
      {"a character file that is a link to its journal",
       [](Game& g, auto&) {
         fs::rename(g.dir / "G7.DAT", g.dir / "G7.JNL");
         fs::create_symlink("G7.JNL", g.dir / "G7.DAT");
       },
       "G7.JNL: it is G7.DAT itself, which a journal must not be.\r\n"
       "2 character files, 4 records: 1 finding.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Game game;
    TempDir elsewhere;
    c.plant(game, elsewhere.path());
    const auto contents = [&] {
      std::string all;
      for (const fs::path& dir : {game.dir.path(), elsewhere.path()}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
          if (entry.path().filename() == "DWX.LOG") continue;
          all += entry.path().filename().string() + "=";
          if (entry.is_regular_file()) all += ReadFile(entry.path());
          all += "\n";
        }
      }
      return all;
    };
    const std::string before = contents();
    for (const bool repair : {false, true}) {
      EXPECT_EQ(game.Run(repair), kExitAttention) << repair;
      EXPECT_EQ(game.out, c.lines) << repair;
      EXPECT_TRUE(contents() == before) << "changed, repair " << repair;
    }
    const std::string log = ReadFile(game.dir / "DWX.LOG");
    const std::string first = c.lines.substr(0, c.lines.find("\r\n"));
    EXPECT_NE(log.find("check: " + first), std::string::npos) << log;
  }
}

TEST(Check, SequenceFilesEachLineReadsAndEachSenderOnce) {
  Game game;
  WriteFile(game.dir / "SENT.SEQ", "1766700000000000\r\n");
  WriteFile(game.dir / "APPLIED.SEQ",
            "7 1766700000000001 1766700000 WildNet\r\n"
            "9 1766700000000002 1766700000 Wild Net Two\r\n");
  EXPECT_EQ(game.Run(false), 0) << game.out;
  const struct {
    const char* file;
    const char* text;
    const char* line;
  } cases[] = {
      {"APPLIED.SEQ", "7 1766700000000001 1766700000 WildNet\r\n7 12x 1766700000 WildNet\r\n",
       "APPLIED.SEQ: line 2 does not read, so no packet is applied until it is mended or "
       "removed: \"7 12x 1766700000 WildNet\"."},
      {"APPLIED.SEQ", "7 5 17667000000000000000\r\n",
       "APPLIED.SEQ: line 1 does not read, so no packet is applied until it is mended or "
       "removed: \"7 5 17667000000000000000\"."},
      {"APPLIED.SEQ",
       "7 5 1766700000 WildNet\r\n8 5 1766700000 WildNet\r\n7 6 1766700000 WildNet\r\n",
       "APPLIED.SEQ: line 3: node 7 of league \"WildNet\" again, after line 1."},
      {"SENT.SEQ", "soon\r\n",
       "SENT.SEQ: holds no sequence, so the next packet's is taken from the clock alone."},
  };
  for (const auto& c : cases) {
    Game planted;
    WriteFile(planted.dir / c.file, c.text);
    EXPECT_EQ(planted.Run(true), kExitAttention) << c.line;
    EXPECT_EQ(planted.out,
              std::string(c.line) + "\r\n2 character files, 4 records: 1 finding.\r\n");
    EXPECT_EQ(ReadFile(planted.dir / c.file), c.text) << "--repair leaves it to the sysop";
  }
}

TEST(CheckCommand, TakesOnlyRepair) {
  // A valid option followed by an unknown word is refused as a whole, with a message in place of
  // options.
  EXPECT_TRUE(std::holds_alternative<std::string>(ParseCheckOptions({"--repair", "now"})));
  // std::get throws if the parser returned a message instead, so a refusal fails the test too.
  EXPECT_TRUE(std::get<CheckOptions>(ParseCheckOptions({"--repair"})).repair);
}

}  // namespace
}  // namespace dwx
