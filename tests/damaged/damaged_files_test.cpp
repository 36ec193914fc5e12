// Damaged game files through the real programs: each one either ends with the I/O error report
// (exit code 2, no file touched) or shows what it can within the fields' capacities.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/character.h"
#include "common/config.h"
#include "common/wwiv.h"
#include "creator/creator.h"
#include "door/door.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "platform/context.h"
#include "platform/exit.h"
#include "testing/game_config.h"
#include "testing/game_dir.h"
#include "testing/record_layout.h"
#include "testing/screens.h"
#include "testing/session.h"
#include "transfer/pack/pack.h"
#include "transfer/unpack/unpack.h"

namespace dwx {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
namespace record = testing::record;
using testing::ReadFile;
using testing::WriteFile;

constexpr int16_t kCaller = 5;

// A program and keys that walk it through its displays of the caller's record and end it.
struct Program {
  const char* name;
  std::function<int(Context&)> run;
  std::string walk;
  std::string last_words;  // written at its normal end
};

enum ProgramIndex : size_t { kDoor, kChargen, kEditor, kBarter };

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      {"dwxdoor", RunDoor, "3   5", std::string("^C7Please Wait.....loading "_w)},
      {"chargen", RunChargen, "MBQ\rMQ", std::string("^C0\r\n"_w)},
      {"dwxedit", RunDwxedit, "SECRET\rPPTDQ\rLQ",
       std::string("^C5Please Wait....Returning to "_w)},
      {"barter", RunBarter, "SQ\rG L", testing::kComeBackSoon},
  };
  return programs;
}

ConfigRecord GoodConfig() {
  ConfigRecord cfg = testing::GameConfig("Dusty Gulch", "7");
  cfg.GmPassword = "SECRET";
  return cfg;
}

std::string Bytes(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string RecordOf(int16_t user) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, "USER " + std::to_string(user));
  rec.CharacterName = "Doc";
  return Bytes(EncodeCharacter(rec));
}

struct StringAt {
  size_t offset, cap;
  char filler;
};

// The string fields of the record, each with a letter of its own to fill it. Every length byte is
// 255: a field read past its capacity would show the 255 of the next field's length byte.
const std::vector<StringAt> kRecordStrings = [] {
  std::vector<StringAt> fields;
  const char* fillers = "ucrhwlmvxyzq";
  for (const testing::TextField& t : record::kTexts) fields.push_back({t.at, t.cap, *fillers++});
  return fields;
}();

// The caller's record with every length byte past its capacity and every number outside its table.
std::string DamagedRecord() {
  std::string bytes(kRecordSize, '\0');
  for (const auto& s : kRecordStrings) {
    bytes[s.offset] = '\xFF';
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(s.offset + 1), s.cap, s.filler);
  }
  testing::SetInt16(bytes, record::kUserNumber, kCaller);
  const std::pair<size_t, int16_t> numbers[] = {
      {record::kDamagePoints, -1},    {record::kWounds, 32767},
      {record::kStrength, -32768},    {record::kAgility, 0},
      {record::kIntelligence, 16},    {record::kConcentration, 32767},
      {record::kCharisma, -32768},    {record::kAge, -1},
      {record::kSkillPoints, -32768}, {record::kGenerationPoints, 32767},
      {record::kCash, -32768},
  };
  for (const auto& [at, value] : numbers) testing::SetInt16(bytes, at, value);
  const int16_t status[] = {3, -1, 32767, -32768, 1, 2, 100};
  for (int i = 0; i < kSkillCount; ++i) {
    testing::SetInt16(bytes, record::SkillStatus(i + 1), status[i % std::size(status)]);
    testing::SetInt16(bytes, record::SkillBonus(i + 1), i % 2 ? 32767 : -32768);
    testing::SetInt16(bytes, record::PenaltyBonus(i + 1), i % 2 ? -32768 : 32767);
  }
  const int16_t items[] = {-1, 88, 32767, -32768, 0, 87, 1, 34, 33, 200};
  for (int i = 0; i < kInventorySlots; ++i)
    testing::SetInt16(bytes, record::Inventory(i + 1), items[i % std::size(items)]);
  return bytes;
}

