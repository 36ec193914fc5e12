#include <windows.h>

#include <cerrno>

#include "platform/event_log.h"
#include "platform/file_kinds.h"
#include "platform/lock_map.h"
#include "platform/lock_order.h"
#include "platform/lock_wait.h"

namespace dwx {

namespace {

struct Identity {
  DWORD volume = 0, high = 0, low = 0;
  int64_t size = 0;
  bool operator==(const Identity& o) const {
    return volume == o.volume && high == o.high && low == o.low;
  }
};

// Whether a file with these facts may be appended to as the log (platform/file_kinds.h): a
// regular file of one name, reached without a link.
bool LogMayBe(const FileFacts& facts) {
  try {
    return !KindProblem(facts, FileKind::kLog, FileUse::kWrite);
  } catch (...) {
    return false;
  }
}

bool IdentityOf(HANDLE h, Identity& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return false;
  id = {
      info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow)};
  return true;
}

bool NamedIdentity(const std::filesystem::path& path, Identity& id) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = IdentityOf(h, id);
  CloseHandle(h);
  return ok;
}

// As on the other system: the rename happens under an exclusive lock on the open log, after
// checking that the name still belongs to it, so two processes never rotate one log twice. True
// when the name no longer belongs to the open file.
bool Rotate(HANDLE h, const std::filesystem::path& path, size_t adding, int64_t limit) {
  auto try_lock = [h](bool) {
    OVERLAPPED at{};
    return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)
               ? 0
               : (errno = EAGAIN, -1);
  };
  const bool locked = TakeLock(locks::kLogRotationTimeoutMs, try_lock) == 0;
  Identity open_file, named;
  bool moved = !IdentityOf(h, open_file) || !NamedIdentity(path, named) || !(open_file == named);
  if (!moved && locked && open_file.size + static_cast<int64_t>(adding) > limit) {
    std::filesystem::path old = path;
    old += ".1";
    moved = MoveFileExW(path.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  if (locked) {
    OVERLAPPED at{};
    UnlockFileEx(h, 0, 1, 0, &at);
  }
  return moved;
}

}  // namespace

bool AppendLogLine(const std::filesystem::path& path, std::string_view line,
                   int64_t limit) noexcept {
  // Any line may be the one that rotates the log, under its lock.
  lock_order::BeforeWait(locks::kLogRotationRank, "kLogRotation");
  const DWORD saved_error = GetLastError();
  const int saved_errno = errno;
  bool written = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Appending only (read for the lock); shared so that other nodes append and rotate beside it.
    // Only what the log's kind may be is written, looked at before and after the open: a link is
    // never followed, and a second name of another file is left alone.
    if (!LogMayBe(LookAt(path, FileKind::kLog))) break;
    HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA | GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) break;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        !LogMayBe({FileForm::kRegular, info.nNumberOfLinks, 0})) {
      CloseHandle(h);
      break;
    }
    const int64_t size =
        static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    if (size > 0 && size + static_cast<int64_t>(line.size()) > limit && attempt < 2 &&
        Rotate(h, path, line.size(), limit)) {
      CloseHandle(h);
      continue;
    }
    DWORD wrote = 0;
    written = WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr) &&
              wrote == line.size();
    CloseHandle(h);
    break;
  }
  errno = saved_errno;
  SetLastError(saved_error);
  return written;
}

}  // namespace dwx
