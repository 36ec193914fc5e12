#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/line.h"
#include "platform/terminal.h"

namespace dwx {

// ---- descriptor ends ----

namespace {

// Waits for fd to be readable. SIGHUP and SIGTERM are held off from the hang-up check until the
// wait itself, which lets them in, so one that comes just before the wait still cuts it short.
// Returns poll's result, or -1 with EINTR when a hang-up was asked for.
int WaitReadable(int fd, int wait_ms) {
  sigset_t ending, before;
  sigemptyset(&ending);
  sigaddset(&ending, SIGHUP);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  int r = -1;
  if (HangupRequested()) {
    errno = EINTR;
  } else {
    pollfd p{fd, POLLIN, 0};
    timespec ts{wait_ms / 1000, static_cast<long>(wait_ms % 1000) * 1000000L};
    r = ppoll(&p, 1, wait_ms >= 0 ? &ts : nullptr, &before);
  }
  const int err = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = err;
  return r;
}

}  // namespace

int FdSource::Read(int timeout_ms) {
  const int64_t deadline = timeout_ms >= 0 ? NowMs() + timeout_ms : -1;
  for (;;) {
    if (HangupRequested()) return kEnd;
    int wait = -1;
    if (deadline >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    int r = WaitReadable(fd_, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return kEnd;
    }
    if (r == 0) return kTimeout;
    unsigned char byte = 0;
    ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return byte;
    if (n == 0) return kEnd;
    if (errno == EINTR || errno == EAGAIN) continue;
    return kEnd;
  }
}

bool FdSource::Ready() {
  if (HangupRequested()) return true;
  pollfd p{fd_, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    return r != 0;  // readable, hung up, or broken: the next read returns at once
  }
}

int FdSource::Peek() {
  if (HangupRequested()) return kEnd;
  for (;;) {
    unsigned char byte = 0;
    ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 1) return byte;
    if (n == 0) return kEnd;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTSOCK) return kTimeout;
    return kEnd;
  }
}

void FdSink::Write(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      if (HangupRequested()) throw ProgramExit{kExitHangup};
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 1000);
      if (HangupRequested()) throw ProgramExit{kExitHangup};
      continue;
    }
    int err = n < 0 ? errno : EIO;
    if (err == EPIPE || err == EIO || err == ECONNRESET || err == ENXIO)
      throw ProgramExit{kExitHangup};
    throw IoError{"write", "standard output", err};
  }
}

}  // namespace dwx
