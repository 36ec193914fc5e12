#include <winsock2.h>
// winsock2.h before windows.h
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/line.h"
#include "platform/telnet.h"
#include "platform/terminal.h"
#include "platform/win32/hangup_event.h"

namespace dwx {

namespace {

// The caller's bytes pass unchanged: no CR LF translation on the standard descriptors.
const bool g_binary_standard_io = [] {
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
  return true;
}();

// How long one wait on a socket lasts before the hang-up flag is looked at again (select cannot
// wait for the hang-up event as well).
constexpr int kSocketSliceMs = 100;

// A read may still be on its way into the system when its time is up: it is cancelled once it is
// there, tried every millisecond this often.
constexpr int kCancelTries = 20;

// How long Ready gives a read it had to ask for on a pipe that cannot say what it holds: the
// bytes already there come at once.
constexpr DWORD kReadyGraceMs = 20;

// One byte from a pipe, or its end.
int ByteOrEnd(BOOL ok, DWORD got, unsigned char byte) {
  // A message pipe's longer message still gives its first byte (ERROR_MORE_DATA).
  if (got == 1 && (ok || GetLastError() == ERROR_MORE_DATA)) return byte;
  return ByteSource::kEnd;
}

// One byte read from a pipe on a thread of its own, so that a wait for the caller's key sleeps
// in the system and still ends at its time or at a hang-up. The thread reads only when asked, and
// a read whose time ran out is cancelled, so that no key is taken from the pipe that a program
// started next should get (a handle's synchronous reads are one at a time: a read left waiting
// would also hold up the started program's). A pipe whose reads cannot be cancelled (a Unix pipe
// under Wine) keeps its read waiting for the next Read.
class PipeReader {
 public:
  PipeReader(HANDLE pipe, bool cancellable)
      : shared_(std::make_shared<Shared>(pipe)), cancellable_(cancellable) {
    auto* owner = new std::shared_ptr<Shared>(shared_);
    thread_ = CreateThread(nullptr, 0, Run, owner, 0, nullptr);
    if (!thread_) delete owner;
  }
  ~PipeReader() {
    if (!thread_) return;
    shared_->quit = true;
    if (asked_ && cancellable_) CancelSynchronousIo(thread_);  // else it ends with its read
    SetEvent(shared_->ask);
    CloseHandle(thread_);
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  bool started() const { return thread_ != nullptr; }

  // Asks for the next byte unless a read is already on its way.
  void Ask() {
    if (asked_) return;
    asked_ = true;
    SetEvent(shared_->ask);
  }
  bool asked() const { return asked_; }

  // Waits up to ms (INFINITE: without limit) for the byte asked for: 0..255, kEnd, or kTimeout
  // when the hang-up came first or the time ran out.
  int Wait(DWORD ms) {
    const HANDLE events[] = {shared_->answer, HangupEvent()};
    const DWORD r = WaitForMultipleObjects(2, events, FALSE, ms);
    if (r == WAIT_OBJECT_0) return Take();
    if (r == WAIT_OBJECT_0 + 1) return ByteSource::kTimeout;
    if (r != WAIT_TIMEOUT) return ByteSource::kEnd;
    // The time is up: the read is cancelled, unless its byte came meanwhile.
    for (int tries = 0; cancellable_ && tries < kCancelTries; ++tries) {
      if (WaitForSingleObject(shared_->answer, 0) == WAIT_OBJECT_0) return Take();
      if (CancelSynchronousIo(thread_)) {
        WaitForSingleObject(shared_->answer, INFINITE);
        return Take();
      }
      Sleep(1);  // not inside the read yet
    }
    return ByteSource::kTimeout;
  }

 private:
  static constexpr int kCancelled = -3;

  struct Shared {
    explicit Shared(HANDLE h)
        : pipe(h),
          ask(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          answer(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~Shared() {
      CloseHandle(ask);
      CloseHandle(answer);
    }
    HANDLE pipe;
    HANDLE ask;     // auto-reset: read one byte
    HANDLE answer;  // auto-reset: result holds it
    std::atomic<int> result{ByteSource::kEnd};
    std::atomic<bool> quit{false};
  };

  static DWORD WINAPI Run(void* param) {
    const std::unique_ptr<std::shared_ptr<Shared>> owner(
        static_cast<std::shared_ptr<Shared>*>(param));
    Shared& s = **owner;
    for (;;) {
      WaitForSingleObject(s.ask, INFINITE);
      if (s.quit) return 0;
      int result = kCancelled;
      for (;;) {
        unsigned char byte = 0;
        DWORD got = 0;
        const BOOL ok = ReadFile(s.pipe, &byte, 1, &got, nullptr);
        if (!ok && GetLastError() == ERROR_OPERATION_ABORTED) break;
        if (ok && got == 0) {
          // No bytes while the writing end is open came from an empty write, not the end; a
          // pipe that cannot be asked (a Unix pipe under Wine) has ended.
          if (PeekNamedPipe(s.pipe, nullptr, 0, nullptr, nullptr, nullptr)) continue;
          if (GetLastError() == ERROR_OPERATION_ABORTED) break;
        }
        result = ByteOrEnd(ok, got, byte);
        break;
      }
      s.result = result;
      SetEvent(s.answer);
    }
  }

  int Take() {
    asked_ = false;
    const int r = shared_->result;
    return r == kCancelled ? ByteSource::kTimeout : r;
  }

  std::shared_ptr<Shared> shared_;  // also the thread's, which may outlive this reader
  bool cancellable_;
  HANDLE thread_ = nullptr;
  bool asked_ = false;  // a read was asked for and its answer not taken
};

enum class Kind { kSocket, kConsole, kPipe, kOther };

SOCKET SocketOf(int fd) { return static_cast<SOCKET>(fd); }

// 1 when the socket is readable (a byte, the end or an error), 0 when nothing came in ms.
int SocketReadable(SOCKET s, int ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  const int r = select(0, &readable, nullptr, nullptr, &tv);
  return r != 0 ? 1 : 0;
}

// True when a typed character waits on the console; other events (key releases, the mouse,
// the window) are taken away.
bool ConsoleKeyWaiting(HANDLE console) {
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!PeekConsoleInputW(console, &record, 1, &count) || count == 0) return false;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.uChar.UnicodeChar != 0) {
      return true;
    }
    ReadConsoleInputW(console, &record, 1, &count);
  }
}

// One byte read at once from a handle that has it (or its end).
int ReadNow(HANDLE handle) {
  unsigned char byte = 0;
  DWORD got = 0;
  const BOOL ok = ReadFile(handle, &byte, 1, &got, nullptr);
  return ByteOrEnd(ok, got, byte);
}

}  // namespace

// What fd is, found at the first use: the kind of a descriptor does not change while it is open.
struct FdSource::Waiter {
  explicit Waiter(int fd) {
    if (IsSocket(fd)) {
      kind = Kind::kSocket;
      return;
    }
    handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE) return;
    if (GetConsoleMode(handle, &mode)) {
      kind = Kind::kConsole;
    } else if (GetFileType(handle) == FILE_TYPE_PIPE) {
      kind = Kind::kPipe;
      DWORD available = 0;
      peekable = PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) ||
                 GetLastError() == ERROR_BROKEN_PIPE;
      reader.emplace(handle, peekable);
    }
  }

  // For a pipe that can say so without a read: 1 when a byte (or the end) waits, 0 when none
  // does, -1 when it cannot tell.
  int PipeWaiting() const {
    if (!peekable) return -1;
    DWORD available = 0;
    if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
    return GetLastError() == ERROR_BROKEN_PIPE ? 1 : -1;
  }

  int ReadPipe(int timeout_ms) {
    if (held) {
      const int b = *held;
      held.reset();
      return b;
    }
    if (HangupRequested()) return kEnd;
    // What is there already is taken here; the reader's thread waits for what is not.
    if (!reader->asked()) {
      const int waiting = PipeWaiting();
      if (waiting > 0) return ReadNow(handle);
      if (waiting == 0 && timeout_ms == 0) return kTimeout;
    }
    if (!reader->started()) return ReadNow(handle);
    reader->Ask();
    const int b = reader->Wait(timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
    if (b == kTimeout && HangupRequested()) return kEnd;
    return b;
  }

  bool PipeReady() {
    if (held || HangupRequested()) return true;
    if (!reader->asked()) {
      const int waiting = PipeWaiting();
      if (waiting >= 0) return waiting > 0;
      if (!reader->started()) return true;
      reader->Ask();  // a pipe that cannot be asked: the answer, when it comes, is the next byte
    }
    const int b = reader->Wait(peekable ? 0 : kReadyGraceMs);
    if (b == kTimeout) return false;
    held = b;
    return true;
  }

  int ReadConsole(int timeout_ms) {
    const int64_t deadline = timeout_ms >= 0 ? NowMs() + timeout_ms : -1;
    const HANDLE events[] = {handle, HangupEvent()};
    for (;;) {
      if (HangupRequested()) return kEnd;
      if (ConsoleKeyWaiting(handle)) return ReadNow(handle);
      DWORD wait = INFINITE;
      if (deadline >= 0) wait = static_cast<DWORD>(std::max<int64_t>(deadline - NowMs(), 0));
      if (WaitForMultipleObjects(2, events, FALSE, wait) == WAIT_TIMEOUT) return kTimeout;
    }
  }

  static constexpr int kEnd = ByteSource::kEnd;
  static constexpr int kTimeout = ByteSource::kTimeout;
  Kind kind = Kind::kOther;
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool peekable = false;  // PeekNamedPipe answers for it
  std::optional<PipeReader> reader;
  std::optional<int> held;  // a pipe's byte or end that Ready found
};

