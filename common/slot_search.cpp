#include "common/slot_search.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "common/free_slot_note.h"
#include "common/pstring.h"
#include "common/record_access.h"
#include "common/record_journal.h"
#include "platform/file.h"

namespace dwx {

namespace {

using record_access::kBlock;
using record_access::kLockTimeoutMs;
using record_access::LockShared;
using record_access::OpenForRead;
using record_access::OpenForWrite;
using record_access::Position;
using record_access::Scan;
using record_access::UserAt;
using record_access::WriteLock;

bool IsFree(int32_t, std::span<const uint8_t, kRecordSize> bytes) {
  return GetInt16(bytes, 0) == 0;
}

// The free-slot note's bound, read under the shared lock.
std::optional<int32_t> NotedBound(const std::filesystem::path& path) {
  File file = OpenForRead(path);
  LockShared(file);
  std::optional<int32_t> bound;
  try {
    bound = NotedFreeSlotBound(file);
  } catch (...) {
    file.Unlock();
    throw;
  }
  file.Unlock();
  file.Close();
  return bound;
}

// Where a new record's look for a free slot starts: the note's bound, read under the exclusive
// lock taken for the write. While writers hold or wait for the file's lock, a saver reads the note
// so rather than under the shared lock first: it then queues behind them once, not twice.
constexpr int32_t kNotedUnderLock = -2;

// Where the look starts, seen at once: the note's bound under the shared lock when that is free
// (-1: no note), else kNotedUnderLock.
int32_t FirstLook(const std::filesystem::path& path) {
  File file = OpenForRead(path);
  if (!file.TryLock()) return kNotedUnderLock;
  std::optional<int32_t> bound;
  bool pending = false;
  try {
    pending = JournalPending(path);  // the write's lock recovers it first
    if (!pending) bound = NotedFreeSlotBound(file);
  } catch (...) {
    file.Unlock();
    throw;
  }
  file.Unlock();
  file.Close();
  return pending ? kNotedUnderLock : bound.value_or(-1);
}

// The searcher's lock, when taken, until released or the block is left.
class SearchGuard {
 public:
  explicit SearchGuard(File& file) : file_(file) {}
  ~SearchGuard() { Release(); }
  bool TryTake() {
    if (!held_) held_ = file_.TryLockSearch();
    return held_;
  }
  void Release() {
    if (held_) file_.UnlockSearch();
    held_ = false;
  }
  SearchGuard(const SearchGuard&) = delete;
  SearchGuard& operator=(const SearchGuard&) = delete;

 private:
  File& file_;
  bool held_ = false;
};

// Takes the searcher's lock, or waits for the saver who has it: the note's bound, -1 when this
// saver is to search, or kNotedUnderLock once the searcher is done. The lock's wait ends in the
// lock error.
int32_t WaitForSearch(File& file, SearchGuard& search) {
  if (search.TryTake()) {
    const int32_t from = NotedBound(file.path()).value_or(-1);
    if (from >= 0) search.Release();
    return from;  // -1: this saver searches, holding the lock
  }
  file.WaitSearch(kLockTimeoutMs);
  return kNotedUnderLock;
}

}  // namespace

int32_t SaveCallerRecord(const std::filesystem::path& path, const CallerLookup& lookup,
                         const CharacterRecord& rec) {
  const RecordBytes bytes = EncodeCharacter(rec);
  File file = OpenForWrite(path);
  if (lookup.RecordFound) {
    // The caller's record may have been deleted since it was found, and its slot taken by a new
    // caller: then the record is placed as a new one rather than written over someone else's.
    WriteLock lock(file);
    const int32_t position = lookup.RecordIndex;
    if (position < WholeRecords(file.Size()) && UserAt(file, position) == rec.UserNumber) {
      if (WriteRecordDurably(file, position, bytes)) file.Sync();
      return position;
    }
  }
  // A new record, under the exclusive lock: from where the free-slot note (or a search) says no
  // slot below is free, a block of records is looked at for a free slot; past the last one the
  // record is appended. Without a note, one saver at a time searches the file under the shared
  // lock (the others wait for the note it leaves); a search also goes on past a block without a
  // free slot. So many nodes saving at once read the file once, and hold the exclusive lock
  // only to look at what changed since.
  SearchGuard search(file);
  int32_t position = 0;
  bool sync = false;
  std::vector<uint8_t> block;
  for (int32_t from = FirstLook(path);;) {
    if (from >= 0 || from == kNotedUnderLock) {
      WriteLock lock(file);
      if (from == kNotedUnderLock) {
        // No note: the look starts with the searcher's lock.
        from = NotedFreeSlotBound(file).value_or(-1);
        if (from < 0) continue;
      }
      const int32_t count = WholeRecords(file.Size());
      const int32_t end = std::min(count, from + kBlock);
      position = std::min(from, count);
      if (position < end) {
        block.resize(static_cast<size_t>(end - position) * kRecordSize);
        file.Seek(Position(position));
        file.ReadExact(block.data(), block.size());
        const auto user_at = [&](int32_t i) {
          const size_t at = static_cast<size_t>(i - from) * kRecordSize;
          return GetInt16(std::span<const uint8_t>(block).subspan(at, 2), 0);
        };
        while (position < end && user_at(position) != 0) ++position;
      }
      if (position < end || position == count) {
        sync = WriteRecordDurably(file, position, bytes, position);
        break;
      }
      from = end;
    }
    if (from < 0) {
      from = WaitForSearch(file, search);
      if (from != -1) continue;  // another saver searched meanwhile
      from = 0;
    }
    from = Scan(path, from, IsFree).index;
  }
  search.Release();
  if (sync) {
    // An append is synced once the writers queued meanwhile have written theirs: their syncs
    // and this one then come together, and none of them slows a write under the lock.
    file.WaitForWriters();  // when the wait ends without, the sync comes all the same
    file.Sync();
  }
  return position;
}

}  // namespace dwx
