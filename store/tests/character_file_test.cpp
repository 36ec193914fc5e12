#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "common/caller_record.h"
#include "common/character.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/record_journal.h"
#include "store/store.h"
#include "testing/child_process.h"
#include "testing/records.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::RecordAt;
using testing::Session;
using testing::TempDir;
using testing::WriteFile;

CharacterRecord Character(int16_t user, std::string_view name) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, name);
  rec.CharacterName = std::string(name) + " the Kid";
  return rec;
}

std::string Bytes(const CharacterRecord& rec) {
  const RecordBytes b = EncodeCharacter(rec);
  return std::string(b.begin(), b.end());
}

int16_t UserAt(const std::string& file_bytes, int32_t index) {
  const size_t at = static_cast<size_t>(index) * kRecordSize;
  return static_cast<int16_t>(static_cast<uint8_t>(file_bytes[at]) |
                              (static_cast<uint8_t>(file_bytes[at + 1]) << 8));
}

class CharacterFileTest : public ::testing::Test {
 protected:
  CharacterFileTest() : session(dir.path()) {
    std::filesystem::create_directory(dir / "game");
    cfg.GamePath = "GAME";  // the setup program stores capitals
    cfg.NetworkNode = "123";
    file = dir / "game" / "G123.DAT";
  }

  // Writes a file of records with the given user numbers (0: a free slot).
  void MakeFile(std::initializer_list<int16_t> users) {
    std::string bytes;
    int n = 0;
    for (int16_t u : users) bytes += Bytes(Character(u, "User" + std::to_string(n++)));
    WriteFile(file, bytes);
  }

  CallerLookup Find(int16_t user) { return FindCallerRecord(session.ctx, cfg, user, rec); }

  TempDir dir;
  Session session;
  ConfigRecord cfg;
  std::filesystem::path file;
  CharacterRecord rec;
};

TEST_F(CharacterFileTest, FileName) {
  EXPECT_EQ(CharacterFilePath(session.ctx, cfg), file);
  EXPECT_EQ(CharacterFilePath(session.ctx, cfg, "77"), dir / "game" / "G77.DAT");
  WriteFile(dir / "game" / "g77.dat", "");
  EXPECT_EQ(CharacterFilePath(session.ctx, cfg, "77"), dir / "game" / "g77.dat");
}

TEST_F(CharacterFileTest, MissingFileIsCreatedEmpty) {
  const CallerLookup lookup = Find(5);
  EXPECT_FALSE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 0);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(CharacterFileTest, EmptyFile) {
  MakeFile({});
  const CallerLookup lookup = Find(5);
  EXPECT_FALSE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 0);
}

TEST_F(CharacterFileTest, FoundAtItsPosition) {
  MakeFile({9, 0, 5, 7});
  const CallerLookup lookup = Find(5);
  EXPECT_TRUE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 2);
  EXPECT_EQ(rec.UserNumber, 5);
  EXPECT_EQ(rec.UserName, "User2");
}

TEST_F(CharacterFileTest, NotFoundCountsTheRecordsAndHoldsTheLast) {
  MakeFile({9, 0, 7});
  const CallerLookup lookup = Find(5);
  EXPECT_FALSE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 3);
  EXPECT_EQ(rec.UserNumber, 7);
}

TEST_F(CharacterFileTest, FirstOfTwoRecordsWins) {
  MakeFile({3, 5, 5});
  const CallerLookup lookup = Find(5);
  EXPECT_TRUE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 1);
  EXPECT_EQ(rec.UserName, "User1");

  rec.Cash = 999;
  EXPECT_EQ(SaveCallerRecord(file, lookup, EncodeCharacter(rec)), 1);
  const std::string bytes = ReadFile(file);
  EXPECT_EQ(RecordAt(file, 1).Cash, 999);
  EXPECT_EQ(bytes.substr(2 * kRecordSize),
            Bytes(Character(5, "User2")));  // the second stays untouched
}

// A file ending in a partial record (an older version's full disk, a crash) is read as its
// whole records, and the next new record is appended over the partial one.
TEST_F(CharacterFileTest, PartialRecordAtTheEndIsNotARecord) {
  MakeFile({9, 5});
  const std::string whole = ReadFile(file).substr(0, kRecordSize);
  std::filesystem::resize_file(file, 2 * kRecordSize - 1);
  EXPECT_EQ(RecordCount(file), 1);
  EXPECT_TRUE(Find(9).RecordFound);
  const CallerLookup lookup = Find(5);
  EXPECT_FALSE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 1);
  EXPECT_EQ(rec.UserNumber, 9);  // the last whole record

  const CharacterRecord mine = Character(5, "Newcomer");
  EXPECT_EQ(SaveCallerRecord(file, lookup, EncodeCharacter(mine)), 1);
  EXPECT_EQ(ReadFile(file), whole + Bytes(mine));

  std::filesystem::resize_file(file, kRecordSize + 558);
  EXPECT_EQ(DropPartialRecord(file), 558);
  EXPECT_EQ(ReadFile(file), whole);
  EXPECT_EQ(DropPartialRecord(file), 0);
}