// A game directory with a configuration, CHAIN.TXT for the caller and a character file.
struct DamagedGame : testing::GameDir {
  DamagedGame() : GameDir(GoodConfig()) {
    WriteChain("5\r\nJOHN DOE\r\n");
    WriteCharacterBytes(DamagedRecord() + RecordOf(9));
  }
};

struct Outcome {
  int code;
  std::string out;
};

Outcome RunIn(const fs::path& dir, const Program& program, std::string input,
              const std::function<void(testing::Session&)>& prepare = {}) {
  testing::Session s(dir, std::move(input));
  if (prepare) prepare(s);
  const int code = RunGuarded(s.ctx, program.run);
  return {code, s.Output()};
}

std::string S(std::string_view text) { return std::string(text); }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The one line the run time's error report ends the output with.
std::string LastLine(const std::string& out) {
  const size_t start = out.rfind("\r\n", out.size() >= 3 ? out.size() - 3 : 0);
  return start == std::string::npos ? out : out.substr(start + 2);
}

void ExpectReadError(const Outcome& run, std::string_view file) {
  EXPECT_EQ(run.code, kExitIoError);
  const std::string last = LastLine(run.out);
  // The report ends the output; the editor's password prompt leaves its indent before it.
  EXPECT_EQ(last.find_first_not_of(' '), last.find("I/O error: cannot read ")) << last;
  EXPECT_NE(last.find(file), std::string::npos) << last;
  EXPECT_TRUE(EndsWith(last, ": unexpected end of file\r\n")) << last;
}

TEST(DamagedFiles, ShortConfigIsAReadErrorInEveryProgram) {
  const std::string full = Bytes(EncodeConfig(GoodConfig()));
  std::vector<Program> readers = Programs();
  readers.push_back({"dwxpack", [](Context& ctx) { return RunDwxpack(ctx, {"."}); }, "", ""});
  readers.push_back({"dwxunpk", [](Context& ctx) { return RunDwxunpk(ctx, {"."}); }, "", ""});
  for (const size_t size : {size_t{0}, size_t{1}, size_t{110}, kConfigSize - 1}) {
    for (const Program& program : readers) {
      SCOPED_TRACE(std::string(program.name) + ", DWX.CFG of " + std::to_string(size) + " bytes");
      DamagedGame game;
      game.WriteConfigBytes(full.substr(0, size));
      const std::string characters = game.CharacterBytes();
      ExpectReadError(RunIn(game.dir.path(), program, program.walk), "DWX.CFG");
      EXPECT_EQ(game.CharacterBytes(), characters);
      EXPECT_EQ(ReadFile(game.dir / "DWX.CFG"), full.substr(0, size));
    }
  }
}

TEST(DamagedFiles, ChainWithoutANumberIsAReadError) {
  const char* chains[] = {"",
                          "\r\n5\r\n",
                          "JOHN DOE\r\n5\r\n",
                          "-\r\nJOHN DOE\r\n",
                          "x5\r\n",
                          "99999\r\nJOHN DOE\r\n",
                          "\x01\xFF\x80\r\n"};
  for (const char* chain : chains) {
    for (const Program& program : Programs()) {
      if (std::string_view(program.name) == "dwxedit") continue;  // the editor reads no CHAIN.TXT
      SCOPED_TRACE(std::string(program.name) + ", CHAIN.TXT \"" + chain + "\"");
      DamagedGame game;
      fs::remove(game.dir / "G7.DAT");
      game.WriteChain(chain);
      ExpectReadError(RunIn(game.dir.path(), program, program.walk), "CHAIN.TXT");
      EXPECT_FALSE(fs::exists(game.dir / "G7.DAT"));
    }
  }
}

