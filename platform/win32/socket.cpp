#include <winsock2.h>
// winsock2.h before windows.h
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/telnet.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

bool StartWinsock() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

bool LineGone(int err) {
  switch (err) {
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENOTCONN:
    case WSAESHUTDOWN:
    case WSAETIMEDOUT:
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
    case WSAENETDOWN:
    case WSAENOTSOCK:
      return true;
    default:
      return false;
  }
}

// Waits up to ms for the socket to take more; false when it did not.
bool WaitWritable(SOCKET s, int64_t ms) {
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(s, &writable);
  timeval tv{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
  return select(0, nullptr, &writable, nullptr, &tv) > 0;
}

bool HasSocketType(SOCKET s) {
  int type = 0;
  int size = sizeof type;
  return getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0;
}

bool UnderWine() {
  static const bool wine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

// Wine's Winsock knows only the sockets made in its own process: a socket handle inherited from
// the BBS is refused (WSAENOTSOCK) although the system has it. Wine's WSASocket takes a socket
// that WSADuplicateSocket handed over by its handle, named in the protocol information with
// Wine's mark, and from then on knows the handle. Windows itself needs none of this.
bool AdoptUnderWine(SOCKET s) {
  if (!UnderWine() || GetFileType(reinterpret_cast<HANDLE>(s)) != FILE_TYPE_PIPE) return false;
  constexpr DWORD kWineDuplicateMark = 0xff00ff00;
  WSAPROTOCOL_INFOA info{};
  info.dwServiceFlags3 = static_cast<DWORD>(s);
  info.dwServiceFlags4 = kWineDuplicateMark;
  const SOCKET adopted =
      WSASocketA(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
  if (adopted != INVALID_SOCKET && adopted != s) closesocket(adopted);
  return adopted == s;
}

}  // namespace

bool IsSocket(int fd) {
  if (fd < 0 || !StartWinsock()) return false;
  const auto s = static_cast<SOCKET>(fd);
  if (HasSocketType(s)) return true;
  return WSAGetLastError() == WSAENOTSOCK && AdoptUnderWine(s) && HasSocketType(s);
}

void SocketSink::Write(const char* data, size_t size) {
  const auto s = static_cast<SOCKET>(fd_);
  int64_t last_progress = NowMs();
  // The socket's blocking mode belongs to the BBS: each send waits until the socket takes more
  // and hands it no more than it surely takes at once.
  constexpr size_t kChunk = 512;
  while (size > 0) {
    if (HangupRequested()) throw ProgramExit{kExitHangup};
    const int64_t waited = NowMs() - last_progress;
    if (waited >= stall_ms_) throw ProgramExit{kExitHangup};
    if (!WaitWritable(s, std::min<int64_t>(1000, stall_ms_ - waited))) continue;
    const int n = send(s, data, static_cast<int>(std::min(size, kChunk)), 0);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      last_progress = NowMs();
      continue;
    }
    const int err = n < 0 ? WSAGetLastError() : WSAECONNRESET;
    if (err == WSAEWOULDBLOCK || err == WSAEINTR) continue;
    if (LineGone(err)) throw ProgramExit{kExitHangup};
    throw IoError{"write", "socket", EIO};
  }
}

CallerEnds::CallerEnds(int socket_fd, TelnetMode mode) {
  if (socket_fd < 0) return;
  // Inherited by a started program, which gets the same line.
  SetHandleInformation(reinterpret_cast<HANDLE>(static_cast<intptr_t>(socket_fd)),
                       HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  OpenSocket(socket_fd, mode);
}

}  // namespace dwx
