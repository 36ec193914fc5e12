#include "platform/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

namespace dwx::file_system {

namespace {

// The errno nearest to the system's error.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    // A range locked by someone else becomes EAGAIN, which TakeLock counts as busy and tries
    // again.
    case ERROR_LOCK_VIOLATION:
    case ERROR_IO_PENDING:
      return EAGAIN;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    default:
      return EIO;
  }
}

// Must come straight after the failing call, since another system call in between may replace the
// last error.
int Failed() {
  errno = ErrnoOf(GetLastError());
  return -1;
}

// The handle still belongs to the descriptor, so it is used here but not closed.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Splits the offset into 32-bit halves: 0x100000010 gives OffsetHigh 1 and Offset 0x10.
OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

DWORD Low(int64_t n) { return static_cast<DWORD>(static_cast<uint64_t>(n) & 0xFFFFFFFFu); }
DWORD High(int64_t n) { return static_cast<DWORD>(static_cast<uint64_t>(n) >> 32); }

// One call moves at most 1 GiB, so a 3 GiB request comes back short and the caller has to go on
// from there. A bare cast would turn 4 GiB into 0.
DWORD Chunk(size_t size) { return static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30)); }

// The ranges each descriptor holds locked: Windows unlocks only a range exactly as it was locked,
// where the callers unlock a span that covers several.
std::mutex g_locks_mutex;
std::map<int, std::vector<locks::ByteRange>> g_held;

}  // namespace

int Open(const std::filesystem::path& path, const OpenHow& how, bool& refused_kind) {
  refused_kind = false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (how.create && how.exclusive) {
      errno = EEXIST;
      return -1;
    }
    if (how.no_link && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      errno = ELOOP;
      return -1;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      refused_kind = how.regular_only;
      errno = how.regular_only ? EINVAL : EISDIR;
      return -1;
    }
  }
  const DWORD access =
      how.write && how.write_only ? GENERIC_WRITE : GENERIC_READ | (how.write ? GENERIC_WRITE : 0);
  // Shared like a POSIX file: other nodes read, write, rename and remove it beside us; the byte
  // range locks keep them apart.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const DWORD disposition = how.create && how.exclusive ? CREATE_NEW
                            : how.create ? (how.truncate ? CREATE_ALWAYS : OPEN_ALWAYS)
                                         : (how.truncate ? TRUNCATE_EXISTING : OPEN_EXISTING);
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (how.no_link ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failed();
  if (how.regular_only && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    refused_kind = true;
    errno = EINVAL;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), !how.write       ? _O_RDONLY
                                                                : how.write_only ? _O_WRONLY
                                                                                 : _O_RDWR);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

namespace {

// A name's facts from its attributes: a reparse point is a link, a directory a directory.
FileForm FormOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileForm::kSymbolicLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileForm::kDirectory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return FileForm::kCharacterDevice;
  return FileForm::kRegular;
}

int FactsOfHandle(HANDLE h, PathFacts& facts) {
  switch (GetFileType(h)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      facts = {FileForm::kFifo, 1, 0};
      return 0;
    case FILE_TYPE_CHAR:
      facts = {FileForm::kCharacterDevice, 1, 0};
      return 0;
    default:
      facts = {FileForm::kOther, 1, 0};
      return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return Failed();
  facts.form = FormOfAttributes(info.dwFileAttributes);
  facts.links = info.nNumberOfLinks;
  facts.size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return 0;
}

}  // namespace

int LookAt(const std::filesystem::path& path, bool follow, PathFacts& facts) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failed();
  if (!follow || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    facts.form = FormOfAttributes(attributes);
    if (facts.form != FileForm::kRegular) {
      facts.links = 1;
      facts.size = 0;
      return 0;
    }
  }
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failed();
  const int rc = FactsOfHandle(h, facts);
  CloseHandle(h);
  return rc;
}

int FactsOf(int fd, PathFacts& facts) { return FactsOfHandle(HandleOf(fd), facts); }

int MakeBlocking(int) { return 0; }  // a file handle never waits to be opened

int Close(int fd) {
  {
    // Erased before _close, because the number may be given to another thread's Open as soon as it
    // is free, and that file's locks must not be mixed with these.
    const std::lock_guard<std::mutex> hold(g_locks_mutex);
    g_held.erase(fd);  // the locks go with the handle
  }
  return _close(fd) == 0 ? 0 : -1;
}

long long ReadSome(int fd, void* data, size_t size) {
  DWORD got = 0;
  if (ReadFile(HandleOf(fd), data, Chunk(size), &got, nullptr)) return got;
  // A pipe whose writer has gone reads as the end, 0 bytes, as on POSIX.
  if (GetLastError() == ERROR_HANDLE_EOF || GetLastError() == ERROR_BROKEN_PIPE) return 0;
  return Failed();
}

long long WriteSome(int fd, const void* data, size_t size) {
  DWORD wrote = 0;
  if (WriteFile(HandleOf(fd), data, Chunk(size), &wrote, nullptr)) return wrote;
  return Failed();
}

// A read or write at an offset moves a synchronous handle's offset: it is put back.
long long ReadAt(int fd, void* data, size_t size, int64_t offset) {
  const int64_t here = Tell(fd);
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  const bool ok =
      ReadFile(HandleOf(fd), data, Chunk(size), &got, &at) || GetLastError() == ERROR_HANDLE_EOF;
  // Kept before SeekTo, which may change both the last error and errno.
  const int err = ok ? 0 : ErrnoOf(GetLastError());
  // Tell gives -1 where there is no offset to put back.
  if (here >= 0) SeekTo(fd, here);
  if (!ok) {
    errno = err;
    return -1;
  }
  return got;
}

