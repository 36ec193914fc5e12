#include "platform/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/exit.h"
#include "platform/lock_order.h"
#include "platform/lock_wait.h"

namespace dwx {

namespace {

int OpenPlace(const std::filesystem::path& place, bool directory) {
  int fd;
  do {
    fd = directory
             ? ::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
             : ::open(place.c_str(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw IoError{"open", place.string(), errno == ELOOP ? EINVAL : errno};
  struct stat st {};
  if (!directory && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    throw IoError{"open", place.string(), EINVAL};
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
