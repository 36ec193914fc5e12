#include "platform/telnet.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

int64_t NowMs() { return SystemClock().MonotonicMs(); }

// How many raw bytes Ready looks through for a caller's byte before it says there is none yet,
// so that a peer flooding commands cannot hold a program in a poll.
constexpr int kReadyLookLimit = 4096;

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

// ---- writing ----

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

void TelnetSink::Write(const char* data, size_t size) {
  const std::string wire = TelnetProtocol::Escape(std::string_view(data, size));
  raw_out_.Write(wire.data(), wire.size());
}

// ---- reading ----

bool TelnetSource::Offer() {
  const std::string offer = protocol_.Offer();
  try {
    raw_out_.Write(offer.data(), offer.size());
    return true;
  } catch (const ProgramExit&) {
  } catch (const IoError&) {
  }
  ended_ = true;
  return false;
}

int TelnetSource::TakeRaw(int raw) {
  const int b = protocol_.Take(static_cast<uint8_t>(raw));
  const std::string answers = protocol_.TakeAnswers();
  if (!answers.empty()) {
    try {
      raw_out_.Write(answers.data(), answers.size());
    } catch (const ProgramExit&) {
      ended_ = true;
    } catch (const IoError&) {
      ended_ = true;
    }
  }
  return b;
}

// CR LF and CR NUL are one Enter: the second byte is taken with the CR when it is there, so a
// program started next never sees it as a key of its own.
void TelnetSource::DropLineEndFollower() {
  const int next = raw_in_.Peek();
  if (next != '\n' && next != 0) return;
  if (raw_in_.Read(0) == next) protocol_.Take(static_cast<uint8_t>(next));
}

int TelnetSource::Read(int timeout_ms) {
  if (held_) {
    const int b = *held_;
    held_.reset();
    return b;
  }
  const int64_t deadline = timeout_ms >= 0 ? NowMs() + timeout_ms : -1;
  for (;;) {
    if (ended_) return kEnd;
    int wait = -1;
    if (deadline >= 0) wait = static_cast<int>(std::max<int64_t>(0, deadline - NowMs()));
    const int r = raw_in_.Read(wait);
    if (r == kTimeout) return kTimeout;
    if (r == kEnd) {
      ended_ = true;
      return kEnd;
    }
    const int b = TakeRaw(r);
    if (ended_) return kEnd;
    if (b == TelnetProtocol::kNone) {
      if (deadline >= 0 && NowMs() >= deadline) return kTimeout;
      continue;
    }
    if (b == '\r') DropLineEndFollower();
    return b;
  }
}

bool TelnetSource::Ready() {
  if (held_ || ended_) return true;
  for (int looked = 0; looked < kReadyLookLimit; ++looked) {
    const int next = raw_in_.Peek();
    if (next == kEnd) return true;
    if (next == kTimeout) return false;
    if (protocol_.PassesThrough(static_cast<uint8_t>(next))) return true;
    const int r = raw_in_.Read(0);
    if (r == kTimeout) return false;
    if (r == kEnd) {
      ended_ = true;
      return true;
    }
    const int b = TakeRaw(r);
    if (ended_) return true;
    if (b != TelnetProtocol::kNone) {  // IAC IAC: the caller's 0xFF, already taken
      held_ = static_cast<uint8_t>(b);
      return true;
    }
  }
  return false;
}

}  // namespace dwx

namespace dwx {

CallerEnds::CallerEnds(int socket_fd) {
  if (socket_fd < 0) return;
  // Kept open across the start of another program, which gets the same line.
  const int flags = fcntl(socket_fd, F_GETFD);
  if (flags >= 0 && (flags & FD_CLOEXEC)) fcntl(socket_fd, F_SETFD, flags & ~FD_CLOEXEC);
  telnet_.emplace(socket_fd);
  telnet_->in().Offer();  // a line already gone shows at the first read
}

}  // namespace dwx
