#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "common/wwiv.h"
#include "creator/tests/chargen_fixture.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "testing/child_process.h"
#include "testing/record_layout.h"

namespace dwx::chargen_test {
namespace {

using testing::ReadFile;
using testing::WriteFile;

CharacterRecord Free() { return CharacterRecord{}; }  // all zero: a free slot

// A caller without a record takes the lowest free slot, and the file grows by one record only when
// no slot is free.
TEST(SaveCharacter, NewCallerPlacement) {
  struct Case {
    const char* what;
    std::vector<int16_t> users;  // the file before; 0 a free slot
    size_t expect_position;
  };
  const Case cases[] = {
      {"empty file", {}, 0},
      {"second of three free", {2, 0, 3}, 1},
      {"first of three free", {0, 2, 0}, 0},
      {"none free", {2, 3, 4}, 3},
  };
  for (const auto& c : cases) {
    ChargenGame g(5, "JOHN DOE");
    std::vector<CharacterRecord> before;
    for (int16_t u : c.users) before.push_back(u ? StoredCharacter(u) : Free());
    g.WriteCharacters(before);
    std::string out;
    ASSERT_EQ(g.Run("s", &out), kExitNormal) << c.what;
    EXPECT_TRUE(out.ends_with(std::string("^C7S\r\n^C2Saving Record.....\r\n^C0\r\n"_w))) << c.what;
    // The file keeps its length unless the new record goes past the end: three records with slot 1
    // free stay three, while three taken slots give max(3, 4) = 4.
    const size_t count = std::max(c.users.size(), c.expect_position + 1);
    ASSERT_EQ(g.RecordCountInFile(), count) << c.what;
    // before[i] is evaluated only for the other positions, so the appended record, which has no
    // counterpart in before, is never looked up there.
    for (size_t i = 0; i < count; ++i) {
      // The saved default character has its damage points computed.
      const std::string expected =
          i == c.expect_position ? Bytes(StoredCharacter(5, "JOHN DOE")) : Bytes(before[i]);
      EXPECT_EQ(g.RecordAt(i), expected) << c.what << " record " << i;
    }
  }
}

// The caller's own record at index 5 must win over the free slot at index 1, although the free
// slot comes first in the file.
TEST(SaveCharacter, ExistingRecordIsWrittenInPlace) {
  ChargenGame g(5);
  std::vector<CharacterRecord> records;
  for (int16_t u : std::vector<int16_t>{1, 0, 2, 3, 4, 5, 6, 5}) {
    records.push_back(u ? StoredCharacter(u) : Free());
  }
  records[5].CharacterName = "first";
  records[7].CharacterName = "second";  // the same caller again: never seen
  g.WriteCharacters(records);
  // The keys change the age to 44 and then save, so exactly one field of one record may differ
  // afterwards.
  ASSERT_EQ(g.Run("a44\rs"), kExitNormal);
  ASSERT_EQ(g.RecordCountInFile(), records.size());
  CharacterRecord expected = records[5];
  expected.Age = 44;
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(g.RecordAt(i), Bytes(i == 5 ? expected : records[i])) << "record " << i;
  }
}

TEST(SaveCharacter, RecordReadAndWrittenBackKeepsEveryByte) {
  ChargenGame g(5);
  CharacterRecord rec = StoredCharacter(5);
  rec.CharacterName = "Doc";
  rec.Race = "Half-Sioux";
  rec.Inventory[3] = 42;
  rec.SpecialItems[2] = "lucky coin";
  RecordBytes bytes = EncodeCharacter(rec);
  // Bytes past the strings' lengths, as an older program may have left them.
  namespace record = testing::record;
  for (size_t at : {record::kUserName.at + 1 + 8 + 3, record::kCharacterName.at + 1 + 3 + 10,
                    record::kRace.at + 1 + 10 + 200, record::Languages(2).at + 1 + 50,
                    record::SpecialItems(1).at + 30}) {
    bytes[at] = static_cast<uint8_t>(0xA0 + at % 50);
  }
  const std::string stored(bytes.begin(), bytes.end());
  WriteFile(g.CharacterFile(), stored + stored);  // found at 0; the twin at 1 stays as it is

  ASSERT_EQ(g.Run("s"), kExitNormal);
  EXPECT_EQ(g.CharacterBytes(), stored + stored);

  // A change touches its own field only.
  ASSERT_EQ(g.Run("a-7\rs"), kExitNormal);
  std::string changed = stored;
  testing::SetInt16(changed, testing::record::kAge, -7);
  EXPECT_EQ(g.CharacterBytes(), changed + stored);
}

TEST(SaveCharacter, HandOffGrantsTheLetter) {
  ChargenGame g(17, "JOHN DOE");
  g.cfg.NetworkNode = "123";
  g.cfg.UseAr = 0;
  g.WriteConfig();
  WriteFile(g.dir / "ARGRANT.EXE", "");
  // Old content that must be replaced, not appended to: the program has to find exactly the six
  // bytes compared below.
  WriteFile(g.dir / "NUMBER.DAT", "stale");
  std::string number_dat, record_at_start;
  // The handler is called in place of the started program, so it sees the directory as that
  // program would. The files are copied out here because NUMBER.DAT no longer exists once Run
  // returns.
  g.handler = [&](const std::filesystem::path& cwd, std::string_view program,
                  std::string_view command_line) {
    EXPECT_EQ(cwd, g.dir.path());
    EXPECT_TRUE(std::filesystem::equivalent(ResolveDosPath(cwd, program), g.dir / "ARGRANT.EXE"))
        << program;  // the program started is the file tested for
    EXPECT_EQ(command_line, "DATA\\USER.LST");
    number_dat = ReadFile(g.dir / "NUMBER.DAT");
    record_at_start = g.CharacterBytes();
  };
  ASSERT_EQ(g.Run("s"), kExitNormal);
  ASSERT_EQ(g.starts.size(), 1u);
  // Three little-endian 16-bit numbers: the first is the caller's number 17 (0x11), the last is
  // network node 123 (0x7b). The explicit length 6 is needed because the string would otherwise
  // end at the first zero byte.
  EXPECT_EQ(number_dat, std::string("\x11\x00\x02\x00\x7b\x00", 6));
  EXPECT_EQ(record_at_start, Bytes(StoredCharacter(17, "JOHN DOE")));  // saved before the hand-off
  EXPECT_FALSE(std::filesystem::exists(g.dir / "NUMBER.DAT"));

  // An existing caller who changed only the age is granted again, with the same values.
  number_dat.clear();
  // number_dat was emptied first, so finding the six bytes in it again proves that the handler ran
  // during this second run too.
  ASSERT_EQ(g.Run("a30\rs"), kExitNormal);
  EXPECT_EQ(g.starts.size(), 1u);
  EXPECT_EQ(number_dat, std::string("\x11\x00\x02\x00\x7b\x00", 6));
  EXPECT_EQ(g.Record(0).Age, 30);
}

// Only UseAr 0 opens the hand-off; other values, negative ones included, keep it shut even with
// the program in place. Without the program nothing is started and no NUMBER.DAT is left behind.
TEST(SaveCharacter, HandOffGateAndAbsentProgram) {
  struct Case {
    const char* what;
    int16_t use_ar;
    bool program_present;
  };
  const Case cases[] = {
      {"UseAr 1", 1, true}, {"UseAr 2", 2, true}, {"UseAr -1", -1, true}, {"no program", 0, false}};
  for (const auto& c : cases) {
    ChargenGame g(5);
    g.cfg.UseAr = c.use_ar;
    g.WriteConfig();
    if (c.program_present) WriteFile(g.dir / "ARGRANT.EXE", "");
    ASSERT_EQ(g.Run("s"), kExitNormal) << c.what;
    EXPECT_TRUE(g.starts.empty()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(g.dir / "NUMBER.DAT")) << c.what;
    EXPECT_EQ(g.RecordCountInFile(), 1u) << c.what;  // saved all the same
  }
}

TEST(SaveCharacter, NumberDatRemovedByTheProgramIsNoFailure) {
  ChargenGame g(5);
  g.cfg.UseAr = 0;
  g.WriteConfig();
  WriteFile(g.dir / "argrant.exe", "");  // found whatever its case
  // The started program deletes the file itself, so the creator's own clean-up finds nothing to
  // delete and must still end normally with its closing line.
  g.handler = [&](const std::filesystem::path&, std::string_view, std::string_view) {
    std::filesystem::remove(g.dir / "NUMBER.DAT");
  };
  std::string out;
  ASSERT_EQ(g.Run("s", &out), kExitNormal);
  EXPECT_EQ(g.starts.size(), 1u);
  EXPECT_TRUE(out.ends_with(std::string("^C0"_w) + "\r\n"));
  EXPECT_EQ(g.RecordCountInFile(), 1u);
}

// Whichever file operation fails, the program ends with the error report, the character file
// holds either the old records or the whole new one, and the hand-off runs only after a save.
TEST(SaveCharacter, AFailedFileOperationEndsTheProgramCleanly) {
  const std::vector<CharacterRecord> before = {StoredCharacter(2), Free(), StoredCharacter(3)};
  // A run without faults counts the file operations of one save, which gives the loop below its
  // upper bound. The set-up does file work as well, hence the difference between two counts.
  long operations = 0;
  {
    ChargenGame g(5);
    g.cfg.UseAr = 0;
    g.WriteConfig();
    WriteFile(g.dir / "ARGRANT.EXE", "");
    g.WriteCharacters(before);
    const long start = file_faults::OperationCount();
    ASSERT_EQ(g.Run("s"), kExitNormal);
    operations = file_faults::OperationCount() - start;
  }
  ASSERT_GT(operations, 3);
  for (long k = 1; k <= operations; ++k) {
    ChargenGame g(5);
    g.cfg.UseAr = 0;
    g.WriteConfig();
    WriteFile(g.dir / "ARGRANT.EXE", "");
    g.WriteCharacters(before);
    const std::string old_bytes = g.CharacterBytes();
    bool saved_at_start = false;
    g.handler = [&](const std::filesystem::path&, std::string_view, std::string_view) {
      saved_at_start = g.RecordAt(1) == Bytes(StoredCharacter(5, "JOHN DOE"));
    };
    // Armed only after the set-up, so that k counts operations of the run itself, and disarmed
    // with 0 before the test reads the file again.
    file_faults::FailOperation(k);
    std::string out;
    const int code = g.Run("s", &out);
    file_faults::FailOperation(0);
    EXPECT_EQ(code, kExitIoError) << "operation " << k;
    std::string saved = old_bytes;
    // The new record belongs in the free slot at index 1, so it replaces the second block of
    // kRecordSize bytes and the length stays the same. Anything between old_bytes and this, such
    // as half a record, fails the test.
    saved.replace(kRecordSize, kRecordSize, Bytes(StoredCharacter(5, "JOHN DOE")));
    const std::string now = g.CharacterBytes();
    EXPECT_TRUE(now == old_bytes || now == saved) << "operation " << k;
    if (!g.starts.empty()) {
      EXPECT_TRUE(saved_at_start) << "operation " << k;
    }
    // The closing colour reset and line end belong to a normal finish, so they must be missing
    // from every failed run.
    EXPECT_EQ(out.find(std::string("^C0"_w) + "\r\n"), std::string::npos) << "operation " << k;
  }
}

// Several nodes saving new characters into one file at the same moment: no slot is taken twice
// and no record is lost.
TEST(SaveCharacter, ConcurrentSavesOfNewCharacters) {
  constexpr int kSavers = 12;
  // How the processes interleave is up to the scheduler, so the race is run three times.
  for (int round = 0; round < 3; ++round) {
    testing::TempDir game;
    std::vector<CharacterRecord> before = {StoredCharacter(1), Free(), StoredCharacter(2), Free(),
                                           Free()};
    std::string bytes;
    for (const auto& r : before) bytes += Bytes(r);
    WriteFile(game / "G1.DAT", bytes);
    // Each saver runs in its own node directory whose DWX.CFG points at the shared game directory.
    for (int i = 0; i < kSavers; ++i) {
      const auto node = game / ("node" + std::to_string(i));
      std::filesystem::create_directory(node);
      ConfigRecord cfg;
      cfg.ChainPath = ".";
      cfg.GamePath = "..";
      cfg.NetworkNode = "1";
      cfg.UseAr = 1;
      const auto cfg_bytes = EncodeConfig(cfg);
      WriteFile(node / "DWX.CFG", std::string(cfg_bytes.begin(), cfg_bytes.end()));
      // Numbers from 100 up cannot collide with the stored callers 1 and 2, and the matching name
      // shows later whether number and name of a record came from the same saver.
      WriteFile(node / "CHAIN.TXT",
                std::to_string(100 + i) + "\nSAVER " + std::to_string(i) + "\n");
    }
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<testing::ChildProcess> children;
    for (int i = 0; i < kSavers; ++i) {
      testing::ChildProcess saver([&, i] {
        // A read on a pipe reports its end only when every write end is closed, the child's
        // inherited copy included. Without this close the child would wait for itself forever.
        close(gate[1]);
        char c;
        while (read(gate[0], &c, 1) > 0) {
        }
        testing::Session s(game / ("node" + std::to_string(i)), "s");
        return RunGuarded(s.ctx, RunChargen);
      });
      ASSERT_TRUE(saver.started());
      children.push_back(std::move(saver));
    }
    close(gate[0]);
    close(gate[1]);  // all start at once
    for (testing::ChildProcess& child : children) {
      ASSERT_GE(child.Wait(), 0);
      const int status = child.status();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string after = ReadFile(game / "G1.DAT");
    ASSERT_EQ(after.size() % kRecordSize, 0u);
    const size_t count = after.size() / kRecordSize;
    // Twelve savers fill the free slots 1, 3 and 4 and append nine records to the five: 14 in all.
    EXPECT_EQ(count, 2u + kSavers);  // three free slots filled, the rest appended
    std::map<int, int> seen;
    for (size_t i = 0; i < count; ++i) {
      RecordBytes rb{};
      std::copy_n(after.begin() + static_cast<std::ptrdiff_t>(i * kRecordSize), kRecordSize,
                  rb.begin());
      const CharacterRecord rec = DecodeCharacter(rb);
      ++seen[rec.UserNumber];
      if (rec.UserNumber >= 100) {
        EXPECT_EQ(rec.UserName, "SAVER " + std::to_string(rec.UserNumber - 100));
      }
    }
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 1);
    // A slot taken twice would lose the earlier saver, whose count would then be 0.
    for (int i = 0; i < kSavers; ++i) EXPECT_EQ(seen[100 + i], 1) << "saver " << i;
    EXPECT_EQ(after.substr(0, kRecordSize), Bytes(before[0]));
    EXPECT_EQ(after.substr(2 * kRecordSize, kRecordSize), Bytes(before[2]));
  }
}

}  // namespace
}  // namespace dwx::chargen_test