// The disk fills during an append: the write takes only what fits (here the file size limit
// does that), and the file is put back to its old length, partial record and all.
TEST_F(CharacterFileTest, AppendThatDoesNotFitLeavesTheFileAsItWas) {
  for (const int64_t tail : {0, 700}) {
    SCOPED_TRACE(tail);
    MakeFile({9, 8});
    std::filesystem::resize_file(file, 2 * kRecordSize + tail);
    const std::string before = ReadFile(file);
    testing::ChildProcess saver([&] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(before.size() + 558),
                         static_cast<rlim_t>(before.size() + 558)};
      setrlimit(RLIMIT_FSIZE, &limit);
      try {
        SaveCallerRecord(file, CallerLookup{}, EncodeCharacter(Character(5, "Newcomer")));
      } catch (const IoError& e) {
        return e.op == "write" && e.err == EFBIG ? 0 : 3;
      }
      return 4;
    });
    ASSERT_GE(saver.Wait(), 0);
    const int status = saver.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_FALSE(JournalPending(file));
  }
}

// A character file that is not a regular file takes no save: every use is refused with the line
// that says what it is, and opening it never waits.
TEST_F(CharacterFileTest, NotARegularFileIsRefusedForWhatItIs) {
  const auto fifo = dir / "game" / "G7.DAT";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "game" / "G8.DAT");
  std::filesystem::create_directory(dir / "game" / "G9.DAT");
  const std::pair<const char*, const char*> nodes[] = {
      {"7", "a FIFO"}, {"8", "a character device"}, {"9", "a directory"}};
  for (const auto& [node, form] : nodes) {
    SCOPED_TRACE(node);
    cfg.NetworkNode = node;
    const auto path = CharacterFilePath(session.ctx, cfg);
    const std::string line = "I/O error: cannot open " + path.string() + ": it is " + form +
                             ", which a character file must not be";
    const auto expect_refused = [&](const std::function<void()>& use) {
      try {
        use();
        ADD_FAILURE() << "no error";
      } catch (const IoError& e) {
        EXPECT_EQ(IoErrorReport(e), line);
      }
    };
    expect_refused([&] { Find(5); });
    expect_refused(
        [&] { SaveCallerRecord(path, CallerLookup{}, EncodeCharacter(Character(5, "Lost"))); });
    expect_refused([&] { WriteRecord(path, 0, EncodeCharacter(Character(5, "Lost"))); });
    expect_refused([&] { RecordCount(path); });
    expect_refused([&] { DropPartialRecord(path); });
  }
}

