#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/lock_map.h"
#include "store/free_slot_note.h"
#include "store/record_access.h"
#include "store/record_journal.h"
#include "store/save_queue.h"
#include "store/store.h"

namespace dwx {

namespace {

using record_access::kBlock;
using record_access::kLockTimeoutMs;
using record_access::LockShared;
using record_access::OpenForRead;
using record_access::OpenForWrite;
using record_access::Position;
using record_access::Scan;
using record_access::Taken;
using record_access::UserAt;
using record_access::WriteLock;

bool IsFree(int32_t, std::span<const uint8_t, kRecordSize> bytes) {
  return UserNumberOf(bytes) == 0;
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

// Takes the searcher's lock, or waits for the saver who has it, with the record queued for the
// searcher to place: the note's bound, -1 when this saver is to search, or kNotedUnderLock once
// the searcher is done. The lock's wait ends in the lock error.
int32_t WaitForSearch(File& file, SearchGuard& search, QueuedRecord& queued,
                      std::span<const uint8_t, kRecordSize> bytes) {
  if (search.TryTake()) {
    const int32_t from = NotedBound(file.path()).value_or(-1);
    if (from >= 0) search.Release();
    return from;  // -1: this saver searches, holding the lock
  }
  if (!queued.queued()) queued.Queue(file, bytes);
  file.WaitSearch(kLockTimeoutMs);
  return kNotedUnderLock;
}

// Under a lock: the free slots (UserNumber 0) among records [from, end), at most `most` of them,
// read a block at a time.
std::vector<int32_t> FreeSlots(File& file, int32_t from, int32_t end, size_t most) {
  std::vector<int32_t> free;
  std::vector<uint8_t> block;
  while (from < end && free.size() < most) {
    const int32_t stop = std::min(end, from + kBlock);
    block.resize(static_cast<size_t>(stop - from) * kRecordSize);
    file.Seek(Position(from));
    file.ReadExact(block.data(), block.size());
    for (int32_t i = from; i < stop && free.size() < most; ++i) {
      const size_t at = static_cast<size_t>(i - from) * kRecordSize;
      if (UserNumberOf(std::span<const uint8_t>(block).subspan(at, 2)) == 0) free.push_back(i);
    }
    from = stop;
  }
  return free;
}

// Under the exclusive lock, after the holder's own record: places the records other savers
// queued, in the free slots from the note's bound on and then appended in one write, syncs the
// file, and notes where each went: their savers then need no sync of their own. On a failure the
// rest are left to their savers. True when it synced (the holder's own append with the rest).
// Each record is claimed while it is read from the queue and until the table goes, here.
bool PlaceQueuedRecords(File& file) {
  std::optional<QueueTable> table;
  std::vector<WaitingRecord> waiting;
  try {
    table.emplace(file);
    waiting = table->Waiting();
  } catch (const IoError&) {
    return false;
  }
  if (waiting.empty()) return false;
  bool synced = false;
  try {
    const int32_t count = WholeRecords(file.Size());
    std::vector<int32_t> at(waiting.size(), -1);
    std::vector<size_t> todo;
    for (size_t i = 0; i < waiting.size(); ++i) {
      // Noted by an earlier holder: placed when the record is there (one that ended midway may
      // not have synced or noted the end).
      const std::optional<int32_t> noted = waiting[i].noted_at;
      if (noted && HoldsRecordAt(file, *noted, waiting[i].bytes)) {
        if (!waiting[i].noted_placed) at[i] = *noted;
        continue;
      }
      todo.push_back(i);
    }
    // Where free slots are is known from the note only: without one the savers search.
    const std::optional<int32_t> bound = NotedFreeSlotBound(file);
    if (!bound) todo.clear();
    const std::vector<int32_t> free_slots =
        FreeSlots(file, bound.value_or(count), count, todo.size());
    const size_t in_place = free_slots.size();
    const auto room = static_cast<size_t>(std::max(0, kMaxRecords - count));
    if (todo.size() > in_place + room) todo.resize(in_place + room);
    for (size_t k = 0; k < todo.size(); ++k) {
      at[todo[k]] = k < in_place ? free_slots[k] : count + static_cast<int32_t>(k - in_place);
    }
    if (std::all_of(at.begin(), at.end(), [](int32_t p) { return p < 0; })) return false;
    table->Note(waiting, at, /*placed=*/false);
    std::vector<uint8_t> appends;
    for (size_t k = 0; k < todo.size(); ++k) {
      const RecordBytes& bytes = waiting[todo[k]].bytes;
      if (k < in_place) {
        if (WriteRecordDurably(file, free_slots[k], bytes)) file.Sync();
      } else {
        appends.insert(appends.end(), bytes.begin(), bytes.end());
      }
    }
    if (!appends.empty()) {
      // Every free slot below the end was taken above.
      AppendRecordsDurably(file, appends, count);
    }
    file.Sync();
    synced = true;
    table->Note(waiting, at, /*placed=*/true);
  } catch (const IoError&) {
    // what is noted as begun, its saver checks
  }
  return synced;
}

// The exclusive lock, or (while another writer has it) false after sleeping until it is let go
// with the record queued: its holder may place it. The waits end in the lock error once they
// took the lock's timeout from the first (deadline, set then).
bool LockOrWaitQueued(File& file, QueuedRecord& queued, std::span<const uint8_t, kRecordSize> bytes,
                      int64_t& deadline) {
  if (file.LockUnlessWriter(kLockTimeoutMs)) return true;
  if (!queued.queued() && !queued.Queue(file, bytes)) {
    file.Lock(kLockTimeoutMs);  // no queue: in line for the lock
    return true;
  }
  SystemClock clock;
  if (deadline < 0) deadline = clock.MonotonicMs() + kLockTimeoutMs;
  const int64_t left = deadline - clock.MonotonicMs();
  if (left <= 0 || !file.WaitForWriters(static_cast<int>(left))) {
    throw IoError{"lock", file.path().string(), EAGAIN};
  }
  return false;
}

// Where a new record went, and whether its saver syncs.
struct Placing {
  int32_t position = 0;
  bool sync = false;
};

// A new record's place, with the searcher's lock and the queue as SaveCallerRecord tells.
Placing PlaceNewRecord(File& file, std::span<const uint8_t, kRecordSize> bytes, SearchGuard& search,
                       QueuedRecord& queued) {
  const std::filesystem::path& path = file.path();
  int64_t deadline = -1;
  for (int32_t from = FirstLook(path);;) {
    if (from >= 0 || from == kNotedUnderLock) {
      if (const std::optional<int32_t> placed = queued.Placed()) {
        queued.Leave();  // placed and synced by the holder
        return {*placed, false};
      }
      if (!LockOrWaitQueued(file, queued, bytes, deadline)) continue;
      WriteLock lock(file, Taken{});
      if (const std::optional<int32_t> placed = queued.PlacedUnderLock(file)) {
        // Placed by a holder that may have ended before its sync.
        queued.Leave();
        return {*placed, true};
      }
      queued.Leave();
      if (from == kNotedUnderLock) {
        // No note: the look starts with the searcher's lock.
        from = NotedFreeSlotBound(file).value_or(-1);
        if (from < 0) continue;
      }
      const int32_t count = WholeRecords(file.Size());
      const int32_t end = std::min(count, from + kBlock);
      const std::vector<int32_t> free = FreeSlots(file, from, end, 1);
      const int32_t position = free.empty() ? end : free[0];
      if (position < end || position == count) {
        const bool others = file.HeldByOther(locks::kQueued);
        bool sync = WriteRecordDurably(file, position, bytes, position);
        if (others && PlaceQueuedRecords(file)) sync = false;
        return {position, sync};
      }
      from = end;
    }
    if (from < 0) {
      from = WaitForSearch(file, search, queued, bytes);
      if (from != -1) continue;  // another saver searched meanwhile
      from = 0;
    }
    from = Scan(path, from, IsFree).index;
  }
}

}  // namespace

int32_t SaveCallerRecord(const std::filesystem::path& path, const CallerLookup& lookup,
                         std::span<const uint8_t, kRecordSize> bytes) {
  File file = OpenForWrite(path);
  if (lookup.RecordFound) {
    // The caller's record may have been deleted since it was found, and its slot taken by a new
    // caller: then the record is placed as a new one rather than written over someone else's.
    WriteLock lock(file);
    const int32_t position = lookup.RecordIndex;
    if (position < WholeRecords(file.Size()) && UserAt(file, position) == UserNumberOf(bytes)) {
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
  // A saver that would wait for the searcher or another writer queues its record, and whoever
  // holds the lock next places it with its own (store/save_queue.h).
  SearchGuard search(file);
  QueuedRecord queued;
  Placing placed;
  try {
    placed = PlaceNewRecord(file, bytes, search, queued);
  } catch (const IoError&) {
    // Failing while queued, without the lock: a holder may have placed the record, or be placing
    // it. The withdrawal decides (store/save_queue.h).
    const std::optional<int32_t> at = queued.Withdraw();
    if (!at) throw;
    placed = {*at, true};
  }
  search.Release();
  if (placed.sync) {
    // An append is synced once the writers queued meanwhile have written theirs: their syncs
    // and this one then come together, and none of them slows a write under the lock.
    file.WaitForWriters();  // when the wait ends without, the sync comes all the same
    file.Sync();
  }
  return placed.position;
}

}  // namespace dwx
