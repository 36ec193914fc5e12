#include "platform/output_drain.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

// A pseudo-terminal's slave side tells nothing of what its master has not read yet: the BBS
// on the master is given this long, which a relay that reads whenever there is output needs
// only a fraction of.
constexpr int64_t kPseudoTerminalGraceMs = 250;

bool IsPseudoTerminal(const struct stat& st) {
  return S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

// The bytes written to fd that its reader has not taken yet; -1 when fd cannot tell.
int Unread(int fd, const struct stat& st) {
  int pending = 0;
  if (S_ISFIFO(st.st_mode)) {
    if (ioctl(fd, FIONREAD, &pending) != 0) return -1;  // the pipe's contents, from either end
  } else if (S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) {
    if (ioctl(fd, TIOCOUTQ, &pending) != 0) return -1;  // SIOCOUTQ on a socket
  } else {
    return -1;
  }
  return pending;
}

}  // namespace

void WaitUntilOutputTaken(int fd, int64_t bound_ms) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  if (IsPseudoTerminal(st)) {
    const int64_t ms = std::min(bound_ms, kPseudoTerminalGraceMs);
    const timespec grace{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    if (!HangupRequested()) nanosleep(&grace, nullptr);
    return;
  }
  const int64_t until = NowMs() + bound_ms;
  // A reader that is there takes the bytes within a moment; one that is not costs a wake-up a
  // few times a second only.
  long pause_ms = 1;
  while (!HangupRequested()) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;  // gone
    const int pending = Unread(fd, st);
    if (pending <= 0 || NowMs() >= until) return;
    const timespec pause{0, pause_ms * 1000 * 1000};
    nanosleep(&pause, nullptr);
    pause_ms = std::min(pause_ms * 2, 50L);
  }
}

}  // namespace dwx
