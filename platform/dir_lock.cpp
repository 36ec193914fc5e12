/*
 * Holds an exclusive flock on the directory's own descriptor, trying again every 10 ms until a
 * monotonic deadline. Closing the descriptor in the destructor gives the lock up.
 */
#include "platform/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/clock.h"
#include "platform/exit.h"

namespace dwx {

DirectoryLock::DirectoryLock(const std::filesystem::path& dir, int timeout_ms) {
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw IoError{"open", dir.string(), errno};
  SystemClock clock;
  const int64_t deadline = clock.MonotonicMs() + timeout_ms;
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    // Saved at once, because the clock and close calls below may change errno.
    const int err = errno;
    if (err == EINTR) continue;
    // A constructor that throws gets no destructor call, so the descriptor is closed here.
    if (err != EWOULDBLOCK || clock.MonotonicMs() >= deadline) {
      ::close(fd_);
      fd_ = -1;
      throw IoError{"lock", dir.string(), err};
    }
    timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace dwx
