#include <algorithm>
#include <chrono>
#include <span>
#include <vector>

#include "platform/exit.h"
#include "platform/file.h"
#include "platform/terminal.h"
#include "store/record_access.h"
#include "store/record_journal.h"
#include "store/repairs.h"
#include "store/store.h"

namespace dwx {

namespace {

using record_access::kBlock;
using record_access::kLockTimeoutMs;
using record_access::LockShared;
using record_access::OpenForRead;
using record_access::OpenForWrite;
using record_access::Position;
using record_access::ReadBlock;
using record_access::RefuseCut;
using record_access::Scan;
using record_access::ScanResult;
using record_access::UserAt;
using record_access::WriteLock;

// A file's time of its last change further back than this before a look-up began: a write
// since then has a later time on every file system (FAT keeps times to two seconds, others
// finer), so the file's status tells whether it changed.
constexpr int64_t kSettledNs = 2'000'000'000;

// The time of day as files' times are kept: nanoseconds since 1970 (UTC).
int64_t EpochNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void CreateCharacterFile(const std::filesystem::path& path) {
  File created(path, FileKind::kCharacterFile, File::Mode::OpenOrCreate);
  created.Close();
  SyncDirectory(path.parent_path());
}

CallerLookup FindUserRecord(const std::filesystem::path& path, int16_t user_number,
                            std::optional<RecordBytes>& last) {
  CallerLookup lookup;
  // The record found is read again on its own: a write left unfinished meanwhile is rolled back
  // first, and the record may have changed hands.
  RecordBytes bytes{};
  ScanResult found{};
  int32_t first_free = -1;
  int64_t began_ns = 0;
  for (;;) {
    first_free = -1;
    began_ns = EpochNs();
    found = Scan(path, 0, [&](int32_t index, std::span<const uint8_t, kRecordSize> b) {
      const int16_t user = UserNumberOf(b);
      if (user == 0 && first_free < 0) first_free = index;
      return user == user_number;
    });
    // Not found: last holds the last record.
    const int32_t at = found.found() ? found.index : found.count - 1;
    if (at < 0) break;
    int32_t count = 0;
    File file = OpenForRead(path);
    const bool read = ReadBlock(file, at, 1, bytes.data(), count) == 1;
    file.Close();
    if (found.found() && (!read || UserNumberOf(bytes) != user_number)) continue;
    if (read) last = bytes;
    break;
  }
  lookup.RecordFound = found.found();
  lookup.RecordIndex = found.index;
  if (!found.found() && found.first_seen.changed_ns < began_ns - kSettledNs) {
    lookup.free_slots = FreeSlotsSeen{first_free >= 0 ? first_free : found.count, found.first_seen};
  }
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

void ReadRecordsAt(const std::filesystem::path& path, std::span<const int32_t> places,
                   const RecordVisit& visit) {
  File file = OpenForRead(path);
  std::vector<uint8_t> block;
  std::vector<int32_t> read;  // the places of the block that the file holds
  for (size_t from = 0; from < places.size(); from += kBlock) {
    const size_t n = std::min(places.size() - from, static_cast<size_t>(kBlock));
    block.resize(n * kRecordSize);
    read.clear();
    if (from == 0) {
      LockShared(file);
    } else {
      file.Lock(kLockTimeoutMs);
    }
    try {
      const int32_t count = WholeRecords(file.Size());
      for (const int32_t place : places.subspan(from, n)) {
        if (place < 0 || place >= count) continue;
        file.Seek(Position(place));
        file.ReadExact(block.data() + read.size() * kRecordSize, kRecordSize);
        read.push_back(place);
      }
    } catch (...) {
      file.Unlock();
      throw;
    }
    file.Unlock();
    for (size_t i = 0; i < read.size(); ++i) {
      if (visit(read[i], std::span<const uint8_t, kRecordSize>(block.data() + i * kRecordSize,
                                                               kRecordSize))) {
        return;
      }
    }
  }
  file.Close();
}

int32_t RecordCount(const std::filesystem::path& path) {
  File file = OpenForRead(path);
  int32_t count = 0;
  ReadBlock(file, 0, 0, nullptr, count);
  file.Close();
  return count;
}

void WriteRecord(const std::filesystem::path& path, int32_t index,
                 std::span<const uint8_t, kRecordSize> bytes) {
  File file = OpenForWrite(path);
  bool sync = false;
  {
    WriteLock lock(file);
    sync = WriteRecordDurably(file, index, bytes);
  }
  if (sync) file.Sync();
  file.Close();
}

HeldRecordWrite WriteHeldRecord(const std::filesystem::path& path, int32_t index,
                                int16_t user_number, std::span<const uint8_t, kRecordSize> bytes) {
  HeldRecordWrite result;
  File file = OpenForWrite(path);
  bool sync = false;
  {
    WriteLock lock(file);
    result.count = WholeRecords(file.Size());
    result.in_file = index >= 0 && index < result.count;
    if (result.in_file) {
      file.Seek(Position(index));
      file.ReadExact(result.before.data(), result.before.size());
      if (UserNumberOf(result.before) == user_number) {
        sync = WriteRecordDurably(file, index, bytes);
        result.written = true;
      }
    }
  }
  if (sync) file.Sync();
  file.Close();
  return result;
}

bool ChangeCallerRecord(const std::filesystem::path& path, int16_t user_number,
                        const std::function<bool(RecordBytes& bytes)>& change, RecordBytes& bytes) {
  File file = OpenForWrite(path);
  for (;;) {
    const ScanResult found = Scan(path, 0, [&](int32_t, std::span<const uint8_t, kRecordSize> b) {
      return UserNumberOf(b) == user_number;
    });
    if (!found.found()) return false;
    WriteLock lock(file);
    // The record may have moved since it was found (deleted, and the caller saved anew).
    if (found.index >= WholeRecords(file.Size()) || UserAt(file, found.index) != user_number) {
      continue;
    }
    file.Seek(Position(found.index));
    file.ReadExact(bytes.data(), bytes.size());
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
    dropped = size % static_cast<int64_t>(kRecordSize);
    if (dropped != 0) {
      RefuseCut(file);
      SignalHold hold;
      file.Truncate(size - dropped);
      file.Sync();
      ReportRepair(path, Repair::kPartialRecordDropped);
    }
  }
  file.Close();
  return dropped;
}

}  // namespace dwx
