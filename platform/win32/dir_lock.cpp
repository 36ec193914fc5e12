#include "platform/dir_lock.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_kinds.h"
#include "platform/file_names.h"
#include "platform/lock_order.h"
#include "platform/lock_wait.h"

namespace dwx {

namespace {

// The lock file, made when missing, taken only as a regular file and never through a link.
HANDLE OpenPlace(const std::filesystem::path& place) {
  if (const auto why = KindProblem(place, FileKind::kLockFile, FileUse::kWrite)) {
    RefuseFile(place, *why);
  }
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE h = CreateFileW(place.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    throw IoError{"open", place.string(),
                  err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? ENOENT
                  : err == ERROR_ACCESS_DENIED                               ? EACCES
                                                                             : EIO};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    const auto why = KindProblem(place, FileKind::kLockFile, FileUse::kWrite);
    RefuseFile(place, why ? *why : "it is not a regular file, which a lock file must not be");
  }
  return h;
}

// The first byte, exclusively.
int TryLock(HANDLE h) {
  OVERLAPPED at{};
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return 0;
  errno = GetLastError() == ERROR_LOCK_VIOLATION ? EAGAIN : EIO;
  return -1;
}

}  // namespace

DirectoryLock::DirectoryLock(const std::filesystem::path& dir,
                             const locks::DirectoryLockSpec& which) {
  // Windows locks no directory: a lock on the directory itself is one on DIR.LCK in it.
  const bool directory = std::string(which.file).empty();
  const std::filesystem::path place = directory ? dir / names::kDirectoryLock : dir / which.file;
  HANDLE h = OpenPlace(place);
  lock_order::BeforeWait(which.rank, which.name);
  const int err = TakeLock(which.timeout_ms, [h](bool) { return TryLock(h); });
  if (err != 0) {
    CloseHandle(h);
    throw IoError{"lock", place.string(), err};
  }
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR);
  if (fd_ < 0) CloseHandle(h);
  lock_order::Taken(which.rank, which.name);
  rank_ = which.rank;
}

DirectoryLock::~DirectoryLock() {
  lock_order::Released(rank_);
  if (fd_ >= 0) _close(fd_);  // the lock goes with the handle
}

}  // namespace dwx