// A character file kept elsewhere through a symbolic link is read and written there, but never
// cut through the link, nor appended to over bytes that are no record of it: those may be
// another's (a text file the link was pointed at). One with a second name is read, never
// written.
TEST_F(CharacterFileTest, ALinkIsFollowedButNeverCutAndASecondNameNeverWritten) {
  const std::string two = Bytes(Character(5, "Five")) + Bytes(Character(6, "Six"));
  const std::string text(1092, 't');
  const std::string linked_cut =
      "it is reached through a symbolic link, through which a "
      "character file is never cut";
  const std::string second_name =
      "it is a hard link (2 names), which a character file must "
      "not be";
  struct Case {
    const char* what;
    bool hard_link;
    std::string bytes;
    std::string refused;  // the refusal of a cut and an append, or "" when they are done
  } cases[] = {
      {"a link to whole records", false, two, ""},
      {"a link to a text file", false, text, linked_cut},
      {"a link to records and more", false, two + "xyz", linked_cut},
      {"a second name", true, two, second_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir elsewhere;
    const auto target = elsewhere / "kept.dat";
    WriteFile(target, c.bytes);
    std::filesystem::remove(file);
    if (c.hard_link) {
      std::filesystem::create_hard_link(target, file);
    } else {
      std::filesystem::create_symlink(target, file);
    }
    const int32_t records = static_cast<int32_t>(c.bytes.size() / kRecordSize);
    EXPECT_EQ(RecordCount(file), records);
    const auto write = [&](const std::function<void()>& use) {
      try {
        use();
        EXPECT_EQ(c.refused, "") << "written";
      } catch (const IoError& e) {
        EXPECT_EQ(IoErrorReport(e), "I/O error: cannot open " + file.string() + ": " + c.refused);
      }
    };
    write([&] { DropPartialRecord(file); });
    write([&] { SaveCallerRecord(file, CallerLookup{}, EncodeCharacter(Character(9, "New"))); });
    if (c.refused.empty()) {
      EXPECT_EQ(ReadFile(target), two + Bytes(Character(9, "New")));
      write([&] { WriteRecord(file, 0, EncodeCharacter(Character(5, "Again"))); });
      EXPECT_EQ(RecordAt(target, 0).CharacterName, "Again the Kid");
      EXPECT_TRUE(std::filesystem::is_symlink(file));
      continue;
    }
    EXPECT_TRUE(ReadFile(target) == c.bytes) << "the target changed";
    if (c.hard_link) {
      write([&] { WriteRecord(file, 0, EncodeCharacter(Character(5, "Again"))); });
      EXPECT_TRUE(ReadFile(target) == c.bytes) << "the target changed";
    } else if (records > 0) {
      // A whole record of it is written in place all the same.
      WriteRecord(file, 0, EncodeCharacter(Character(5, "Again")));
      EXPECT_EQ(RecordAt(target, 0).CharacterName, "Again the Kid");
      EXPECT_TRUE(ReadFile(target).ends_with("xyz"));
    }
  }
}

// Only the first 32767 records count, whatever the file's size: a file full of them takes no
// new record, and a file of absurd size (sparse, all free slots) is read as its first 32767.
TEST_F(CharacterFileTest, OnlyTheFirst32767RecordsCount) {
  {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const RecordBytes other = EncodeCharacter(Character(8, "Other"));
    for (int32_t i = 0; i < kMaxRecords; ++i) {
      ASSERT_EQ(pwrite(fd, other.data(), 2, static_cast<off_t>(i) * kRecordSize), 2);
    }
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxRecords) * kRecordSize), 0);
    close(fd);
  }
  const auto size = std::filesystem::file_size(file);
  CallerLookup lookup = Find(5);
  EXPECT_FALSE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, kMaxRecords);
  try {
    SaveCallerRecord(file, lookup, EncodeCharacter(Character(5, "Newcomer")));
    ADD_FAILURE() << "saved past the last record";
  } catch (const IoError& e) {
    EXPECT_EQ(e.err, EFBIG);
  }
  EXPECT_EQ(std::filesystem::file_size(file), size);
  EXPECT_FALSE(JournalPending(file));

  // 2^31 records and more: free slots as far as anyone looks.
  std::error_code ec;
  std::filesystem::resize_file(file, (uintmax_t{1} << 31) * kRecordSize + 100, ec);
  if (ec) GTEST_SKIP() << "no sparse file of 3.8 TB here: " << ec.message();
  std::filesystem::resize_file(file, 0);
  std::filesystem::resize_file(file, (uintmax_t{1} << 31) * kRecordSize + 100);
  EXPECT_EQ(RecordCount(file), kMaxRecords);
  lookup = Find(5);
  EXPECT_FALSE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, kMaxRecords);
  EXPECT_EQ(SaveCallerRecord(file, lookup, EncodeCharacter(Character(5, "Newcomer"))), 0);
  EXPECT_EQ(Find(5).RecordIndex, 0);
  EXPECT_EQ(std::filesystem::file_size(file), (uintmax_t{1} << 31) * kRecordSize + 100);
}

TEST_F(CharacterFileTest, NewRecordPlacement) {
  struct Case {
    std::initializer_list<int16_t> users;
    int32_t position;
  };
  const Case cases[] = {
      {{}, 0},
      {{0, 8, 0}, 0},
      {{8, 0, 0}, 1},
      {{8, 9, 10}, 3},
  };
  for (const auto& c : cases) {
    MakeFile(c.users);
    const CallerLookup lookup = Find(5);
    ASSERT_FALSE(lookup.RecordFound);
    const CharacterRecord mine = Character(5, "Newcomer");
    EXPECT_EQ(SaveCallerRecord(file, lookup, EncodeCharacter(mine)), c.position);
    const std::string bytes = ReadFile(file);
    EXPECT_EQ(bytes.size(), std::max<size_t>(c.users.size(), c.position + 1) * kRecordSize);
    EXPECT_EQ(bytes.substr(c.position * kRecordSize, kRecordSize), Bytes(mine));
  }
}

