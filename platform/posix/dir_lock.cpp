#include "platform/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_kinds.h"
#include "platform/file_system.h"
#include "platform/lock_order.h"
#include "platform/lock_wait.h"

namespace dwx {

namespace {

// The lock file is taken as its kind must be (platform/file_kinds.h): what is in its place is
// looked at before it is opened, so a device or a FIFO is never opened, and again after.
void RefuseUnlessLockFile(const std::filesystem::path& place, const FileFacts& facts) {
  if (const auto why = KindProblem(facts, FileKind::kLockFile, FileUse::kWrite)) {
    RefuseFile(place, *why);
  }
}

int OpenPlace(const std::filesystem::path& place, bool directory) {
  if (!directory) RefuseUnlessLockFile(place, LookAt(place, FileKind::kLockFile));
  int fd;
  do {
    fd = directory
             ? ::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
             : ::open(place.c_str(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    if (!directory) RefuseUnlessLockFile(place, LookAt(place, FileKind::kLockFile));
    throw IoError{"open", place.string(), err};
  }
  if (directory) return fd;
  file_system::PathFacts opened{};
  try {
    if (file_system::FactsOf(fd, opened) != 0) throw IoError{"open", place.string(), errno};
    RefuseUnlessLockFile(place, {opened.form, opened.links, opened.size});
  } catch (const IoError&) {
    ::close(fd);
    throw;
  }
  return fd;
}

}  // namespace

DirectoryLock::DirectoryLock(const std::filesystem::path& dir,
                             const locks::DirectoryLockSpec& which) {
  const bool directory = std::string(which.file).empty();
  const std::filesystem::path place = directory ? dir : dir / which.file;
  fd_ = OpenPlace(place, directory);
  lock_order::BeforeWait(which.rank, which.name);
  const int fd = fd_;
  const int err = TakeLock(which.timeout_ms,
                           [fd](bool wait) { return ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)); });
  if (err != 0) {
    ::close(fd_);
    fd_ = -1;
    throw IoError{"lock", place.string(), err};
  }
  lock_order::Taken(which.rank, which.name);
  rank_ = which.rank;
}

DirectoryLock::~DirectoryLock() {
  lock_order::Released(rank_);
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace dwx
