#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/file_system.h"
#include "platform/lock_map.h"
#include "platform/lock_order.h"
#include "platform/lock_wait.h"

namespace dwx {

namespace {

namespace sys = file_system;

// Runs on whether or not a failure is armed, since FailOperation counts from its current value.
long g_operations = 0;
long g_fail_at = 0;  // the operation count that fails, or 0
int g_fail_errno = EIO;

// Counts one file operation; true when this is the one that must fail.
bool CountOperation() {
  ++g_operations;
  if (g_fail_at != 0 && g_operations == g_fail_at) {
    // Disarmed as it fires, so each arming causes one failure and later operations go through.
    g_fail_at = 0;
    return true;
  }
  return false;
}

[[noreturn]] void Fail(const char* op, const std::filesystem::path& path, int err) {
  throw IoError{op, path.string(), err};
}

// The crash layer: armed by CrashAfter, it counts writes, truncations and syncs, and keeps
// what each unsynced write replaced so that a power cut can be played.
struct Undo {
  int64_t offset;
  // Empty when the change only adds past the old end, or when the old bytes could not be read.
  std::string old_bytes;  // what the file held from offset on, up to its old size
  int64_t old_size;
};
// Kept per device and inode, so changes made through different File objects or paths to one file
// share a single history.
struct Unsynced {
  std::filesystem::path path;
  std::vector<Undo> undos;  // oldest first
};

long g_writes = 0;
long g_crash_at = 0;
file_faults::Crash g_crash_kind = file_faults::Crash::kKill;
std::map<std::pair<uint64_t, uint64_t>, Unsynced> g_unsynced;
std::vector<std::filesystem::path> g_created;  // not yet synced into their directory

bool Tracking() { return g_crash_at != 0; }

// Before fd changes from offset on (a write of size bytes, or a truncation when size < 0).
void NoteChange(int fd, const std::filesystem::path& path, int64_t offset, int64_t size) {
  sys::Identity st{};
  if (!Tracking() || sys::Stat(fd, st) != 0) return;
  const int64_t old_size = st.size;
  // Only bytes that existed can be lost. In a 100-byte file, a write of 30 at 90 ends at min(100,
  // 120) and saves 10 bytes; truncating to 40 saves the 60 from there on. A write starting past
  // the end gives a negative length, which becomes 0.
  const int64_t end = size < 0 ? old_size : std::min(old_size, offset + size);
  std::string old_bytes(static_cast<size_t>(std::max<int64_t>(0, end - offset)), '\0');
  if (!old_bytes.empty() && sys::ReadAt(fd, old_bytes.data(), old_bytes.size(), offset) !=
                                static_cast<long long>(old_bytes.size())) {
    old_bytes.clear();
  }
  Unsynced& u = g_unsynced[{st.device, st.inode}];
  u.path = path;
  u.undos.push_back({offset, std::move(old_bytes), old_size});
}

void PlayPowerLoss() {
  for (auto& [key, u] : g_unsynced) {
    bool refused = false;
    const int fd = sys::Open(u.path, {.write = true}, refused);
    if (fd < 0) continue;
    // Newest first, so where writes overlapped, the oldest bytes are put back last and win.
    for (auto it = u.undos.rbegin(); it != u.undos.rend(); ++it) {
      if (!it->old_bytes.empty() &&
          sys::WriteAt(fd, it->old_bytes.data(), it->old_bytes.size(), it->offset) < 0) {
        break;
      }
      // Cuts off what the write added past the old end, or restores the length after a truncation.
      if (sys::Truncate(fd, it->old_size) != 0) break;
    }
    sys::Close(fd);
  }
  // A new file whose directory entry was never synced disappears altogether.
  for (const auto& path : g_created) sys::Remove(path);
}

// Counts one write, truncation or sync that went through; the crash comes after the k-th.
void CountWrite() {
  // Counts even when no crash is armed, because CrashAfter works from the current total.
  if (++g_writes != g_crash_at || !Tracking()) return;
  if (g_crash_kind == file_faults::Crash::kPowerLoss) PlayPowerLoss();
  sys::EndProcess(file_faults::kCrashExit);
}

// Synced data survives a power cut, so the file's history is dropped. Changes made after this
// start a new one.
void NoteSynced(int fd) {
  sys::Identity st{};
  if (Tracking() && sys::Stat(fd, st) == 0) g_unsynced.erase({st.device, st.inode});
}

void Count(const char* op, const std::filesystem::path& path) {
  if (CountOperation()) Fail(op, path, g_fail_errno);
}

// A wait without a timeout sleeps this long at a time.
constexpr int kLongWaitMs = 60'000;

int g_sync_delay_ms = 0;

// The lock places are in platform/lock_map.h.
// The writers' gate and the records, which Unlock releases together.
constexpr locks::ByteRange kGateAndRecords{0, locks::kGateByte + 1, 0};

bool Ranked(const locks::ByteRange& range) { return range.rank >= 0 && range.rank < 16; }

// Waits in the kernel for the lock until the deadline.
void WaitLock(int fd, const std::filesystem::path& path, sys::Lock type,
              const locks::ByteRange& range, int64_t deadline) {
  lock_order::BeforeWait(range.rank, range.name);
  const int64_t left = deadline - NowMs();
  const int err = TakeLock(static_cast<int>(std::max<int64_t>(0, left)),
                           [&](bool wait) { return sys::LockRange(fd, type, range, wait); });
  if (err != 0) Fail("lock", path, err);
}

}  // namespace

namespace file_faults {
void FailOperation(long k, int err) {
  g_fail_at = k > 0 ? g_operations + k : 0;
  g_fail_errno = err;
}
long OperationCount() { return g_operations; }
void CrashAfter(long k, Crash kind) {
  g_crash_at = k > 0 ? g_writes + k : 0;
  g_crash_kind = kind;
  g_unsynced.clear();
  g_created.clear();
}
long WriteOperationCount() { return g_writes; }
void DelaySyncs(int ms) { g_sync_delay_ms = ms; }
void Reset() {
  g_operations = 0;
  g_fail_at = 0;
  g_writes = 0;
  g_crash_at = 0;
  g_unsynced.clear();
  g_created.clear();
  g_sync_delay_ms = 0;
}
}  // namespace file_faults

File::File(const std::filesystem::path& path, Mode mode, bool regular_only, bool no_link)
    : path_(path) {
  // Comes before the open, so an injected failure neither creates nor empties the file.
  Count("open", path_);
  sys::OpenHow how;
  how.regular_only = regular_only;
  how.no_link = no_link;
  how.write = mode != Mode::Read;
  how.create = mode == Mode::Create || mode == Mode::CreatePrivate || mode == Mode::OpenOrCreate ||
               mode == Mode::CreateNew;
  how.exclusive = mode == Mode::CreateNew;
  how.truncate = mode == Mode::Create || mode == Mode::CreatePrivate;
  how.owner_only = mode == Mode::CreatePrivate;
  std::error_code ec;
  // Has to be asked before Open, which would make the file and hide that it is new.
  const bool creating = Tracking() && how.create && !std::filesystem::exists(path_, ec);
  bool refused_kind = false;
  // A refused file is closed by Open: the destructor does not run for a constructor that throws.
  const int fd = sys::Open(path_, how, refused_kind);
  // A file turned down for its kind is reported as a failed "read", other failures as "open".
  if (fd < 0) Fail(refused_kind ? "read" : "open", path_, errno);
  fd_ = fd;
  // Lock and TryLock choose between the reader's and the writer's way by this.
  read_only_ = mode == Mode::Read;
  if (creating) g_created.push_back(path_);
}

void RefuseFile(const std::filesystem::path& path, const std::string& why) {
  throw IoError{"open", path.string(), EINVAL, why};
}

File::File(const std::filesystem::path& path, FileKind kind, Mode mode) : path_(path) {
  Count("open", path_);
  const FileUse use = mode == Mode::Read ? FileUse::kRead : FileUse::kWrite;
  // What is there is looked at first, so that a device or a FIFO is never opened at all, and
  // what was opened again, in case it was swapped meanwhile.
  const FileFacts before = LookAt(path_, kind);
  if (const auto why = KindProblem(before, kind, use)) RefuseFile(path_, *why);
  sys::OpenHow how;
  how.nonblocking = true;
  how.no_link = !RuleOf(kind).follow_link;
  how.write = mode != Mode::Read;
  how.create = mode != Mode::Read && mode != Mode::ReadWrite;
  how.exclusive = mode == Mode::CreateNew || mode == Mode::CreateNewPrivate;
  how.owner_only = mode == Mode::CreatePrivate || mode == Mode::CreateNewPrivate;
  std::error_code ec;
  const bool creating = Tracking() && how.create && !std::filesystem::exists(path_, ec);
  bool refused_kind = false;
  const int fd = sys::Open(path_, how, refused_kind);
  if (fd < 0) {
    const int err = errno;
    if (const auto why = KindProblem(LookAt(path_, kind), kind, use)) RefuseFile(path_, *why);
    Fail("open", path_, err);
  }
  // Closes fd unless the open is kept.
  struct Pending {
    int fd;
    ~Pending() {
      if (fd >= 0) sys::Close(fd);
    }
  } pending{fd};
  sys::PathFacts opened{};
  if (sys::FactsOf(fd, opened) != 0) Fail("open", path_, errno);
  const FileFacts facts{opened.form, opened.links, opened.size, before.through_link};
  if (const auto why = KindProblem(facts, kind, use)) RefuseFile(path_, *why);
  if (sys::MakeBlocking(fd) != 0) Fail("open", path_, errno);
  // Cut only once it is known to be what it must be.
  if ((mode == Mode::Create || mode == Mode::CreatePrivate) && opened.size != 0 &&
      sys::Truncate(fd, 0) != 0) {
    Fail("write", path_, errno);
  }
  pending.fd = -1;
  fd_ = fd;
  read_only_ = mode == Mode::Read;
  through_link_ = before.through_link;
  if (creating) g_created.push_back(path_);
}

File::~File() { CloseDescriptor(); }

File::File(File&& other) noexcept
    : fd_(other.fd_),
      path_(std::move(other.path_)),
      read_only_(other.read_only_),
      through_link_(other.through_link_),
      held_ranks_(other.held_ranks_) {
  other.fd_ = -1;
  other.held_ranks_ = 0;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    CloseDescriptor();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    read_only_ = other.read_only_;
    through_link_ = other.through_link_;
    held_ranks_ = other.held_ranks_;
    other.fd_ = -1;
    other.held_ranks_ = 0;
  }
  return *this;
}