long long WriteAt(int fd, const void* data, size_t size, int64_t offset) {
  const int64_t here = Tell(fd);
  OVERLAPPED at = At(offset);
  DWORD wrote = 0;
  const bool ok = WriteFile(HandleOf(fd), data, Chunk(size), &wrote, &at);
  const int err = ok ? 0 : ErrnoOf(GetLastError());
  if (here >= 0) SeekTo(fd, here);
  if (!ok) {
    errno = err;
    return -1;
  }
  return wrote;
}

int64_t Tell(int fd) {
  LARGE_INTEGER zero{}, now{};
  if (!SetFilePointerEx(HandleOf(fd), zero, &now, FILE_CURRENT)) return Failed();
  return now.QuadPart;
}

int SeekTo(int fd, int64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  return SetFilePointerEx(HandleOf(fd), to, nullptr, FILE_BEGIN) ? 0 : Failed();
}

int SeekBy(int fd, int64_t distance) {
  LARGE_INTEGER by{};
  by.QuadPart = distance;
  return SetFilePointerEx(HandleOf(fd), by, nullptr, FILE_CURRENT) ? 0 : Failed();
}

// Sets the size without moving the descriptor's offset; a size beyond the end lengthens the file.
int Truncate(int fd, int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(HandleOf(fd), FileEndOfFileInfo, &end, sizeof end) ? 0
                                                                                       : Failed();
}

int Sync(int fd) {
  const HANDLE h = HandleOf(fd);
  if (GetFileType(h) != FILE_TYPE_DISK) return 0;  // a device or a pipe has nothing to flush
  return FlushFileBuffers(h) ? 0 : Failed();
}

// FlushFileBuffers writes the times with the data: no cheaper flush.
int SyncData(int fd) { return Sync(fd); }

int Stat(int fd, Identity& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(HandleOf(fd), &info)) return Failed();
  const uint64_t written = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime;
  // 100 ns steps since 1601: nanoseconds since 1970.
  constexpr int64_t k1601To1970 = 116444736000000000LL;
  // Volume and file index together name the file, whatever path led to it. For the time,
  // 116444736010000000 less the constant is 10000000 steps, times 100 is 1000000000 ns: one second
  // into 1970.
  id = {info.dwVolumeSerialNumber,
        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
        (static_cast<int64_t>(written) - k1601To1970) * 100};
  return 0;
}

// Windows files have no owner, group and mode bits: what may read them is the access list the
// directory passes on.
int SetOwnerAndMode(int, uint32_t, uint32_t, uint32_t) { return 0; }

int Remove(const std::filesystem::path& path) { return DeleteFileW(path.c_str()) ? 0 : Failed(); }

int Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without leave to copy, a move to another volume fails instead of becoming a copy that could
  // stop halfway.
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : Failed();
}

// A directory's entries cannot be flushed on their own; the rename that names a new file is
// written through.
int SyncDirectory(const std::filesystem::path& dir) {
  const DWORD attributes = GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failed();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = ENOTDIR;
    return -1;
  }
  return 0;
}

int LockRange(int fd, Lock kind, const locks::ByteRange& range, bool wait) {
  OVERLAPPED at = At(range.start);
  const DWORD flags = (kind == Lock::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) |
                      (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!LockFileEx(HandleOf(fd), flags, 0, Low(range.length), High(range.length), &at)) {
    return Failed();
  }
  // Taken only once the lock is granted: held during a waiting LockFileEx, it would block the
  // UnlockRange of another thread that might free the range.
  const std::lock_guard<std::mutex> hold(g_locks_mutex);
  g_held[fd].push_back(range);
  return 0;
}

int UnlockRange(int fd, const locks::ByteRange& range) {
  const std::lock_guard<std::mutex> hold(g_locks_mutex);
  auto it = g_held.find(fd);
  if (it == g_held.end()) return 0;
  std::vector<locks::ByteRange>& held = it->second;
  // Runs backwards so that erasing an entry does not shift those still to be looked at.
  for (size_t i = held.size(); i-- > 0;) {
    const locks::ByteRange& r = held[i];
    // Only ranges wholly inside the span are released. Unlocking 200 bytes from 100 frees one at
    // 200 of length 10, but keeps one at 290 of length 20, which ends at 310, past 300.
    if (r.start < range.start || r.start + r.length > range.start + range.length) continue;
    OVERLAPPED at = At(r.start);
    UnlockFileEx(HandleOf(fd), 0, Low(r.length), High(r.length), &at);
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return 0;
}

// Probes with a shared lock, which other shared locks allow. Returns 1 when refused, 0 when
// granted, -1 on another error; a granted probe is released at once and so stays out of g_held.
int ExclusivelyHeld(int fd, const locks::ByteRange& range) {
  OVERLAPPED at = At(range.start);
  if (LockFileEx(HandleOf(fd), LOCKFILE_FAIL_IMMEDIATELY, 0, Low(range.length), High(range.length),
                 &at)) {
    OVERLAPPED again = At(range.start);
    UnlockFileEx(HandleOf(fd), 0, Low(range.length), High(range.length), &again);
    return 0;
  }
  return GetLastError() == ERROR_LOCK_VIOLATION ? 1 : Failed();
}

// The probe is exclusive here, so a shared lock refuses it too.
int Held(int fd, const locks::ByteRange& range) {
  OVERLAPPED at = At(range.start);
  if (LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                 Low(range.length), High(range.length), &at)) {
    OVERLAPPED again = At(range.start);
    UnlockFileEx(HandleOf(fd), 0, Low(range.length), High(range.length), &again);
    return 0;
  }
  return GetLastError() == ERROR_LOCK_VIOLATION ? 1 : Failed();
}

void EndProcess(int code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  // Keeps control from ever returning to the caller while the process is being ended.
  for (;;) Sleep(INFINITE);
}

}  // namespace dwx::file_system
