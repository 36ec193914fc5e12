#pragma once
// File access with the run time's error handling: every failure throws IoError. Every operation
// passes through one counter, so tests can make the k-th operation fail or the process crash
// after the k-th write or sync.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/file_kinds.h"
#include "platform/lock_map.h"

namespace dwx {

class File {
 public:
  // Create: make new or empty an existing file; OpenOrCreate: make new or open as it is. Both
  // read-write. CreatePrivate: as Create, but a new file is readable by its owner only.
  // CreateNew: make new only; one that is there (a link too) is IoError{"open", ..., EEXIST}.
  // CreateNewPrivate: as CreateNew, readable by its owner only.
  enum class Mode {
    Read,
    ReadWrite,
    Create,
    OpenOrCreate,
    CreatePrivate,
    CreateNew,
    CreateNewPrivate
  };

  File() = default;
  // throws IoError{"open", ...}. regular_only: anything but a regular file (a device, a pipe, a
  // directory) is refused with IoError{"read", ..., EINVAL}, and opening never waits on it.
  // no_link: a symbolic link as the last component is refused (IoError{"open", ..., ELOOP}),
  // never followed, also when the open would create the file.
  File(const std::filesystem::path& path, Mode mode, bool regular_only = false,
       bool no_link = false);
  // The one way to open a file of the game: as its kind must be (platform/file_kinds.h). What is
  // not is refused before anything is read or written (a Create mode cuts only a file that
  // passes), with IoError{"open", path, EINVAL, what it is}; opening never waits on it.
  File(const std::filesystem::path& path, FileKind kind, Mode mode);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  size_t Read(void* data, size_t size);       // may return less at the end of the file
  void ReadExact(void* data, size_t size);    // a short read is IoError{"read", ..., 0}
  void Write(const void* data, size_t size);  // one write call for the whole buffer
  void Seek(int64_t offset);
  int64_t Size();
  // Which file it is and how it stands: device, inode, size, time of the last change (ns).
  struct Status {
    uint64_t device, inode;
    int64_t size, changed_ns;
    bool operator==(const Status&) const = default;
  };
  Status Stat();
  void Truncate(int64_t size);  // counted as a write
  void Sync();                  // the file's data and size reach the disk
  // The file's data reach the disk, and its size with them, but not its times (fdatasync): as
  // durable as Sync for what the file holds, and cheaper where a write kept the size.
  void SyncData();
  // Gives the file this owner, group and mode (permission bits). False, with nothing changed,
  // when this user may not give that owner or group; other failures throw IoError{"chmod"}.
  bool SetOwnerAndMode(uint32_t uid, uint32_t gid, uint32_t mode);
  void Close();

  // The records' lock with the writers' gate (kRecords, kWritersGate of platform/lock_map.h),
  // waiting at most timeout_ms (then IoError{"lock", ...}): shared when opened with Mode::Read,
  // else exclusive. A writer waiting for its lock keeps new readers out, so readers coming and
  // going never starve it. Waits sleep until the lock is free.
  void Lock(int timeout_ms = locks::kRecords.timeout_ms);
  bool TryLock();  // the same without waiting: false when another holds it or a writer waits
  // Opened read-write: the exclusive lock as Lock takes it, unless another writer holds it;
  // false then, at once, holding nothing.
  bool LockUnlessWriter(int timeout_ms = locks::kRecords.timeout_ms);
  void Unlock();
  // Waits until no writer holds or waits for the records' lock (at most timeout_ms; false
  // then), holding nothing afterwards.
  bool WaitForWriters(int timeout_ms = locks::kWritersGate.timeout_ms);
  // The searchers' lock beside it (kSearch), exclusive; Unlock leaves it.
  void LockSearch(int timeout_ms = locks::kSearch.timeout_ms);
  bool TryLockSearch();  // false when another holds it
  // Until nobody holds it (IoError{"lock"} after the wait).
  void WaitSearch(int timeout_ms = locks::kSearch.timeout_ms);
  void UnlockSearch();
  // Another range's lock of this open (the save queue's), never waited for: false when another
  // open holds one that conflicts. HeldByOther: whether another open holds any lock in range.
  bool TryLockRange(const locks::ByteRange& range, bool shared);
  // The same range exclusive, waited for as long as another open holds it: only for a lock whose
  // holder waits for nothing meanwhile (the save queue's claims), so that the wait always ends.
  void WaitLockRange(const locks::ByteRange& range);
  void UnlockRange(const locks::ByteRange& range);
  bool HeldByOther(const locks::ByteRange& range);

  // Reads one text line (LF or CR LF ends it; the line end is dropped). False at the end of file.
  bool ReadTextLine(std::string& line);

  bool is_open() const { return fd_ >= 0; }
  // Opened by its kind through a symbolic link (only kinds that follow links).
  bool through_link() const { return through_link_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  // Holding the gate: the records exclusive, else (at the deadline) both let go and IoError.
  void WaitForRecords(int64_t deadline);
  // The ranks of the lock map this open holds (platform/lock_order.h).
  void Hold(const locks::ByteRange& range);
  void Let(const locks::ByteRange& range);
  void LetAll();
  void CloseDescriptor();

  int fd_ = -1;
  std::filesystem::path path_;
  bool read_only_ = false;  // opened with Mode::Read: Lock takes a shared lock
  bool through_link_ = false;
  unsigned held_ranks_ = 0;  // bit r: a lock of rank r
};

// The refusal of a file that is not what its kind must be: IoError{"open", path, EINVAL, why}.
[[noreturn]] void RefuseFile(const std::filesystem::path& path, const std::string& why);

void RemoveFile(const std::filesystem::path& path);  // IoError{"remove"}
void RenameFile(const std::filesystem::path& from,
                const std::filesystem::path& to);  // IoError{"rename"}
// Makes the directory's entries (a file just created in it) reach the disk. IoError{"write"}.
void SyncDirectory(const std::filesystem::path& dir);

// Test hooks, process-wide (see Context).
// FailOperation: make the k-th file operation from now (1 = the next one) fail with err; 0 turns
// it off. OperationCount tells how many operations ran since the last reset.
// CrashAfter: the process ends with kCrashExit right after the k-th write, truncation or sync
// from now (Write, Truncate, Sync, SyncData, SyncDirectory). With kPowerLoss, what was written but
// not yet synced is undone first (contents, sizes and files created since their directory's last
// sync), as the disk would hold it after a power cut; with kKill everything written stays, as after
// kill -9; with kTornWrite the k-th operation, when it is a write, stops halfway first, as a
// write killed between two pages. WriteOperationCount counts those operations since the last
// reset. DelaySyncs: every Sync sleeps ms first, as on a slow disk (0: not).
namespace file_faults {
enum class Crash { kKill, kPowerLoss, kTornWrite };
constexpr int kCrashExit = 86;
void FailOperation(long k, int err = EIO);
long OperationCount();
void CrashAfter(long k, Crash kind);
long WriteOperationCount();
void DelaySyncs(int ms);
void Reset();
}  // namespace file_faults

}  // namespace dwx
