#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/event_log.h"
#include "platform/file_kinds.h"
#include "platform/file_system.h"
#include "platform/lock_map.h"
#include "platform/lock_order.h"
#include "platform/lock_wait.h"

namespace dwx {

namespace {

// Whether a file with these facts may be appended to as the log (platform/file_kinds.h): a
// regular file of one name, reached without a link.
bool LogMayBe(const FileFacts& facts) {
  try {
    return !KindProblem(facts, FileKind::kLog, FileUse::kWrite);
  } catch (...) {
    return false;
  }
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Renames the log the descriptor has open to the old log's name, unless another process did
// that first. The rename happens under an exclusive lock on the file being renamed, after
// checking that the name still belongs to it, so two processes never rotate one log twice.
// True when the name no longer belongs to the open file (so the caller opens it again).
bool Rotate(int fd, const std::filesystem::path& path, size_t adding, int64_t limit) {
  const bool locked = TakeLock(locks::kLogRotationTimeoutMs, [fd](bool wait) {
                        return flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
                      }) == 0;
  struct stat open_file {
  }, named{};
  bool moved =
      fstat(fd, &open_file) != 0 || lstat(path.c_str(), &named) != 0 || !SameFile(open_file, named);
  if (!moved && locked && open_file.st_size + static_cast<int64_t>(adding) > limit) {
    std::filesystem::path old = path;
    old += ".1";
    moved = rename(path.c_str(), old.c_str()) == 0;
  }
  if (locked) flock(fd, LOCK_UN);
  return moved;
}

}  // namespace

bool AppendLogLine(const std::filesystem::path& path, std::string_view line,
                   int64_t limit) noexcept {
  // Any line may be the one that rotates the log, under its lock.
  lock_order::BeforeWait(locks::kLogRotationRank, "kLogRotation");
  const int saved_errno = errno;
  bool written = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Only what the log's kind may be is written: whatever else has the log's name (a link, a
    // second name of another file, a device, a pipe) is left alone, and a device or a pipe is
    // never opened at all. What was opened is looked at again, in case it was swapped meanwhile:
    // non-blocking, so that a named pipe is no reason to wait, and never through a link.
    if (!LogMayBe(LookAt(path, FileKind::kLog))) break;
    const int fd =
        open(path.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) break;
    struct stat st {};
    file_system::PathFacts opened{};
    if (fstat(fd, &st) != 0 || file_system::FactsOf(fd, opened) != 0 ||
        !LogMayBe({opened.form, opened.links, opened.size})) {
      close(fd);
      break;
    }
    if (st.st_size > 0 && st.st_size + static_cast<int64_t>(line.size()) > limit && attempt < 2 &&
        Rotate(fd, path, line.size(), limit)) {
      close(fd);
      continue;
    }
    ssize_t n;
    do {
      n = write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    written = n == static_cast<ssize_t>(line.size());
    close(fd);
    break;
  }
  errno = saved_errno;
  return written;
}

}  // namespace dwx
