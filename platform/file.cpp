#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/lock_map.h"
#include "platform/lock_wait.h"

namespace dwx {

namespace {

long g_operations = 0;
long g_fail_at = 0;  // the operation count that fails, or 0
int g_fail_errno = EIO;

// Counts one file operation; true when this is the one that must fail.
bool CountOperation() {
  ++g_operations;
  if (g_fail_at != 0 && g_operations == g_fail_at) {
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
  std::string old_bytes;  // what the file held from offset on, up to its old size
  int64_t old_size;
};
struct Unsynced {
  std::filesystem::path path;
  std::vector<Undo> undos;  // oldest first
};

long g_writes = 0;
long g_crash_at = 0;
file_faults::Crash g_crash_kind = file_faults::Crash::kKill;
std::map<std::pair<dev_t, ino_t>, Unsynced> g_unsynced;
std::vector<std::filesystem::path> g_created;  // not yet synced into their directory

bool Tracking() { return g_crash_at != 0; }

// Before fd changes from offset on (a write of size bytes, or a truncation when size < 0).
void NoteChange(int fd, const std::filesystem::path& path, int64_t offset, int64_t size) {
  struct stat st {};
  if (!Tracking() || ::fstat(fd, &st) != 0) return;
  const int64_t old_size = st.st_size;
  const int64_t end = size < 0 ? old_size : std::min(old_size, offset + size);
  std::string old_bytes(static_cast<size_t>(std::max<int64_t>(0, end - offset)), '\0');
  if (!old_bytes.empty() &&
      ::pread(fd, old_bytes.data(), old_bytes.size(), static_cast<off_t>(offset)) !=
          static_cast<ssize_t>(old_bytes.size())) {
    old_bytes.clear();
  }
  Unsynced& u = g_unsynced[{st.st_dev, st.st_ino}];
  u.path = path;
  u.undos.push_back({offset, std::move(old_bytes), old_size});
}

void PlayPowerLoss() {
  for (auto& [key, u] : g_unsynced) {
    const int fd = ::open(u.path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    for (auto it = u.undos.rbegin(); it != u.undos.rend(); ++it) {
      if (!it->old_bytes.empty() && ::pwrite(fd, it->old_bytes.data(), it->old_bytes.size(),
                                             static_cast<off_t>(it->offset)) < 0) {
        break;
      }
      if (::ftruncate(fd, static_cast<off_t>(it->old_size)) != 0) break;
    }
    ::close(fd);
  }
  for (const auto& path : g_created) ::unlink(path.c_str());
}

// Counts one write, truncation or sync that went through; the crash comes after the k-th.
void CountWrite() {
  if (++g_writes != g_crash_at || !Tracking()) return;
  if (g_crash_kind == file_faults::Crash::kPowerLoss) PlayPowerLoss();
  _exit(file_faults::kCrashExit);
}

void NoteSynced(int fd) {
  struct stat st {};
  if (Tracking() && ::fstat(fd, &st) == 0) g_unsynced.erase({st.st_dev, st.st_ino});
}

void Count(const char* op, const std::filesystem::path& path) {
  if (CountOperation()) Fail(op, path, g_fail_errno);
}

int64_t NowMs() { return SystemClock().MonotonicMs(); }

// Locks go through the open file description, so that two opens in one process exclude each
// other as two processes do. Their places are in platform/lock_map.h.
int SetLock(int fd, short type, const locks::ByteRange& range, bool wait = false) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(range.start);
  fl.l_len = static_cast<off_t>(range.length);
  fl.l_pid = 0;
  return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
}

// The writers' gate and the records, which Unlock releases together.
constexpr locks::ByteRange kGateAndRecords{0, locks::kGateByte + 1, 0};

// Waits in the kernel for the lock until the deadline.
void WaitLock(int fd, const std::filesystem::path& path, short type, const locks::ByteRange& range,
              int64_t deadline) {
  const int64_t left = deadline - NowMs();
  const int err = TakeLock(static_cast<int>(std::max<int64_t>(0, left)),
                           [&](bool wait) { return SetLock(fd, type, range, wait); });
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
void Reset() {
  g_operations = 0;
  g_fail_at = 0;
  g_writes = 0;
  g_crash_at = 0;
  g_unsynced.clear();
  g_created.clear();
}
}  // namespace file_faults

File::File(const std::filesystem::path& path, Mode mode, bool regular_only, bool no_link)
    : path_(path) {
  Count("open", path_);
  int flags = O_CLOEXEC | (regular_only ? O_NONBLOCK : 0) | (no_link ? O_NOFOLLOW : 0);
  switch (mode) {
    case Mode::Read:
      flags |= O_RDONLY;
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::Create:
    case Mode::CreatePrivate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case Mode::OpenOrCreate:
      flags |= O_RDWR | O_CREAT;
      break;
  }
  struct stat before {};
  const bool creating = Tracking() && (flags & O_CREAT) != 0 && ::stat(path_.c_str(), &before) != 0;
  int fd;
  do {
    fd = ::open(path_.c_str(), flags, mode == Mode::CreatePrivate ? 0600 : 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && regular_only && errno == EISDIR) Fail("read", path_, EINVAL);
  if (fd < 0) Fail("open", path_, errno);
  fd_ = fd;
  read_only_ = mode == Mode::Read;
  if (creating) g_created.push_back(path_);
  if (regular_only) {
    // A refused file is closed here: the destructor does not run for a constructor that throws.
    struct stat st {};
    const char* op = nullptr;
    int err = 0;
    if (::fstat(fd_, &st) != 0) {
      op = "read";
      err = errno;
    } else if (!S_ISREG(st.st_mode)) {
      op = "read";
      err = EINVAL;
    } else if (::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
      op = "open";
      err = errno;
    }
    if (op) {
      ::close(fd_);
      fd_ = -1;
      Fail(op, path_, err);
    }
  }
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), read_only_(other.read_only_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    read_only_ = other.read_only_;
    other.fd_ = -1;
  }
  return *this;
}

size_t File::Read(void* data, size_t size) {
  Count("read", path_);
  auto* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, p + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      Fail("read", path_, errno);
    }
  }
  return done;
}

void File::ReadExact(void* data, size_t size) {
  if (Read(data, size) != size) Fail("read", path_, 0);
}

void File::Write(const void* data, size_t size) {
  Count("write", path_);
  if (Tracking()) NoteChange(fd_, path_, ::lseek(fd_, 0, SEEK_CUR), static_cast<int64_t>(size));
  if (Tracking() && g_writes + 1 == g_crash_at && g_crash_kind == file_faults::Crash::kTornWrite) {
    size /= 2;
  }
  auto* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, p + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      Fail("write", path_, ENOSPC);
    } else if (errno != EINTR) {
      Fail("write", path_, errno);
    }
  }
  CountWrite();
}

