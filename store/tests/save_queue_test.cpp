// The save queue: whoever holds the character file's lock places the records of the savers that
// wait, exactly once each, and never one whose saver is gone or a queue that is not its own.

#include "store/save_queue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/character.h"
#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/file.h"
#include "store/free_slot_note.h"
#include "store/record_journal.h"
#include "store/store.h"
#include "testing/log_lines.h"
#include "testing/manual_clock.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

RecordBytes Bytes(int16_t user) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, "Q" + std::to_string(user));
  return EncodeCharacter(rec);
}

std::string Text(const RecordBytes& b) { return std::string(b.begin(), b.end()); }

// G1.DAT holding users 1 and 2 with a free slot between them.
struct QueueGame {
  TempDir dir;
  std::filesystem::path file = dir / "G1.DAT";
  QueueGame() { WriteFile(file, Text(Bytes(1)) + Text(RecordBytes{}) + Text(Bytes(2))); }

  // A new caller's save, as the creator makes it.
  int32_t SaveNew(int16_t user) const {
    CharacterRecord rec;
    MakeDefaultCharacter(rec, user, "Q" + std::to_string(user));
    return SaveCallerRecord(file, CallerLookup{}, EncodeCharacter(rec));
  }
  std::string RecordAt(int32_t index) const {
    return ReadFile(file).substr(static_cast<size_t>(index) * kRecordSize, kRecordSize);
  }
  int32_t Count() const { return static_cast<int32_t>(ReadFile(file).size() / kRecordSize); }
};

TEST(SaveQueue, TheHolderPlacesEveryWaitingRecordOnceAndItsSaverReadsWhere) {
  QueueGame g;
  File a_file(g.file, File::Mode::ReadWrite), b_file(g.file, File::Mode::ReadWrite);
  QueuedRecord a, b;
  ASSERT_TRUE(a.Queue(a_file, Bytes(10)));
  ASSERT_TRUE(b.Queue(b_file, Bytes(11)));
  EXPECT_EQ(a.Placed(), std::nullopt);

  EXPECT_EQ(g.SaveNew(12), 1);  // the holder's own record takes the free slot
  const std::optional<int32_t> a_at = a.Placed(), b_at = b.Placed();
  ASSERT_TRUE(a_at && b_at);
  EXPECT_EQ(std::min(*a_at, *b_at), 3);  // both appended, in the order of their places
  EXPECT_EQ(std::max(*a_at, *b_at), 4);
  EXPECT_EQ(g.Count(), 5);
  EXPECT_EQ(g.RecordAt(*a_at), Text(Bytes(10)));
  EXPECT_EQ(g.RecordAt(*b_at), Text(Bytes(11)));
  File check(g.file, File::Mode::Read);
  EXPECT_EQ(NotedFreeSlotBound(check), std::optional<int32_t>(5));

  // Placed once: the next holder leaves them be, also while their savers still wait.
  EXPECT_EQ(g.SaveNew(13), 5);
  EXPECT_EQ(g.Count(), 6);
}

TEST(SaveQueue, MoreSaversThanOneSegmentOfPlacesAllWaitAndArePlacedOnce) {
  // Big BBSes run a few hundred nodes: the queue grows past its first 128 places.
  QueueGame g;
  constexpr int kSavers = 300;
  std::vector<std::unique_ptr<File>> files;
  std::vector<std::unique_ptr<QueuedRecord>> savers;
  for (int i = 0; i < kSavers; ++i) {
    files.push_back(std::make_unique<File>(g.file, File::Mode::ReadWrite));
    savers.push_back(std::make_unique<QueuedRecord>());
    ASSERT_TRUE(savers.back()->Queue(*files.back(), Bytes(static_cast<int16_t>(100 + i)))) << i;
  }
  EXPECT_GT(std::filesystem::file_size(SaveQueuePath(g.file)), 2 * 128 * 1800u);

  EXPECT_EQ(g.SaveNew(12), 1);
  const std::string after = ReadFile(g.file);
  EXPECT_EQ(after.size(), (3 + kSavers) * kRecordSize);
  std::set<int32_t> places;
  for (int i = 0; i < kSavers; ++i) {
    const std::optional<int32_t> at = savers[static_cast<size_t>(i)]->Placed();
    ASSERT_TRUE(at) << i;
    EXPECT_EQ(after.substr(static_cast<size_t>(*at) * kRecordSize, kRecordSize),
              Text(Bytes(static_cast<int16_t>(100 + i))))
        << i;
    places.insert(*at);
  }
  EXPECT_EQ(places.size(), static_cast<size_t>(kSavers));
}

