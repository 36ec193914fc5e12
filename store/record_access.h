#pragma once
// The character file's records under its locks: the opens, the shared and exclusive locks and
// the reads a block at a time, shared by the file's reads and writes (store/character_file.cpp)
// and the search for a new record's slot (store/slot_search.cpp). Not for other callers.

#include <cstdint>
#include <filesystem>

#include "platform/file.h"
#include "platform/lock_map.h"
#include "store/store.h"

namespace dwx::record_access {

inline constexpr int kLockTimeoutMs = locks::kRecords.timeout_ms;
// Records read under one hold of the shared lock: a writer waits at most for one such block.
inline constexpr int32_t kBlock = 256;

int64_t Position(int32_t index);

// As a character file must be (platform/file_kinds.h): a link is followed, but the file is
// never written while it has a second name, nor anything but a regular file opened.
File OpenForRead(const std::filesystem::path& path);
File OpenForWrite(const std::filesystem::path& path);

// Refuses (the open's IoError) what would cut the file, or write over bytes that are not whole
// records of it, when it was opened through a symbolic link: what lies past its records there
// may be another's.
void RefuseCut(const File& file);

// For a lock taken already (File::LockUnlessWriter): the guard takes it over.
struct Taken {};

// Releases the lock however the block is left.
class LockGuard {
 public:
  explicit LockGuard(File& file);
  LockGuard(File& file, Taken) : file_(file) {}
  ~LockGuard();
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  File& file_;
};

// The exclusive lock of a file open read-write, with the journal recovered.
class WriteLock {
 public:
  explicit WriteLock(File& file);
  WriteLock(File& file, Taken);

 private:
  LockGuard lock_;
};

// Takes the shared lock of a file open read-only. A write that did not finish is recovered
// first, under the exclusive lock of another open.
void LockShared(File& file);

// Reads up to n records from first on under one hold of the shared lock. recover: a write left
// unfinished is recovered first (a scan that goes on does so only at its first block: what it
// decides on, it reads again so). status: how the file stood under that lock.
int32_t ReadBlock(File& file, int32_t first, int32_t n, uint8_t* out, int32_t& count,
                  bool recover = true, File::Status* status = nullptr);

struct ScanResult {
  int32_t index;              // where visit returned true, or count
  int32_t count;              // the number of records when the scan ended
  File::Status first_seen{};  // how the file stood when its first block was read
  bool found() const { return index < count; }
};

ScanResult Scan(const std::filesystem::path& path, int32_t first, const RecordVisit& visit);

int16_t UserAt(File& file, int32_t index);

}  // namespace dwx::record_access