void File::Hold(const locks::ByteRange& range) {
  if (!Ranked(range) || (held_ranks_ & (1u << range.rank)) != 0) return;
  held_ranks_ |= 1u << range.rank;
  lock_order::Taken(range.rank, range.name);
}

void File::Let(const locks::ByteRange& range) {
  if (!Ranked(range) || (held_ranks_ & (1u << range.rank)) == 0) return;
  held_ranks_ &= ~(1u << range.rank);
  lock_order::Released(range.rank);
}

void File::LetAll() {
  for (int rank = 0; rank < 16; ++rank) {
    if ((held_ranks_ & (1u << rank)) != 0) lock_order::Released(rank);
  }
  held_ranks_ = 0;
}

// Closing lets every lock of the open go.
void File::CloseDescriptor() {
  LetAll();
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
}

// Goes on after partial reads, so a count below size means the end of the file. It counts as one
// operation however many system calls it takes.
size_t File::Read(void* data, size_t size) {
  Count("read", path_);
  auto* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    const long long n = sys::ReadSome(fd_, p + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else {
      Fail("read", path_, errno);
    }
  }
  return done;
}

void File::ReadExact(void* data, size_t size) {
  // The 0 marks a short read, for which there is no errno.
  if (Read(data, size) != size) Fail("read", path_, 0);
}

