#include "platform/terminal.h"

#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/exit.h"
#include "platform/win32/hangup_event.h"

namespace dwx {

namespace {

std::atomic<bool> g_hangup{false};
std::atomic<int> g_holds{0};            // SignalHolds alive: a break waits until they end
std::atomic<bool> g_raw_active{false};  // the raw modes are in force
HANDLE g_in = INVALID_HANDLE_VALUE;     // the console whose modes were saved
HANDLE g_out = INVALID_HANDLE_VALUE;
DWORD g_saved_in = 0, g_saved_out = 0;
DWORD g_raw_in = 0, g_raw_out = 0;
bool g_out_console = false;
bool g_atexit_registered = false;

void PutBack() {
  if (g_in != INVALID_HANDLE_VALUE && g_raw_active.exchange(false)) {
    SetConsoleMode(g_in, g_saved_in);
    if (g_out_console) SetConsoleMode(g_out, g_saved_out);
  }
}

void RestoreAtExit() { PutBack(); }

// Runs on a thread of its own. Ctrl-C and Ctrl-Break end the program as a break does; closing the
// console window, logging off and shutting down are a hang-up.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      while (g_holds.load() > 0) Sleep(10);  // a record write finishes first
      PutBack();
      ExitProcess(kExitBreak);
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_hangup = true;
      SetEvent(HangupEvent());
      PutBack();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

HANDLE HangupEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual reset
  return event;
}

void EnterRawMode(int fd) {
  const auto in = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD found = 0;
  if (in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &found)) return;
  if (in != g_in || !g_raw_active) g_saved_in = found;  // never take our own raw modes as found
  g_in = in;
  // Keys as bytes, one at a time, without echo; Ctrl-C as a byte; cursor keys as the terminal
  // sequences a telnet caller sends.
  g_raw_in = (g_saved_in & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT)) |
             ENABLE_VIRTUAL_TERMINAL_INPUT;
  g_out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD out_mode = 0;
  g_out_console = g_out != INVALID_HANDLE_VALUE && GetConsoleMode(g_out, &out_mode);
  if (g_out_console) {
    if (!g_raw_active) g_saved_out = out_mode;
    // The programs write CR LF and ANSI sequences themselves.
    g_raw_out = g_saved_out | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                DISABLE_NEWLINE_AUTO_RETURN;
  }
  if (!g_atexit_registered) {
    std::atexit(RestoreAtExit);
    g_atexit_registered = true;
  }
  if (SetConsoleMode(g_in, g_raw_in)) {
    if (g_out_console) SetConsoleMode(g_out, g_raw_out);
    g_raw_active = true;
  }
}

void RestoreTerminal() { PutBack(); }

void ResumeRawMode() {
  if (g_in == INVALID_HANDLE_VALUE || g_raw_active || g_hangup) return;
  if (SetConsoleMode(g_in, g_raw_in)) {
    if (g_out_console) SetConsoleMode(g_out, g_raw_out);
    g_raw_active = true;
  }
}

void InstallSignalHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void IgnoreFileSizeSignal() {}  // Windows has no such signal: a write past a limit just fails

bool HangupRequested() { return g_hangup; }

void ClearHangupForTests() {
  g_hangup = false;
  ResetEvent(HangupEvent());
}

SignalHold::SignalHold() : saved_{} { ++g_holds; }

SignalHold::~SignalHold() { --g_holds; }

}  // namespace dwx
