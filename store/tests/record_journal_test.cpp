// Journals the programs did not write: something else with the journal's name is never read or
// written through, and an entry that does not fit its file changes nothing.

#include "store/record_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "common/character.h"
#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/free_slot_note.h"
#include "store/journal_codec.h"
#include "store/store.h"
#include "testing/log_lines.h"
#include "testing/manual_clock.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string Record(int16_t user, char fill) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, std::string(8, fill));
  const RecordBytes b = EncodeCharacter(rec);
  return std::string(b.begin(), b.end());
}

File::Status StatOf(const std::filesystem::path& path) {
  File file(path, File::Mode::Read);
  return file.Stat();
}

// The repairs logged while use runs.
std::vector<std::string> Logged(const std::filesystem::path& dir,
                                const std::function<void()>& use) {
  testing::ManualClock clock;
  EventLog log(clock, "dwxdoor", 1, dir);
  log.SetDirectory(dir);
  {
    RunLogBinding binding(&log);
    use();
  }
  std::vector<std::string> lines;
  for (const std::string& line : testing::UnstampedLogLines(ReadFile(dir / "DWX.LOG"))) {
    lines.push_back(line.substr(line.find(": ") + 2));
  }
  return lines;
}

TEST(PlantedJournal, NothingElseWithTheJournalsNameIsFollowedOrWritten) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& journal, const std::filesystem::path& target)>
        plant;
    int err;  // of the refused save
  } cases[] = {
      {"a link to another file",
       [](auto& journal, auto& target) {
         WriteFile(target, std::string(200, 'T'));
         std::filesystem::create_symlink(target, journal);
       },
       ELOOP},
      {"a link to nothing yet",
       [](auto& journal, auto& target) { std::filesystem::create_symlink(target, journal); },
       ELOOP},
      {"a link to a device",
       [](auto& journal, auto&) { std::filesystem::create_symlink("/dev/null", journal); }, ELOOP},
      {"a named pipe", [](auto& journal, auto&) { ASSERT_EQ(mkfifo(journal.c_str(), 0644), 0); },
       EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir game, elsewhere;
    const auto file = game / "G1.DAT";
    const auto target = elsewhere / "precious";
    const std::string records = Record(5, 'a') + Record(0, 'b') + Record(7, 'c');
    WriteFile(file, records);
    c.plant(JournalPath(file), target);
    const std::string target_before = ReadFile(target);

    // Reading goes on as ever; every kind of save is refused before it writes a byte.
    EXPECT_EQ(RecordCount(file), 3);
    EXPECT_FALSE(JournalPending(file));
    CharacterRecord rec;
    MakeDefaultCharacter(rec, 9, "NEW");
    const std::function<void()> saves[] = {
        [&] { SaveCallerRecord(file, CallerLookup{}, EncodeCharacter(rec)); },
        [&] { WriteRecord(file, 0, EncodeCharacter(rec)); },
        [&] { WriteRecord(file, 3, EncodeCharacter(rec)); },
    };
    for (const auto& save : saves) {
      try {
        save();
        ADD_FAILURE() << "saved";
      } catch (const IoError& e) {
        EXPECT_EQ(e.file, JournalPath(file).string());
        EXPECT_EQ(e.err, c.err);
      }
    }
    EXPECT_TRUE(ReadFile(file) == records) << "the character file changed";
    EXPECT_TRUE(ReadFile(target) == target_before) << "the link's target changed";
    EXPECT_EQ(std::filesystem::exists(target), !target_before.empty());
  }
}

// A journal with a valid checksum for the file, as someone who can write in the game directory
// could leave it: only an entry that a write of the file's own records leaves is rolled back.
TEST(PlantedJournal, AnEntryIsBelievedOnlyWhenItFitsItsFile) {
  constexpr int64_t kRecord = static_cast<int64_t>(kRecordSize);
  struct Case {
    const char* what;
    int32_t index;
    int64_t old_size;
    size_t old_length;
    bool rolled_back;
  } cases[] = {
      {"an old size of 0", 1, 0, kRecordSize, false},
      {"the last index there is", INT32_MAX, 3 * kRecord, kRecordSize, false},
      {"the record past the last", 3, 3 * kRecord, kRecordSize, false},
      {"an old size that cuts the last record", 0, 2 * kRecord + 100, kRecordSize, false},
      {"an old size a record beyond", 0, 4 * kRecord, kRecordSize, false},
      {"part of a whole record", 1, 3 * kRecord, 100, false},
      {"a write over record 1", 1, 3 * kRecord, kRecordSize, true},
      {"a write over record 2, with a partial record after it", 2, 3 * kRecord + 10, kRecordSize,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir game;
    const auto file = game / "G1.DAT";
    const std::string records = Record(5, 'a') + Record(6, 'b') + Record(7, 'c');
    WriteFile(file, records);
    const File::Status st = StatOf(file);
    JournalEntry e;
    e.index = c.index;
    e.old_size = c.old_size;
    e.device = st.device;
    e.inode = st.inode;
    const std::string old = Record(99, 'o');
    e.old_bytes.assign(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(c.old_length));
    const std::string fresh = Record(42, 'n');
    std::copy(fresh.begin(), fresh.end(), e.new_bytes.begin());
    const std::vector<uint8_t> entry = EncodeEntry(e);
    WriteFile(JournalPath(file),
              std::string(kNoteSize, '\0') + std::string(entry.begin(), entry.end()));

    const std::vector<std::string> lines = Logged(game.path(), [&] {
      try {
        RecoverCharacterFile(file);
      } catch (const IoError& error) {
        ADD_FAILURE() << IoErrorReport(error);
      }
    });
    EXPECT_FALSE(JournalPending(file));
    if (std::filesystem::file_size(file) != records.size()) {
      ADD_FAILURE() << "the file's size is now " << std::filesystem::file_size(file);
      continue;
    }
    if (c.rolled_back) {
      std::string expected = records;
      expected.replace(static_cast<size_t>(c.index) * kRecordSize, kRecordSize, old);
      EXPECT_TRUE(ReadFile(file) == expected) << "not rolled back";
      EXPECT_EQ(lines, std::vector<std::string>{
                           "repair: G1.DAT: a record write that did not finish was rolled back"});
    } else {
      EXPECT_TRUE(ReadFile(file) == records) << "the character file changed";
      EXPECT_EQ(lines,
                std::vector<std::string>{
                    "repair: G1.DAT: a journal entry that does not fit the file was discarded"});
    }
  }
}

// A free-slot note with a valid checksum for the file as it stands, but a bound past its
// records: it is no note, and a new record goes into the first free slot.
TEST(PlantedJournal, ANoteBoundPastTheRecordsIsNotBelieved) {
  for (const int32_t bound : {4, INT32_MAX}) {
    SCOPED_TRACE(bound);
    TempDir game;
    const auto file = game / "G1.DAT";
    WriteFile(file, Record(8, 'a') + Record(0, 'b') + Record(9, 'c'));
    const std::vector<uint8_t> note = EncodeNote(bound, StatOf(file));
    WriteFile(JournalPath(file), std::string(note.begin(), note.end()));
    CharacterRecord rec;
    MakeDefaultCharacter(rec, 5, "NEW");
    EXPECT_EQ(SaveCallerRecord(file, CallerLookup{}, EncodeCharacter(rec)), 1);
    EXPECT_EQ(RecordCount(file), 3);
  }
}

}  // namespace
}  // namespace dwx