TEST(SaveQueue, ARecordWhoseSaverLeftIsNeverPlaced) {
  QueueGame g;
  File gone_file(g.file, File::Mode::ReadWrite), waiting_file(g.file, File::Mode::ReadWrite);
  QueuedRecord gone, waiting;
  ASSERT_TRUE(waiting.Queue(waiting_file, Bytes(11)));
  ASSERT_TRUE(gone.Queue(gone_file, Bytes(10)));
  gone.Leave();  // as when its saver is killed: the record stays in the queue, its locks go

  EXPECT_EQ(g.SaveNew(12), 1);
  EXPECT_EQ(waiting.Placed(), std::optional<int32_t>(3));
  EXPECT_EQ(g.Count(), 4);
  EXPECT_EQ(ReadFile(g.file).find(Text(Bytes(10))), std::string::npos);
}

// A holder that ended after noting where a record goes: its saver finds it there, or, when the
// write never came, the next holder places it. Where the table says placed, the record there
// decides too.
TEST(SaveQueue, ARecordIsTakenAsPlacedOnlyWhereItIs) {
  struct Case {
    const char* what;
    int32_t noted_at;
    bool placed, written;
  };
  const Case cases[] = {
      {"begun and written", 3, false, true},
      {"begun, never written", 3, false, false},
      {"noted as placed over another caller's record", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueueGame g;
    File saver_file(g.file, File::Mode::ReadWrite);
    QueuedRecord saver;
    ASSERT_TRUE(saver.Queue(saver_file, Bytes(10)));
    {
      File holder(g.file, File::Mode::ReadWrite);
      holder.Lock();
      QueueTable table(holder);
      const std::vector<WaitingRecord> waiting = table.Waiting();
      ASSERT_EQ(waiting.size(), 1u);
      const std::vector<int32_t> at = {c.noted_at};
      table.Note(waiting, at, c.placed);
      if (c.written) AppendRecordsDurably(holder, waiting[0].bytes, -1);
      EXPECT_EQ(saver.Placed(), std::nullopt);
      EXPECT_EQ(saver.PlacedUnderLock(holder),
                c.written ? std::optional<int32_t>(c.noted_at) : std::nullopt);
      holder.Unlock();
    }
    EXPECT_EQ(g.SaveNew(12), 1);
    EXPECT_EQ(saver.Placed(), std::optional<int32_t>(3));
    EXPECT_EQ(g.Count(), 4);
    EXPECT_EQ(g.RecordAt(0), Text(Bytes(1)));
    EXPECT_EQ(g.RecordAt(3), Text(Bytes(10)));
  }
}

// What is not a save queue of the file is never used: a saver saves as without the queue, and
// the refusal is logged. A queue that is the character file once had queued records written over
// the file's own.
TEST(SaveQueue, SomethingElseWithTheQueuesNameIsNeitherUsedNorTouched) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path& queue, const fs::path& file, const fs::path& target)> plant;
    std::string why;
  } cases[] = {
      {"a link", [](auto& queue, auto&, auto& target) { fs::create_symlink(target, queue); },
       "it is a symbolic link, which a save queue must not be"},
      {"a FIFO", [](auto& queue, auto&, auto&) { ASSERT_EQ(mkfifo(queue.c_str(), 0600), 0); },
       "it is a FIFO, which a save queue must not be"},
      {"a directory", [](auto& queue, auto&, auto&) { fs::create_directory(queue); },
       "it is a directory, which a save queue must not be"},
      {"a hard link to another file",
       [](auto& queue, auto&, auto& target) { fs::create_hard_link(target, queue); },
       "it is a hard link (2 names), which a save queue must not be"},
      {"the character file itself, which is a link to it",
       [](auto& queue, auto& file, auto&) {
         fs::rename(file, queue);
         fs::create_symlink(queue.filename(), file);
       },
       "it is G1.DAT itself, which a save queue must not be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueueGame g;
    const auto queue = SaveQueuePath(g.file);
    const std::string target_bytes = "the sysop's own file";
    WriteFile(g.dir / "target", target_bytes);
    c.plant(queue, g.file, g.dir / "target");
    const std::string records = ReadFile(g.file);
    testing::ManualClock clock;
    EventLog log(clock, "chargen", 1, g.dir.path());
    log.SetDirectory(g.dir.path());
    {
      RunLogBinding binding(&log);
      File saver_file(g.file, File::Mode::ReadWrite);
      QueuedRecord saver;
      EXPECT_FALSE(saver.Queue(saver_file, Bytes(10)));
      EXPECT_FALSE(saver.queued());
    }
    EXPECT_EQ(ReadFile(g.dir / "target"), target_bytes);
    EXPECT_TRUE(ReadFile(g.file) == records) << "the character file changed";
    const std::vector<std::string> lines = testing::UnstampedLogLines(ReadFile(g.dir / "DWX.LOG"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("save queue not used: I/O error: cannot open " + queue.string() +
                                   ": " + c.why))
        << lines[0];
    EXPECT_EQ(g.SaveNew(12), 1);
  }
}

}  // namespace
}  // namespace dwx