void File::Write(const void* data, size_t size) {
  Count("write", path_);
  // The old bytes must be saved before the loop overwrites them.
  if (Tracking()) NoteChange(fd_, path_, sys::Tell(fd_), static_cast<int64_t>(size));
  // CountWrite has not run yet, hence the + 1. If this is the write to tear, a 512-byte record
  // gets only its first 256 bytes, and CountWrite below then ends the process.
  if (Tracking() && g_writes + 1 == g_crash_at && g_crash_kind == file_faults::Crash::kTornWrite) {
    size /= 2;
  }
  auto* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const long long n = sys::WriteSome(fd_, p + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      // Without this, a write that makes no progress would loop forever; it is reported as a full
      // disk.
      Fail("write", path_, ENOSPC);
    } else {
      Fail("write", path_, errno);
    }
  }
  CountWrite();
}

// Only a negative result throws. A positive one is returned as false, so the caller must look at
// the return value.
bool File::SetOwnerAndMode(uint32_t uid, uint32_t gid, uint32_t mode) {
  Count("chmod", path_);
  const int r = sys::SetOwnerAndMode(fd_, uid, gid, mode);
  if (r < 0) Fail("chmod", path_, errno);
  return r == 0;
}

void File::Truncate(int64_t size) {
  Count("write", path_);
  // The size of -1 tells NoteChange to save everything from the new end to the old one.
  if (Tracking()) NoteChange(fd_, path_, size, -1);
  if (sys::Truncate(fd_, size) != 0) Fail("write", path_, errno);
  CountWrite();
}

