// Journals the programs did not write: something else with the journal's name is never read or
// written through, and an entry that does not fit its file changes nothing.

#include "store/record_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/character.h"
#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/free_slot_note.h"
#include "store/journal_codec.h"
#include "store/store.h"
#include "testing/child_process.h"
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

// Whatever stands in the journal's place that is not a journal of the file holds no write of
// ours: reading goes on as ever, and every save is refused with the line that says what it is,
// before a byte is read through it or written anywhere. A hard link to the character file was
// once taken for a damaged journal and cut, and the character file with it.
TEST(PlantedJournal, NothingElseWithTheJournalsNameIsFollowedOrWritten) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path& journal, const fs::path& file, const fs::path& target)>
        plant;
    std::string why;    // the journal's refusal
    bool file_refused;  // a save is refused for the character file's second name first
  } cases[] = {
      {"a link to another file",
       [](auto& journal, auto&, auto& target) {
         WriteFile(target, std::string(200, 'T'));
         fs::create_symlink(target, journal);
       },
       "it is a symbolic link, which a journal must not be", false},
      {"a link to nothing yet",
       [](auto& journal, auto&, auto& target) { fs::create_symlink(target, journal); },
       "it is a symbolic link, which a journal must not be", false},
      {"a link to a device",
       [](auto& journal, auto&, auto&) { fs::create_symlink("/dev/null", journal); },
       "it is a symbolic link, which a journal must not be", false},
      {"a named pipe",
       [](auto& journal, auto&, auto&) { ASSERT_EQ(mkfifo(journal.c_str(), 0644), 0); },
       "it is a FIFO, which a journal must not be", false},
      {"a hard link to the character file",
       [](auto& journal, auto& file, auto&) { fs::create_hard_link(file, journal); },
       "it is a hard link (2 names), which a journal must not be", true},
      {"a hard link to a file of the BBS",
       [](auto& journal, auto&, auto& target) {
         WriteFile(target, std::string(300, 'U'));
         fs::create_hard_link(target, journal);
       },
       "it is a hard link (2 names), which a journal must not be", false},
      {"the character file itself, which is a link to it",
       [](auto& journal, auto& file, auto&) {
         fs::rename(file, journal);
         fs::create_symlink(journal.filename(), file);
       },
       "it is G1.DAT itself, which a journal must not be", false},
      {"larger than a journal is",
       [](auto& journal, auto&, auto&) { WriteFile(journal, std::string(5000, 'J')); },
       "it is 5000 bytes, more than a journal may hold (4096)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir game, elsewhere;
    const auto file = game / "G1.DAT";
    const auto journal = JournalPath(file);
    const auto target = elsewhere / "precious";
    // Two records: the file is no larger than a journal may be.
    const std::string records = Record(5, 'a') + Record(0, 'b');
    WriteFile(file, records);
    c.plant(journal, file, target);
    const std::string target_before = ReadFile(target);
    const std::string journal_before = fs::is_regular_file(journal) ? ReadFile(journal) : "";

    const auto expect_refused = [&](const char* use, const std::function<void()>& run,
                                    const fs::path& refused, const std::string& why) {
      try {
        run();
        ADD_FAILURE() << use << ": not refused";
      } catch (const IoError& e) {
        EXPECT_EQ(IoErrorReport(e), "I/O error: cannot open " + refused.string() + ": " + why)
            << use;
      }
    };
    CharacterRecord rec;
    MakeDefaultCharacter(rec, 9, "NEW");
    EXPECT_EQ(RecordCount(file), 2);
    EXPECT_FALSE(JournalPending(file));
    const std::pair<const char*, std::function<void()>> saves[] = {
        {"a new record", [&] { SaveCallerRecord(file, CallerLookup{}, EncodeCharacter(rec)); }},
        {"a write in place", [&] { WriteRecord(file, 0, EncodeCharacter(rec)); }},
        {"an append", [&] { WriteRecord(file, 2, EncodeCharacter(rec)); }},
        {"a partial record dropped", [&] { DropPartialRecord(file); }},
    };
    for (const auto& [use, save] : saves) {
      if (c.file_refused) {
        expect_refused(use, save, file,
                       "it is a hard link (2 names), which a character file must not be");
      } else {
        expect_refused(use, save, journal, c.why);
      }
    }
    EXPECT_TRUE(ReadFile(file) == records) << "the character file changed";
    EXPECT_TRUE(ReadFile(target) == target_before) << "the link's target changed";
    EXPECT_EQ(fs::exists(target), !target_before.empty());
    if (!journal_before.empty()) {
      EXPECT_TRUE(ReadFile(journal) == journal_before) << "the journal changed";
    }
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

// A power cut at any point of a write in place: while the journal holds the entry, it holds no
// free-slot note. The record is synced without the file's times, so the file may come back with
// its new record and the times a note made before the write was made for; that note then would
// still be believed, though the write freed a slot below its bound.
TEST(JournalWrite, APowerCutLeavesNoNoteBesideAnUnfinishedWrite) {
  long crash_points = 0;
  for (long k = 1;; ++k) {
    TempDir game;
    const auto file = game / "G1.DAT";
    WriteFile(file, Record(8, 'a') + Record(9, 'b') + Record(10, 'c'));
    const std::vector<uint8_t> note = EncodeNote(3, StatOf(file));  // no slot free below 3
    WriteFile(JournalPath(file), std::string(note.begin(), note.end()));
    const std::string freed = Record(0, 'z');
    testing::ChildProcess write([&] {
      file_faults::CrashAfter(k, file_faults::Crash::kPowerLoss);
      WriteRecord(file, 0,
                  std::span<const uint8_t, kRecordSize>(
                      reinterpret_cast<const uint8_t*>(freed.data()), kRecordSize));
      return 0;
    });
    const int code = write.Wait();
    if (code == 0) break;  // the write ended before its k-th write or sync
    ASSERT_EQ(code, file_faults::kCrashExit) << k;
    ++crash_points;
    const std::string journal = ReadFile(JournalPath(file));
    if (journal.size() > kNoteSize) {
      EXPECT_NE(journal.substr(0, 4), "DWXF") << "crash point " << k;
    }
  }
  EXPECT_GE(crash_points, 3);
}

}  // namespace
}  // namespace dwx
