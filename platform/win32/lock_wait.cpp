#include "platform/lock_wait.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/clock.h"

namespace dwx {

namespace {

bool Busy(int err) { return err == EAGAIN || err == EACCES || err == EWOULDBLOCK || err == EINTR; }

}  // namespace

// A waiting LockFileEx cannot be cut short at a deadline on a handle opened for plain reads and
// writes, so the waiter tries again without waiting, sleeping a little longer each time (up to
// 5 ms) until the lock is free or its time is up.
int TakeLock(int timeout_ms, int (*request)(const void* context, bool wait), const void* context) {
  const int64_t deadline = NowMs() + std::max(timeout_ms, 0);
  DWORD pause = 0;
  for (;;) {
    if (request(context, false) == 0) return 0;
    const int err = errno;
    if (!Busy(err)) return err;
    if (timeout_ms <= 0 || NowMs() >= deadline) return EAGAIN;
    Sleep(pause);
    pause = std::min<DWORD>(pause + 1, 5);
  }
}

}  // namespace dwx