TEST_F(CharacterFileTest, ALookUpsFreeSlotsGuideTheSaveOnlyWhileTheFileStandsAsSeen) {
  // A new caller's look-up reads every record, so its save starts where the look-up saw the
  // first free slot rather than reading the file again; but only in a file whose time says that
  // it has not changed since.
  const auto last_changed = [&](int seconds_ago) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds_ago;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  const CharacterRecord mine = Character(5, "Newcomer");

  MakeFile({8, 0, 9});
  last_changed(60);
  CallerLookup lookup = Find(5);
  ASSERT_TRUE(lookup.free_slots);
  EXPECT_EQ(lookup.free_slots->bound, 1);
  EXPECT_EQ(SaveCallerRecord(file, lookup, EncodeCharacter(mine)), 1);

  // User 8 deleted after the look-up: the file's time has moved on, and the save finds slot 0.
  MakeFile({8, 0, 9});
  last_changed(60);
  lookup = Find(5);
  WriteRecord(file, 0, RecordBytes{});
  EXPECT_EQ(SaveCallerRecord(file, lookup, EncodeCharacter(mine)), 0);

  // Changed just before the look-up: a write in the same tick of the file's clock would keep
  // its time, so what was seen is not kept.
  MakeFile({8, 0, 9});
  EXPECT_FALSE(Find(5).free_slots);
}

TEST_F(CharacterFileTest, ExistingRecordIsWrittenInPlace) {
  MakeFile({0, 8, 5});
  const CallerLookup lookup = Find(5);
  rec.Age = 40;
  EXPECT_EQ(SaveCallerRecord(file, lookup, EncodeCharacter(rec)), 2);
  EXPECT_EQ(RecordCount(file), 3);
  EXPECT_EQ(UserAt(ReadFile(file), 0), 0);  // the free slot stays free
  EXPECT_EQ(RecordAt(file, 2).Age, 40);
}

TEST_F(CharacterFileTest, TwoProcessesSavingAtOnceNeverShareASlot) {
  MakeFile({0, 8, 0});
  constexpr int kSaves = 25;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  testing::ChildProcess children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = testing::ChildProcess([&] {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) return 3;  // both start when the pipe closes
      int code = 0;
      try {
        for (int i = 0; i < kSaves; ++i) {
          const int16_t user = static_cast<int16_t>(100 * (child + 1) + i);
          SaveCallerRecord(file, CallerLookup{}, EncodeCharacter(Character(user, "Racer")));
        }
      } catch (...) {
        code = 2;
      }
      return code;
    });
    ASSERT_TRUE(children[child].started());
  }
  close(go[0]);
  close(go[1]);
  for (testing::ChildProcess& child : children) {
    ASSERT_GE(child.Wait(), 0);
    const int status = child.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string bytes = ReadFile(file);
  ASSERT_EQ(bytes.size() % kRecordSize, 0u);
  const int32_t count = static_cast<int32_t>(bytes.size() / kRecordSize);
  EXPECT_EQ(count, 1 + 2 * kSaves);  // the two free slots were filled, the rest appended
  std::set<int16_t> users;
  for (int32_t i = 0; i < count; ++i) users.insert(UserAt(bytes, i));
  EXPECT_EQ(users.size(), static_cast<size_t>(count));  // no save overwrote another
  EXPECT_TRUE(users.count(8));
}

}  // namespace
}  // namespace dwx

namespace dwx {
namespace {

// A journal left by a killed write belongs to the file it was written for: once the file has
// been replaced (a network tool renames a received one over it), the journal is discarded and
// the new file stays as it came.
TEST(CharacterFileJournal, AJournalOfAReplacedFileIsDiscarded) {
  testing::TempDir dir;
  const auto file = dir / "G1.DAT";
  for (long k = 1;; ++k) {
    ASSERT_LT(k, 20) << "no crash point leaves a journal";
    testing::WriteFile(file, Bytes(Character(5, "Old")) + Bytes(Character(6, "Other")));
    std::filesystem::remove(JournalPath(file));
    testing::ChildProcess writer([&] {
      file_faults::CrashAfter(k, file_faults::Crash::kKill);
      WriteRecord(file, 0, EncodeCharacter(Character(5, "New")));
      return 0;
    });
    ASSERT_GE(writer.Wait(), 0);
    if (!JournalPending(file)) continue;
    const std::string received = Bytes(Character(7, "Received")) + Bytes(Character(8, "Received"));
    testing::WriteFile(dir / "G1.NEW", received);
    std::filesystem::rename(dir / "G1.NEW", file);
    EXPECT_EQ(RecordCount(file), 2);
    EXPECT_EQ(ReadFile(file), received);
    EXPECT_FALSE(JournalPending(file));
    break;
  }
}

}  // namespace
}  // namespace dwx