int FdSource::Read(int timeout_ms) {
  if (!waiter_) waiter_ = std::make_shared<Waiter>(fd_);
  Waiter& w = *waiter_;
  switch (w.kind) {
    case Kind::kPipe:
      return w.ReadPipe(timeout_ms);
    case Kind::kConsole:
      return w.ReadConsole(timeout_ms);
    case Kind::kOther:
      return HangupRequested() ? kEnd : ReadNow(w.handle);
    case Kind::kSocket:
      break;
  }
  const int64_t deadline = timeout_ms >= 0 ? NowMs() + timeout_ms : -1;
  for (;;) {
    if (HangupRequested()) return kEnd;
    int wait = kSocketSliceMs;
    if (deadline >= 0) {
      wait = static_cast<int>(std::clamp<int64_t>(deadline - NowMs(), 0, kSocketSliceMs));
    }
    if (SocketReadable(SocketOf(fd_), wait) > 0) {
      unsigned char byte = 0;
      const int n = recv(SocketOf(fd_), reinterpret_cast<char*>(&byte), 1, 0);
      return n == 1 ? byte : kEnd;
    }
    if (deadline >= 0 && NowMs() >= deadline) return kTimeout;
  }
}

bool FdSource::Ready() {
  if (HangupRequested()) return true;
  if (!waiter_) waiter_ = std::make_shared<Waiter>(fd_);
  Waiter& w = *waiter_;
  switch (w.kind) {
    case Kind::kPipe:
      return w.PipeReady();
    case Kind::kConsole:
      return ConsoleKeyWaiting(w.handle);
    case Kind::kSocket:
      return SocketReadable(SocketOf(fd_), 0) != 0;  // readable, hung up, or broken
    case Kind::kOther:
      break;
  }
  return true;
}

