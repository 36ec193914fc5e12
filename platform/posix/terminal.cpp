#include "platform/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dwx {

namespace {

volatile sig_atomic_t g_hangup = 0;
volatile sig_atomic_t g_raw_active = 0;  // the raw settings are in force on g_fd
int g_fd = -1;                           // the terminal whose settings were saved, or -1
termios g_saved{};
termios g_raw{};
bool g_atexit_registered = false;

void PutBack() {
  if (g_fd >= 0 && g_raw_active) {
    tcsetattr(g_fd, TCSANOW, &g_saved);
    g_raw_active = 0;
  }
}

void OnEndingSignal(int) {
  g_hangup = 1;
  int saved_errno = errno;
  PutBack();  // tcsetattr is async-signal-safe
  errno = saved_errno;
}

void RestoreAtExit() { PutBack(); }

}  // namespace

void EnterRawMode(int fd) {
  if (!isatty(fd)) return;
  termios found{};
  if (tcgetattr(fd, &found) != 0) return;
  if (fd != g_fd || !g_raw_active)
    g_saved = found;  // never take our own raw settings as the originals
  g_fd = fd;
  g_raw = g_saved;
  cfmakeraw(&g_raw);  // also turns OPOST off: the programs write CR LF themselves
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;
  if (!g_atexit_registered) {
    std::atexit(RestoreAtExit);
    g_atexit_registered = true;
  }
  if (tcsetattr(fd, TCSANOW, &g_raw) == 0) g_raw_active = 1;
}

void RestoreTerminal() { PutBack(); }

void ResumeRawMode() {
  if (g_fd < 0 || g_raw_active || g_hangup) return;
  if (tcsetattr(g_fd, TCSANOW, &g_raw) == 0) g_raw_active = 1;
}

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  IgnoreFileSizeSignal();

  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  sigemptyset(&ending.sa_mask);
  ending.sa_flags = 0;  // no SA_RESTART: a wait is interrupted and sees the flag
  sigaction(SIGHUP, &ending, nullptr);
  sigaction(SIGTERM, &ending, nullptr);
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool HangupRequested() { return g_hangup != 0; }

void ClearHangupForTests() { g_hangup = 0; }

SignalHold::SignalHold() {
  static_assert(sizeof(sigset_t) <= sizeof saved_);
  sigset_t block, saved;
  sigemptyset(&block);
  sigaddset(&block, SIGHUP);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGINT);
  sigprocmask(SIG_BLOCK, &block, &saved);
  std::memcpy(saved_, &saved, sizeof saved);
}

SignalHold::~SignalHold() {
  sigset_t saved;
  std::memcpy(&saved, saved_, sizeof saved);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace dwx