// A partial record at the end (an older version's full disk, a crash) is no record: every
// program reads the whole records before it and ends normally; the editor cuts the partial
// record off and tells the sysop once.
TEST(DamagedFiles, CharacterFileWithAPartialRecordIsReadAsItsWholeRecords) {
  const std::string two = RecordOf(kCaller) + RecordOf(9);
  const std::string dropped = "A partial record at the end of G7.DAT was found and dropped.";
  for (const size_t size : {size_t{1}, kRecordSize - 1, kRecordSize + 1, 2 * kRecordSize - 5}) {
    const std::string whole = two.substr(0, size - size % kRecordSize);
    for (const Program& program : Programs()) {
      SCOPED_TRACE(std::string(program.name) + ", G7.DAT of " + std::to_string(size) + " bytes");
      DamagedGame game;
      game.WriteCharacterBytes(two.substr(0, size));
      const Outcome run = RunIn(game.dir.path(), program, program.walk + program.walk);
      EXPECT_EQ(run.code, kExitNormal) << run.out;
      const size_t told = run.out.find(dropped);
      if (std::string_view(program.name) == "dwxedit") {
        EXPECT_NE(told, std::string::npos);
        EXPECT_EQ(run.out.find(dropped, told + 1), std::string::npos) << "told twice";
        EXPECT_EQ(game.CharacterBytes().size(), whole.size());
      } else {
        EXPECT_EQ(told, std::string::npos);
        EXPECT_EQ(game.CharacterBytes(), two.substr(0, size));
      }
    }
  }
}

// No text field is shown past its capacity: the 255 of the next length byte never shows, and
// each 30-character field shows whole.
void ExpectFieldsWithinCapacity(const std::string& out) {
  EXPECT_EQ(out.find('\xFF'), std::string::npos);
  for (const auto& s : kRecordStrings) {
    if (s.cap != 30) continue;
    EXPECT_EQ(out.find(std::string(31, s.filler)), std::string::npos) << s.offset;
  }
}

TEST(DamagedFiles, DamagedRecordIsShownSafelyByEveryProgram) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    DamagedGame game;
    const std::string characters = game.CharacterBytes();
    const Outcome run = RunIn(game.dir.path(), program, program.walk);
    EXPECT_EQ(run.code, kExitNormal);
    EXPECT_NE(run.out.find(program.last_words), std::string::npos);
    ExpectFieldsWithinCapacity(run.out);
    EXPECT_EQ(game.CharacterBytes(), characters);  // nothing was saved
  }
  // Where the sheets show the names, they show all 30 characters.
  DamagedGame game;
  const Outcome door = RunIn(game.dir.path(), Programs()[kDoor], Programs()[kDoor].walk);
  EXPECT_NE(door.out.find(S("^C3User Name:^C2 "_w) + std::string(30, 'u') + "\r\n"),
            std::string::npos);
  EXPECT_NE(door.out.find(S("^C3Character Name:^C2 "_w) + std::string(30, 'c') + "\r\n"),
            std::string::npos);
  EXPECT_NE(door.out.find(S("^C2"_w) + std::string(30, 'v') + "   "), std::string::npos);
}

TEST(DamagedFiles, CreatorSavesADamagedRecordWithinItsCapacities) {
  DamagedGame game;
  const std::string other = game.CharacterBytes().substr(kRecordSize);
  const Outcome run = RunIn(game.dir.path(), Programs()[kChargen], "S");
  ASSERT_EQ(run.code, kExitNormal);
  const std::string file = game.CharacterBytes();
  ASSERT_EQ(file.size(), 2 * kRecordSize);
  EXPECT_EQ(file.substr(kRecordSize), other);
  for (const auto& s : kRecordStrings) {
    SCOPED_TRACE(s.offset);
    EXPECT_EQ(static_cast<uint8_t>(file[s.offset]), s.cap);
    EXPECT_EQ(file.substr(s.offset + 1, s.cap), std::string(s.cap, s.filler));
  }
}