int FdSource::Peek() {
  if (HangupRequested()) return kEnd;
  if (!waiter_) waiter_ = std::make_shared<Waiter>(fd_);
  if (waiter_->kind != Kind::kSocket) return kTimeout;
  const SOCKET s = SocketOf(fd_);
  if (SocketReadable(s, 0) == 0) return kTimeout;
  unsigned char byte = 0;
  const int n = recv(s, reinterpret_cast<char*>(&byte), 1, MSG_PEEK);
  if (n == 1) return byte;
  if (n == 0) return kEnd;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kTimeout : kEnd;
}

void FdSink::Write(const char* data, size_t size) {
  if (IsSocket(fd_)) {
    SocketSink(fd_).Write(data, size);
    return;
  }
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  while (size > 0) {
    if (HangupRequested()) throw ProgramExit{kExitHangup};
    DWORD wrote = 0;
    if (WriteFile(handle, data, static_cast<DWORD>(std::min<size_t>(size, 1 << 20)), &wrote,
                  nullptr) &&
        wrote > 0) {
      data += wrote;
      size -= wrote;
      continue;
    }
    const DWORD err = GetLastError();
    if (err == ERROR_BROKEN_PIPE || err == ERROR_NO_DATA || err == ERROR_PIPE_NOT_CONNECTED ||
        err == ERROR_INVALID_HANDLE) {
      throw ProgramExit{kExitHangup};
    }
    throw IoError{"write", "standard output", err == ERROR_DISK_FULL ? ENOSPC : EIO};
  }
}

}  // namespace dwx
