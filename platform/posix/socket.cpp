#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/telnet.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

bool LineGone(int err) {
  switch (err) {
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case ESHUTDOWN:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case EIO:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

void SocketSink::Write(const char* data, size_t size) {
  int64_t last_progress = NowMs();
  while (size > 0) {
    if (HangupRequested()) throw ProgramExit{kExitHangup};
    // Never blocking in the call itself: the descriptor's own mode is shared with the BBS.
    ssize_t n = ::send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      last_progress = NowMs();
      continue;
    }
    const int err = n < 0 ? errno : EIO;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) {
      const int64_t waited = NowMs() - last_progress;
      if (waited >= stall_ms_) throw ProgramExit{kExitHangup};
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(std::min<int64_t>(1000, stall_ms_ - waited)));
      continue;
    }
    if (LineGone(err)) throw ProgramExit{kExitHangup};
    throw IoError{"write", "socket", err};
  }
}

CallerEnds::CallerEnds(int socket_fd, TelnetMode mode) {
  if (socket_fd < 0) return;
  // Kept open across the start of another program, which gets the same line.
  const int flags = fcntl(socket_fd, F_GETFD);
  if (flags >= 0 && (flags & FD_CLOEXEC)) fcntl(socket_fd, F_SETFD, flags & ~FD_CLOEXEC);
  OpenSocket(socket_fd, mode);
}

}  // namespace dwx
