#include <winsock2.h>
// winsock2.h before windows.h
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/line.h"
#include "platform/telnet.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

// The caller's bytes pass unchanged: no CR LF translation on the standard descriptors.
const bool g_binary_standard_io = [] {
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
  return true;
}();

// How long one wait lasts before the hang-up flag is looked at again (the console's events
// come from another thread, not as a signal that cuts the wait short).
constexpr int kSliceMs = 100;

enum class Kind { kSocket, kConsole, kPipe, kOther };

struct End {
  Kind kind;
  HANDLE handle;  // the descriptor's handle; for a socket the socket itself
};

End EndOf(int fd) {
  if (IsSocket(fd)) return {Kind::kSocket, reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd))};
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE) return {Kind::kOther, handle};
  if (GetConsoleMode(handle, &mode)) return {Kind::kConsole, handle};
  if (GetFileType(handle) == FILE_TYPE_PIPE) return {Kind::kPipe, handle};
  return {Kind::kOther, handle};
}

SOCKET SocketOf(const End& end) {
  return static_cast<SOCKET>(reinterpret_cast<intptr_t>(end.handle));
}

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

// 1 when a byte (or the end) waits, 0 when none does, -1 when the line is gone.
int Waiting(const End& end) {
  switch (end.kind) {
    case Kind::kSocket:
      return SocketReadable(SocketOf(end), 0);
    case Kind::kConsole:
      return ConsoleKeyWaiting(end.handle) ? 1 : 0;
    case Kind::kPipe: {
      DWORD available = 0;
      if (!PeekNamedPipe(end.handle, nullptr, 0, nullptr, &available, nullptr)) return -1;
      return available > 0 ? 1 : 0;
    }
    case Kind::kOther:
      break;
  }
  return 1;
}

// Waits up to ms for Waiting to say yes.
int WaitFor(const End& end, int ms) {
  switch (end.kind) {
    case Kind::kSocket:
      return SocketReadable(SocketOf(end), ms);
    case Kind::kConsole:
      if (WaitForSingleObject(end.handle, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return 0;
      return Waiting(end);
    case Kind::kPipe: {
      const int64_t until = NowMs() + ms;
      for (;;) {
        const int w = Waiting(end);
        if (w != 0) return w;
        const int64_t left = until - NowMs();
        if (left <= 0) return 0;
        Sleep(static_cast<DWORD>(std::min<int64_t>(left, 5)));
      }
    }
    case Kind::kOther:
      break;
  }
  return 1;
}

// One byte: 0..255, or ByteSource::kEnd.
int ReadByte(const End& end) {
  unsigned char byte = 0;
  if (end.kind == Kind::kSocket) {
    const int n = recv(SocketOf(end), reinterpret_cast<char*>(&byte), 1, 0);
    return n == 1 ? byte : ByteSource::kEnd;
  }
  DWORD got = 0;
  if (!ReadFile(end.handle, &byte, 1, &got, nullptr) || got != 1) return ByteSource::kEnd;
  return byte;
}

}  // namespace

int FdSource::Read(int timeout_ms) {
  const End end = EndOf(fd_);
  const int64_t deadline = timeout_ms >= 0 ? NowMs() + timeout_ms : -1;
  for (;;) {
    if (HangupRequested()) return kEnd;
    int wait = kSliceMs;
    if (deadline >= 0) {
      wait = static_cast<int>(std::clamp<int64_t>(deadline - NowMs(), 0, kSliceMs));
    }
    const int w = WaitFor(end, wait);
    if (w < 0) return kEnd;
    if (w > 0) return ReadByte(end);
    if (deadline >= 0 && NowMs() >= deadline) return kTimeout;
  }
}

bool FdSource::Ready() {
  if (HangupRequested()) return true;
  return Waiting(EndOf(fd_)) != 0;  // readable, hung up, or broken: the next read returns at once
}

int FdSource::Peek() {
  if (HangupRequested()) return kEnd;
  const End end = EndOf(fd_);
  if (end.kind != Kind::kSocket) return kTimeout;
  if (SocketReadable(SocketOf(end), 0) == 0) return kTimeout;
  unsigned char byte = 0;
  const int n = recv(SocketOf(end), reinterpret_cast<char*>(&byte), 1, MSG_PEEK);
  if (n == 1) return byte;
  if (n == 0) return kEnd;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kTimeout : kEnd;
}

void FdSink::Write(const char* data, size_t size) {
  const End end = EndOf(fd_);
  if (end.kind == Kind::kSocket) {
    SocketSink(fd_).Write(data, size);
    return;
  }
  while (size > 0) {
    if (HangupRequested()) throw ProgramExit{kExitHangup};
    DWORD wrote = 0;
    if (WriteFile(end.handle, data, static_cast<DWORD>(std::min<size_t>(size, 1 << 20)), &wrote,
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