void File::Seek(int64_t offset) {
  Count("seek", path_);
  if (sys::SeekTo(fd_, offset) != 0) Fail("seek", path_, errno);
}

int64_t File::Size() {
  Count("seek", path_);
  sys::Identity st{};
  if (sys::Stat(fd_, st) != 0) Fail("seek", path_, errno);
  return st.size;
}

// Unlike Size, this is not counted, so calling it does not shift which operation an armed failure
// hits.
File::Status File::Stat() {
  sys::Identity st{};
  if (sys::Stat(fd_, st) != 0) Fail("seek", path_, errno);
  return {st.device, st.inode, st.size, st.changed_ns};
}

void File::Sync() {
  Count("write", path_);
  if (g_sync_delay_ms > 0) SystemClock().SleepMs(g_sync_delay_ms);
  if (sys::Sync(fd_) != 0) Fail("write", path_, errno);
  NoteSynced(fd_);
  CountWrite();
}

void File::SyncData() {
  Count("write", path_);
  if (sys::SyncData(fd_) != 0) Fail("write", path_, errno);
  NoteSynced(fd_);  // contents and size survive a power cut, as the fault hooks play it
  CountWrite();
}

void File::Close() {
  if (fd_ < 0) return;
  LetAll();
  int fd = fd_;
  fd_ = -1;
  if (sys::Close(fd) != 0) Fail("write", path_, errno);
}

void File::Lock(int timeout_ms) {
  Count("lock", path_);
  const int64_t deadline = NowMs() + timeout_ms;
  if (read_only_) {
    // A reader only looks at the gate, which a writer holds while it waits: while a writer holds
    // it, no reader comes in; the reader sleeps until the gate is free (taking it shared for a
    // moment) and looks again.
    for (;;) {
      const int held = sys::ExclusivelyHeld(fd_, locks::kWritersGate);
      if (held < 0) Fail("lock", path_, errno);
      if (held == 0) {
        // A writer that came meanwhile may hold the records: wait for them.
        WaitLock(fd_, path_, sys::Lock::kShared, locks::kRecords, deadline);
        Hold(locks::kRecords);
        return;
      }
      WaitLock(fd_, path_, sys::Lock::kShared, locks::kWritersGate, deadline);
      sys::UnlockRange(fd_, locks::kWritersGate);
    }
  }
  WaitLock(fd_, path_, sys::Lock::kExclusive, locks::kWritersGate, deadline);
  Hold(locks::kWritersGate);
  WaitForRecords(deadline);
}

void File::WaitForRecords(int64_t deadline) {
  try {
    WaitLock(fd_, path_, sys::Lock::kExclusive, locks::kRecords, deadline);
  } catch (const IoError&) {
    sys::UnlockRange(fd_, kGateAndRecords);
    Let(locks::kWritersGate);
    throw;
  }
  Hold(locks::kRecords);
}

bool File::LockUnlessWriter(int timeout_ms) {
  Count("lock", path_);
  const int64_t deadline = NowMs() + timeout_ms;
  if (sys::LockRange(fd_, sys::Lock::kExclusive, locks::kWritersGate, false) != 0) {
    // Held shared only by those passing it (readers getting in, savers waiting for writers):
    // in line for it then.
    const int held = sys::ExclusivelyHeld(fd_, locks::kWritersGate);
    if (held < 0) Fail("lock", path_, errno);
    if (held == 1) return false;
    WaitLock(fd_, path_, sys::Lock::kExclusive, locks::kWritersGate, deadline);
  }
  Hold(locks::kWritersGate);
  WaitForRecords(deadline);
  return true;
}

bool File::TryLock() {
  Count("lock", path_);
  if (read_only_) {
    const int held = sys::ExclusivelyHeld(fd_, locks::kWritersGate);
    if (held < 0) Fail("lock", path_, errno);
    if (held != 0 || sys::LockRange(fd_, sys::Lock::kShared, locks::kRecords, false) != 0) {
      return false;
    }
    Hold(locks::kRecords);
    return true;
  }
  if (sys::LockRange(fd_, sys::Lock::kExclusive, locks::kWritersGate, false) != 0) return false;
  if (sys::LockRange(fd_, sys::Lock::kExclusive, locks::kRecords, false) == 0) {
    Hold(locks::kWritersGate);
    Hold(locks::kRecords);
    return true;
  }
  sys::UnlockRange(fd_, kGateAndRecords);
  return false;
}

