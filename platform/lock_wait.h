#pragma once
// Waiting for a lock: the waiter sleeps in the kernel until the lock is free or its time is up.

namespace dwx {

// Takes a lock with request(context, wait): without waiting (F_OFD_SETLK, flock with LOCK_NB)
// when wait is false, else a blocking request (F_OFD_SETLKW, flock), which a timer of this thread
// cuts short at the deadline. request returns 0 when the lock is taken, else -1 with errno set.
// A request cut short by another signal (SIGHUP, SIGTERM) is made again: the wait ends only when
// the lock is taken, the time is up or the request fails otherwise. Returns 0 when taken, else
// the errno (EAGAIN when the time ran out). timeout_ms <= 0: one try without waiting.
int TakeLock(int timeout_ms, int (*request)(const void* context, bool wait), const void* context);

template <class Request>
int TakeLock(int timeout_ms, const Request& request) {
  return TakeLock(
      timeout_ms,
      [](const void* context, bool wait) { return (*static_cast<const Request*>(context))(wait); },
      &request);
}

}  // namespace dwx
