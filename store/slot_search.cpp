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

// The saver of a new record, a state at a time. The states are numbered in the order a save
// meets them; each says what holds when the saver enters it, what it does, and where it goes.
// Throughout, from_ is a place below which no slot was free when the note or a search last
// looked (a hint, never trusted for a write: the look under the exclusive lock decides), and
// the record is in the queue only while the saver holds no lock of the records (it leaves as
// soon as it holds the exclusive one, and then no holder places it).
//
// 1 kFirstLook. Nothing held, nothing queued. The note is read under the shared lock if that
//   is free at once and no write was left unfinished: its bound goes to kLook from there (and
//   without a note, so does the first free slot that the caller's look-up saw, while the file
//   stands as it did then), no note to kTakeSearch; the lock held or waited for by a writer, or
//   a journal pending, goes to kLookNoted (the note is then read under the lock taken for the
//   write, so the saver queues behind the writers once, not twice).
// 2 kTakeSearch. No lock of the records held; no note seen. The searcher's lock without
//   waiting: taken, a note that a searcher has just left (read under the shared lock) goes to
//   kLook from its bound with the searcher's lock let go, and no note to kSearch from 0 holding
//   it. Not taken: the record is queued (when the queue takes it) and the saver waits for the
//   searcher to let the lock go (IoError at its timeout), then goes to kLookNoted.
// 3 kSearch. No lock of the records held; the searcher's lock when the search began in
//   kTakeSearch. The records from from_ on are read under the shared lock a block at a time up
//   to the first free slot, or to the end: that place goes to kLook.
// 4 kLook. The record may be queued. Placed by a holder meanwhile (the queue's table says
//   where, and the record is there): kDone, synced by the holder. Else the exclusive lock, or,
//   while another writer holds it, a wait for the writers with the record queued, and kLook
//   again (IoError once the waits took the lock's timeout; when the queue does not take the
//   record, the saver waits in line for the lock instead). Under the exclusive lock: noted as
//   placed by a holder that let the lock go since, kDone as above; placed by a holder that
//   ended midway, kDone to be synced by this saver; else the record leaves the queue. Then the
//   block of records from from_: its first free slot, or the end when the block reaches it, takes
//   the record, with the records that other savers queued (store/save_queue.h), and goes to kDone;
//   a full block before the end lets the lock go for kSearch from its end.
// 5 kLookNoted. As kLook, with the note read under the exclusive lock before the block: its
//   bound is from_; no note lets the lock go for kTakeSearch.
// 6 kDone. The record is in the file at placed_.position and out of the queue; the caller lets
//   the searcher's lock go, and when placed_.sync syncs the file before it tells anyone.
class NewRecordSaver {
 public:
  NewRecordSaver(File& file, std::span<const uint8_t, kRecordSize> bytes,
                 const std::optional<FreeSlotsSeen>& seen, SearchGuard& search,
                 QueuedRecord& queued)
      : file_(file), bytes_(bytes), seen_(seen), search_(search), queued_(queued) {}

  Placing Run() {
    for (State state = State::kFirstLook; state != State::kDone;) state = Step(state);
    return placed_;
  }

 private:
  enum class State {
    kFirstLook = 1,
    kTakeSearch = 2,
    kSearch = 3,
    kLook = 4,
    kLookNoted = 5,
    kDone = 6,
  };

  State Step(State state) {
    switch (state) {
      case State::kFirstLook:
        return FirstLook();
      case State::kTakeSearch:
        return TakeSearch();
      case State::kSearch:
        from_ = Scan(file_.path(), from_, IsFree).index;
        return State::kLook;
      case State::kLook:
      case State::kLookNoted:
        return Look(state == State::kLookNoted);
      case State::kDone:
        break;
    }
    return State::kDone;
  }

  State FirstLook() {
    File file = OpenForRead(file_.path());
    if (!file.TryLock()) return State::kLookNoted;
    std::optional<int32_t> bound;
    bool pending = false;
    try {
      pending = JournalPending(file_.path());  // the write's lock recovers it first
      if (!pending) bound = NotedFreeSlotBound(file);
      // What the caller's look-up saw, while the file stands as it did then.
      if (!pending && !bound && seen_ && seen_->file == file.Stat()) bound = seen_->bound;
    } catch (...) {
      file.Unlock();
      throw;
    }
    file.Unlock();
    file.Close();
    if (pending) return State::kLookNoted;
    if (!bound) return State::kTakeSearch;
    from_ = *bound;
    return State::kLook;
  }

  State TakeSearch() {
    if (search_.TryTake()) {
      const std::optional<int32_t> bound = NotedBound(file_.path());
      if (!bound) {
        from_ = 0;
        return State::kSearch;  // holding the searcher's lock
      }
      search_.Release();
      from_ = *bound;
      return State::kLook;
    }
    if (!queued_.queued()) queued_.Queue(file_, bytes_);
    file_.WaitSearch(kLockTimeoutMs);
    return State::kLookNoted;
  }

  State Look(bool noted_under_lock) {
    if (const std::optional<int32_t> placed = queued_.Placed()) {
      queued_.LeaveSettled();  // placed and synced by the holder
      placed_ = {*placed, false};
      return State::kDone;
    }
    if (!LockOrWaitQueued(file_, queued_, bytes_, deadline_)) {
      return noted_under_lock ? State::kLookNoted : State::kLook;
    }
    WriteLock lock(file_, Taken{});
    if (const std::optional<int32_t> placed = queued_.Placed()) {
      // Noted as placed by a holder that let the lock go after this saver looked above: it
      // synced first.
      queued_.LeaveSettled();
      placed_ = {*placed, false};
      return State::kDone;
    }
    if (const std::optional<int32_t> placed = queued_.PlacedUnderLock(file_)) {
      // Placed by a holder that may have ended before its sync.
      queued_.LeaveSettled();
      placed_ = {*placed, true};
      return State::kDone;
    }
    queued_.LeaveSettled();
    if (noted_under_lock) {
      const std::optional<int32_t> bound = NotedFreeSlotBound(file_);
      if (!bound) return State::kTakeSearch;
      from_ = *bound;
    }
    const int32_t count = WholeRecords(file_.Size());
    const int32_t end = std::min(count, from_ + kBlock);
    const std::vector<int32_t> free = FreeSlots(file_, from_, end, 1);
    const int32_t position = free.empty() ? end : free[0];
    if (position < end || position == count) {
      const bool others = file_.HeldByOther(locks::kQueued);
      bool sync = WriteRecordDurably(file_, position, bytes_, position);
      if (others && PlaceQueuedRecords(file_)) sync = false;
      placed_ = {position, sync};
      return State::kDone;
    }
    from_ = end;
    return State::kSearch;
  }

  File& file_;
  std::span<const uint8_t, kRecordSize> bytes_;
  const std::optional<FreeSlotsSeen>& seen_;  // by the caller's look-up
  SearchGuard& search_;
  QueuedRecord& queued_;
  int32_t from_ = 0;
  int64_t deadline_ = -1;  // of the waits for the writers, set at the first
  Placing placed_;
};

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
    placed = NewRecordSaver(file, bytes, lookup.free_slots, search, queued).Run();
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