bool File::SetOwnerAndMode(uint32_t uid, uint32_t gid, uint32_t mode) {
  Count("chmod", path_);
  // The owner first: a change of owner clears the set-user and set-group bits.
  if (::fchown(fd_, uid, gid) != 0) {
    if (errno == EPERM) return false;
    Fail("chmod", path_, errno);
  }
  if (::fchmod(fd_, mode & 07777) != 0) Fail("chmod", path_, errno);
  return true;
}

void File::Truncate(int64_t size) {
  Count("write", path_);
  if (Tracking()) NoteChange(fd_, path_, size, -1);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail("write", path_, errno);
  CountWrite();
}

void File::Seek(int64_t offset) {
  Count("seek", path_);
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail("seek", path_, errno);
}

int64_t File::Size() {
  Count("seek", path_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail("seek", path_, errno);
  return static_cast<int64_t>(st.st_size);
}

File::Status File::Stat() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail("seek", path_, errno);
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void File::Sync() {
  Count("write", path_);
  if (::fsync(fd_) != 0 && errno != EINVAL) Fail("write", path_, errno);
  NoteSynced(fd_);
  CountWrite();
}

void File::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail("write", path_, errno);
}

void File::Lock(int timeout_ms) {
  Count("lock", path_);
  const int64_t deadline = NowMs() + timeout_ms;
  if (read_only_) {
    // A reader only looks at the gate, which a writer holds while it waits: while a writer holds
    // it, no reader comes in; the reader sleeps until the gate is free (taking it shared for a
    // moment) and looks again.
    for (;;) {
      struct flock gate {};
      gate.l_type = F_RDLCK;
      gate.l_whence = SEEK_SET;
      gate.l_start = static_cast<off_t>(locks::kWritersGate.start);
      gate.l_len = static_cast<off_t>(locks::kWritersGate.length);
      if (fcntl(fd_, F_OFD_GETLK, &gate) != 0) Fail("lock", path_, errno);
      if (gate.l_type == F_UNLCK) {
        // A writer that came meanwhile may hold the records: wait for them.
        WaitLock(fd_, path_, F_RDLCK, locks::kRecords, deadline);
        return;
      }
      WaitLock(fd_, path_, F_RDLCK, locks::kWritersGate, deadline);
      SetLock(fd_, F_UNLCK, locks::kWritersGate);
    }
  }
  WaitLock(fd_, path_, F_WRLCK, locks::kWritersGate, deadline);
  try {
    WaitLock(fd_, path_, F_WRLCK, locks::kRecords, deadline);
  } catch (const IoError&) {
    SetLock(fd_, F_UNLCK, kGateAndRecords);
    throw;
  }
}