// Statistics and skills of a damaged record changed and saved: the arithmetic on values at the
// ends of the 16-bit range neither overflows nor ends the program, and only that record is written.
TEST(DamagedFiles, EditingADamagedRecordEndsNormallyAndWritesOnlyIt) {
  struct Case {
    size_t program;
    std::string keys;
    std::function<void(const CharacterRecord&)> check;
  };
  const Case cases[] = {
      // Strength from -32768, Charisma; sell skill 12 (level 32767), raise skill 1 (unknown
      // status).
      {kChargen, "CS5\rH15\rQB12\rY1\r20\r2\r32767\r Q\rS",
       [](const CharacterRecord& rec) {
         EXPECT_EQ(rec.Strength, 1);
         EXPECT_EQ(rec.SkillStatus[12], 0);
         EXPECT_EQ(rec.SkillPoints, 32767);  // the refund is held at the top, not wrapped
         EXPECT_EQ(rec.SkillBonus[1], 20);
       }},
      // The same in the editor, a level past the 16-bit range, deleting a skill, then save.
      {kEditor, "SECRET\rCS7\rAx\rQB12\r40000\r 3\r0\r Q\rKz\r-32768\rM32767\rSQ",
       [](const CharacterRecord& rec) {
         EXPECT_EQ(rec.Strength, 7);
         EXPECT_EQ(rec.Agility, 1);
         EXPECT_EQ(rec.SkillBonus[12], 32767);  // 40000 refused
         EXPECT_EQ(rec.SkillPoints, -32768);
         EXPECT_EQ(rec.Cash, 32767);
       }},
  };
  for (const Case& c : cases) {
    const Program& program = Programs()[c.program];
    SCOPED_TRACE(program.name);
    DamagedGame game;
    const std::string other = game.CharacterBytes().substr(kRecordSize);
    const Outcome run = RunIn(game.dir.path(), program, c.keys);
    EXPECT_EQ(run.code, kExitNormal);
    EXPECT_NE(run.out.find(program.last_words), std::string::npos);
    const std::string file = game.CharacterBytes();
    ASSERT_EQ(file.size(), 2 * kRecordSize);
    EXPECT_EQ(file.substr(kRecordSize), other);
    RecordBytes saved{};
    std::copy_n(file.begin(), kRecordSize, saved.begin());
    c.check(DecodeCharacter(saved));
  }
}

TEST(DamagedFiles, ConfigLengthBytesPastCapacityShowOnlyTheFields) {
  std::string cfg = Bytes(EncodeConfig(GoodConfig()));
  cfg[0] = '\xFF';  // BbsName, 30
  std::fill_n(cfg.begin() + 1, 30, 'b');
  cfg[93] = '\xFF';  // NetworkName, 10
  std::fill_n(cfg.begin() + 94, 10, 'n');
  DamagedGame game;
  game.WriteConfigBytes(cfg);
  game.WriteCharacterBytes(RecordOf(kCaller));
  const Outcome run = RunIn(game.dir.path(), Programs()[kDoor], Programs()[kDoor].walk);
  EXPECT_EQ(run.code, kExitNormal);
  const std::string bbs(30, 'b');
  EXPECT_NE(run.out.find(S("^C25: ^C3Quit Back to "_w) + bbs + "\r\n"), std::string::npos);
  EXPECT_NE(run.out.find(S("^C4"_w) + bbs + ", " + std::string(10, 'n') + " @7" + S("^C3\r\n"_w)),
            std::string::npos);
  EXPECT_EQ(run.out.find('\xFF'), std::string::npos);
}

TEST(DamagedFiles, BinaryHelpTextIsListedLineByLineWithinTheLineLength) {
  std::string garbage;
  for (int c = 0; c < 256; ++c) {
    if (c != '\r' && c != '\n' && c != 0x1A) garbage.push_back(static_cast<char>(c));
  }
  const std::string text = std::string(300, 'L') + "TAIL\r\n" + garbage + "\n\0\0\0\r\n"s +
                           std::string(5000, '\x80') + "\r\n\r\r\n";
  DamagedGame game;
  game.WriteCharacterBytes(RecordOf(kCaller));
  WriteFile(game.dir / "dwx1.txt", text);
  // A silence while the text is listed: the keys after it are not yet waiting.
  const Outcome run = RunIn(game.dir.path(), Programs()[kDoor], "41\r", [](testing::Session& s) {
    s.in.AppendSilence(1000);
    s.in.Append(" 13\r5");
  });
  EXPECT_EQ(run.code, kExitNormal);
  const std::string c5 = std::string("^C5"_w);
  const std::string listing = c5 + std::string(255, 'L') + "\r\n" + c5 + garbage + "\r\n" + c5 +
                              "\0\0\0\r\n"s + c5 + std::string(255, '\x80') + "\r\n" + c5 + "\r\n" +
                              c5 + "\r\n" + std::string("^C3[PAUSE]"_w);
  EXPECT_NE(run.out.find(listing), std::string::npos);
  EXPECT_EQ(run.out.find("TAIL"), std::string::npos);
}

}  // namespace
}  // namespace dwx