bool File::WaitForWriters(int timeout_ms) {
  lock_order::BeforeWait(locks::kWritersGate.rank, locks::kWritersGate.name);
  const int err = TakeLock(timeout_ms, [&](bool wait) {
    return sys::LockRange(fd_, sys::Lock::kShared, locks::kWritersGate, wait);
  });
  if (err == 0) sys::UnlockRange(fd_, locks::kWritersGate);
  return err == 0;
}

void File::Unlock() {
  if (fd_ >= 0) sys::UnlockRange(fd_, kGateAndRecords);
  Let(locks::kWritersGate);
  Let(locks::kRecords);
}

void File::LockSearch(int timeout_ms) {
  Count("lock", path_);
  WaitLock(fd_, path_, sys::Lock::kExclusive, locks::kSearch, NowMs() + timeout_ms);
  Hold(locks::kSearch);
}

bool File::TryLockSearch() {
  Count("lock", path_);
  if (sys::LockRange(fd_, sys::Lock::kExclusive, locks::kSearch, false) != 0) return false;
  Hold(locks::kSearch);
  return true;
}

// Waits for the holder of the search to finish without becoming the next one: the shared lock lets
// several waiters through together, and nothing is held on return.
void File::WaitSearch(int timeout_ms) {
  Count("lock", path_);
  WaitLock(fd_, path_, sys::Lock::kShared, locks::kSearch, NowMs() + timeout_ms);
  sys::UnlockRange(fd_, locks::kSearch);
}

void File::UnlockSearch() {
  if (fd_ >= 0) sys::UnlockRange(fd_, locks::kSearch);
  Let(locks::kSearch);
}

bool File::TryLockRange(const locks::ByteRange& range, bool shared) {
  Count("lock", path_);
  if (sys::LockRange(fd_, shared ? sys::Lock::kShared : sys::Lock::kExclusive, range, false) != 0) {
    return false;
  }
  Hold(range);
  return true;
}

void File::WaitLockRange(const locks::ByteRange& range) {
  Count("lock", path_);
  lock_order::BeforeWait(range.rank, range.name);
  for (;;) {
    const int err = TakeLock(kLongWaitMs, [&](bool wait) {
      return sys::LockRange(fd_, sys::Lock::kExclusive, range, wait);
    });
    if (err == 0) {
      Hold(range);
      return;
    }
    if (err != EAGAIN) Fail("lock", path_, err);
  }
}

void File::UnlockRange(const locks::ByteRange& range) {
  if (fd_ >= 0) sys::UnlockRange(fd_, range);
  Let(range);
}

bool File::HeldByOther(const locks::ByteRange& range) {
  Count("lock", path_);
  const int held = sys::Held(fd_, range);
  if (held < 0) Fail("lock", path_, errno);
  return held == 1;
}

// Returns false only at the end of the file with nothing read, so an empty line gives true and a
// last line without a line end is still delivered. The file must be seekable, because each chunk
// may read beyond the line.
bool File::ReadTextLine(std::string& line) {
  Count("read", path_);
  line.clear();
  bool any = false;
  char chunk[256];
  for (;;) {
    const long long n = sys::ReadSome(fd_, chunk, sizeof chunk);
    if (n < 0) Fail("read", path_, errno);
    if (n == 0) break;
    any = true;
    for (long long i = 0; i < n; ++i) {
      if (chunk[i] != '\n') continue;
      line.append(chunk, static_cast<size_t>(i));
      // Give back what follows the line end: the next line reads it again.
      if (i + 1 < n && sys::SeekBy(fd_, i + 1 - n) != 0) {
        Fail("read", path_, errno);
      }
      // Looks at the collected line, not the chunk, because the '\r' may have been the last byte
      // of the chunk before.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.append(chunk, static_cast<size_t>(n));
  }
  return any;
}

// Counts as an operation but not as a write, so FailOperation can hit it and CrashAfter cannot.
void RemoveFile(const std::filesystem::path& path) {
  Count("remove", path);
  if (sys::Remove(path) != 0) Fail("remove", path, errno);
}

void SyncDirectory(const std::filesystem::path& dir) {
  Count("write", dir);
  if (sys::SyncDirectory(dir) != 0) Fail("write", dir, errno);
  if (Tracking()) {
    std::error_code ec;
    std::erase_if(g_created, [&](const std::filesystem::path& p) {
      // Compares the directories themselves, so two spellings of the same directory match. Files
      // created in it now survive a played power cut.
      return std::filesystem::equivalent(p.parent_path(), dir, ec);
    });
  }
  CountWrite();
}

// The error names the old path only. Like RemoveFile, this leaves the write count alone.
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  Count("rename", from);
  if (sys::Rename(from, to) != 0) Fail("rename", from, errno);
}

}  // namespace dwx
