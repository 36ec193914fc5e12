#include "common/character_file.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/pstring.h"
#include "common/record_journal.h"
#include "common/repairs.h"
#include "platform/context.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/lock_map.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

constexpr int kLockTimeoutMs = locks::kRecords.timeout_ms;
// Records read under one hold of the shared lock: a writer waits at most for one such block.
constexpr int32_t kBlock = 256;

int64_t Position(int32_t index) {
  return static_cast<int64_t>(index) * static_cast<int64_t>(kRecordSize);
}

File OpenForRead(const std::filesystem::path& path) { return File(path, File::Mode::Read, true); }
File OpenForWrite(const std::filesystem::path& path) {
  return File(path, File::Mode::ReadWrite, true);
}

// Releases the lock however the block is left.
class LockGuard {
 public:
  explicit LockGuard(File& file) : file_(file) { file_.Lock(kLockTimeoutMs); }
  ~LockGuard() {
    try {
      if (file_.is_open()) file_.Unlock();
    } catch (...) {
      // closing the file releases the lock anyway
    }
  }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  File& file_;
};

// The exclusive lock of a file open read-write, with the journal recovered.
class WriteLock {
 public:
  explicit WriteLock(File& file) : lock_(file) { RecoverJournal(file); }

 private:
  LockGuard lock_;
};

// Takes the shared lock of a file open read-only. A write that did not finish is recovered
// first, under the exclusive lock of another open.
void LockShared(File& file) {
  for (;;) {
    file.Lock(kLockTimeoutMs);
    if (!JournalPending(file.path())) return;
    file.Unlock();
    File writer = OpenForWrite(file.path());
    WriteLock lock(writer);
  }
}

// Reads up to n records from first on under one hold of the shared lock. recover: a write left
// unfinished is recovered first (a scan that goes on does so only at its first block: what it
// decides on, it reads again so).
int32_t ReadBlock(File& file, int32_t first, int32_t n, uint8_t* out, int32_t& count,
                  bool recover = true) {
  if (recover) {
    LockShared(file);
  } else {
    file.Lock(kLockTimeoutMs);
  }
  try {
    count = WholeRecords(file.Size());
    const int32_t got = std::clamp(count - first, 0, n);
    if (got > 0) {
      file.Seek(Position(first));
      file.ReadExact(out, static_cast<size_t>(got) * kRecordSize);
    }
    file.Unlock();
    return got;
  } catch (...) {
    file.Unlock();
    throw;
  }
}

struct ScanResult {
  int32_t index;  // where visit returned true, or count
  int32_t count;  // the number of records when the scan ended
  bool found() const { return index < count; }
};

ScanResult Scan(const std::filesystem::path& path, int32_t first, const RecordVisit& visit) {
  File file = OpenForRead(path);
  // A block no larger than the file was at the open: most files are much smaller than a block.
  const int32_t n = std::clamp(WholeRecords(file.Size()) - std::max(first, 0), 1, kBlock);
  std::vector<uint8_t> block(static_cast<size_t>(n) * kRecordSize);
  int32_t count = 0;
  for (int32_t index = std::max(first, 0);;) {
    const int32_t got = ReadBlock(file, index, n, block.data(), count, index == std::max(first, 0));
    if (got == 0) break;
    for (int32_t i = 0; i < got; ++i) {
      std::span<const uint8_t, kRecordSize> bytes(
          block.data() + static_cast<size_t>(i) * kRecordSize, kRecordSize);
      if (visit(index + i, bytes)) return {index + i, std::max(count, index + i + 1)};
    }
    index += got;
  }
  file.Close();
  return {count, count};
}

int16_t UserAt(File& file, int32_t index) {
  uint8_t number[2];
  file.Seek(Position(index));
  file.ReadExact(number, sizeof number);
  return GetInt16(number, 0);
}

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

// Node "5" gives the game path followed by \G5.DAT.
std::string CharacterFileDosName(const ConfigRecord& cfg, std::string_view node) {
  return cfg.GamePath + "\\G" + std::string(node) + ".DAT";
}

std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg) {
  return CharacterFilePath(ctx, cfg, cfg.NetworkNode);
}

std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg,
                                        std::string_view node) {
  return ResolveDosPath(ctx.cwd, CharacterFileDosName(cfg, node));
}

CallerLookup FindCallerRecord(const Context& ctx, const ConfigRecord& cfg, int16_t user_number,
                              CharacterRecord& rec) {
  CallerLookup lookup;
  const std::string dos_name = CharacterFileDosName(cfg, cfg.NetworkNode);
  const std::filesystem::path path = ResolveDosPath(ctx.cwd, dos_name);
  if (!FileExists(ctx.cwd, dos_name)) {
    // Never truncate: another node may have made the file and saved into it meanwhile.
    File created(path, File::Mode::OpenOrCreate, true);
    created.Close();
    // Syncs the directory as well, since the new file's name is stored there. The lookup returned
    // next says not found at index 0, and rec is untouched.
    SyncDirectory(path.parent_path());
    return lookup;
  }
  // The record found is read again on its own: a write left unfinished meanwhile is rolled back
  // first, and the record may have changed hands.
  RecordBytes bytes{};
  ScanResult found{};
  for (;;) {
    found = Scan(path, 0, [&](int32_t, std::span<const uint8_t, kRecordSize> b) {
      return GetInt16(b, 0) == user_number;
    });
    // Not found: rec holds the last record.
    const int32_t at = found.found() ? found.index : found.count - 1;
    if (at < 0) break;
    int32_t count = 0;
    File file = OpenForRead(path);
    const bool read = ReadBlock(file, at, 1, bytes.data(), count) == 1;
    file.Close();
    // The record was deleted or given to someone else between the scan and this read, so the
    // search starts over instead of returning another user's character.
    if (found.found() && (!read || GetInt16(bytes, 0) != user_number)) continue;
    if (read) rec = DecodeCharacter(bytes);
    break;
  }
  lookup.RecordFound = found.found();
  lookup.RecordIndex = found.index;
  return lookup;
}