bool File::TryLock() {
  Count("lock", path_);
  if (read_only_) {
    struct flock gate {};
    gate.l_type = F_RDLCK;
    gate.l_whence = SEEK_SET;
    gate.l_start = static_cast<off_t>(locks::kWritersGate.start);
    gate.l_len = static_cast<off_t>(locks::kWritersGate.length);
    if (fcntl(fd_, F_OFD_GETLK, &gate) != 0) Fail("lock", path_, errno);
    return gate.l_type == F_UNLCK && SetLock(fd_, F_RDLCK, locks::kRecords) == 0;
  }
  if (SetLock(fd_, F_WRLCK, locks::kWritersGate) != 0) return false;
  if (SetLock(fd_, F_WRLCK, locks::kRecords) == 0) return true;
  SetLock(fd_, F_UNLCK, kGateAndRecords);
  return false;
}

bool File::WaitForWriters(int timeout_ms) {
  const int err = TakeLock(
      timeout_ms, [&](bool wait) { return SetLock(fd_, F_RDLCK, locks::kWritersGate, wait); });
  if (err == 0) SetLock(fd_, F_UNLCK, locks::kWritersGate);
  return err == 0;
}

void File::Unlock() {
  if (fd_ >= 0) SetLock(fd_, F_UNLCK, kGateAndRecords);
}

void File::LockSearch(int timeout_ms) {
  Count("lock", path_);
  WaitLock(fd_, path_, F_WRLCK, locks::kSearch, NowMs() + timeout_ms);
}

bool File::TryLockSearch() {
  Count("lock", path_);
  return SetLock(fd_, F_WRLCK, locks::kSearch) == 0;
}

void File::WaitSearch(int timeout_ms) {
  Count("lock", path_);
  WaitLock(fd_, path_, F_RDLCK, locks::kSearch, NowMs() + timeout_ms);
  SetLock(fd_, F_UNLCK, locks::kSearch);
}

void File::UnlockSearch() {
  if (fd_ >= 0) SetLock(fd_, F_UNLCK, locks::kSearch);
}

bool File::ReadTextLine(std::string& line) {
  Count("read", path_);
  line.clear();
  bool any = false;
  char chunk[256];
  for (;;) {
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("read", path_, errno);
    }
    if (n == 0) break;
    any = true;
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] != '\n') continue;
      line.append(chunk, static_cast<size_t>(i));
      // Give back what follows the line end: the next line reads it again.
      if (i + 1 < n && ::lseek(fd_, static_cast<off_t>(i + 1 - n), SEEK_CUR) < 0) {
        Fail("read", path_, errno);
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.append(chunk, static_cast<size_t>(n));
  }
  return any;
}

void RemoveFile(const std::filesystem::path& path) {
  Count("remove", path);
  if (::unlink(path.c_str()) != 0) Fail("remove", path, errno);
}

void SyncDirectory(const std::filesystem::path& dir) {
  Count("write", dir);
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail("write", dir, errno);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0 && err != EINVAL) Fail("write", dir, err);
  if (Tracking()) {
    std::error_code ec;
    std::erase_if(g_created, [&](const std::filesystem::path& p) {
      return std::filesystem::equivalent(p.parent_path(), dir, ec);
    });
  }
  CountWrite();
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  Count("rename", from);
  if (std::rename(from.c_str(), to.c_str()) != 0) Fail("rename", from, errno);
}

}  // namespace dwx