int32_t ScanRecords(const std::filesystem::path& file, int32_t first, const RecordVisit& visit) {
  return Scan(file, first, visit).index;
}

int32_t ReadRecords(const std::filesystem::path& path, int32_t first, int32_t n, uint8_t* out,
                    int32_t& count) {
  File file = OpenForRead(path);
  const int32_t got = ReadBlock(file, first, n, out, count);
  file.Close();
  return got;
}

int32_t RecordCount(const std::filesystem::path& path) {
  File file = OpenForRead(path);
  int32_t count = 0;
  // Asks for no records, only for the count, so no buffer is needed.
  ReadBlock(file, 0, 0, nullptr, count);
  file.Close();
  return count;
}

void WriteRecord(const std::filesystem::path& path, int32_t index, const CharacterRecord& rec) {
  const RecordBytes bytes = EncodeCharacter(rec);
  File file = OpenForWrite(path);
  bool sync = false;
  {
    WriteLock lock(file);
    sync = WriteRecordDurably(file, index, bytes);
  }
  // The sync runs after the lock's scope has ended, so other programs do not wait for it.
  if (sync) file.Sync();
  file.Close();
}

HeldRecordWrite WriteHeldRecord(const std::filesystem::path& path, int32_t index,
                                int16_t user_number, const CharacterRecord& rec) {
  const RecordBytes bytes = EncodeCharacter(rec);
  HeldRecordWrite result;
  File file = OpenForWrite(path);
  bool sync = false;
  {
    WriteLock lock(file);
    // The count, the check of the owner and the write share one lock, so no other program that
    // honours it can take the slot in between. If the owner differs, before still shows the record
    // found there.
    result.count = WholeRecords(file.Size());
    result.in_file = index >= 0 && index < result.count;
    if (result.in_file) {
      file.Seek(Position(index));
      file.ReadExact(result.before.data(), result.before.size());
      if (GetInt16(result.before, 0) == user_number) {
        sync = WriteRecordDurably(file, index, bytes);
        result.written = true;
      }
    }
  }
  if (sync) file.Sync();
  file.Close();
  return result;
}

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

bool ChangeCallerRecord(const std::filesystem::path& path, int16_t user_number,
                        const std::function<bool(RecordBytes& bytes)>& change, RecordBytes& bytes) {
  File file = OpenForWrite(path);
  for (;;) {
    // The scan runs before the exclusive lock is taken, because it opens and locks the file
    // itself.
    const ScanResult found = Scan(path, 0, [&](int32_t, std::span<const uint8_t, kRecordSize> b) {
      return GetInt16(b, 0) == user_number;
    });
    if (!found.found()) return false;
    WriteLock lock(file);
    // The record may have moved since it was found (deleted, and the caller saved anew).
    if (found.index >= WholeRecords(file.Size()) || UserAt(file, found.index) != user_number) {
      // Leaving this pass releases the exclusive lock, so the next scan can take its shared one.
      continue;
    }
    file.Seek(Position(found.index));
    file.ReadExact(bytes.data(), bytes.size());
    // The change runs under the exclusive lock and should be brief. When it returns false nothing
    // is written, yet the result is still true, because the record was found.
    if (change(bytes) && WriteRecordDurably(file, found.index, bytes)) file.Sync();
    return true;
  }
}

SharedFileLock::SharedFileLock(const std::filesystem::path& path) : file_(OpenForRead(path)) {
  LockShared(file_);
}

void RecoverCharacterFile(const std::filesystem::path& path) {
  if (!JournalPending(path)) return;
  File file = OpenForWrite(path);
  { WriteLock lock(file); }
  file.Close();
}

int64_t DropPartialRecord(const std::filesystem::path& path) {
  File file = OpenForWrite(path);
  int64_t dropped = 0;
  {
    WriteLock lock(file);
    const int64_t size = file.Size();
    // Three records and 3 stray bytes make 5310, which leaves 3, and the file is cut to 5307. A
    // file of whole records leaves 0 and is not touched.
    dropped = size % static_cast<int64_t>(kRecordSize);
    if (dropped != 0) {
      SignalHold hold;
      file.Truncate(size - dropped);
      file.Sync();
      // Reported only after the sync, so the report never precedes the cut on disk.
      ReportRepair(path, Repair::kPartialRecordDropped);
    }
  }
  file.Close();
  return dropped;
}

}  // namespace dwx
