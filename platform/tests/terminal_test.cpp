#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/line.h"

namespace dwx {
namespace {

struct Pty {
  Pty() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "no pty";
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  termios Settings() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  int master = -1, slave = -1;
};

bool IsRaw(const termios& t) {
  return !(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) && !(t.c_iflag & (ICRNL | IXON)) &&
         !(t.c_oflag & OPOST) && t.c_cc[VMIN] == 1;
}

bool Same(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

TEST(Terminal, RawModeIsSetRestoredAndResumed) {
  Pty pty;
  const termios cooked = pty.Settings();
  ASSERT_FALSE(IsRaw(cooked));
  EnterRawMode(pty.slave);
  EXPECT_TRUE(IsRaw(pty.Settings()));
  RestoreTerminal();
  EXPECT_TRUE(Same(pty.Settings(), cooked));
  ResumeRawMode();
  EXPECT_TRUE(IsRaw(pty.Settings()));
  EnterRawMode(pty.slave);  // a second time keeps the settings first found
  RestoreTerminal();
  EXPECT_TRUE(Same(pty.Settings(), cooked));
}

TEST(Terminal, NothingHappensOnAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EnterRawMode(fds[0]);
  RestoreTerminal();
  ResumeRawMode();
  close(fds[0]);
  close(fds[1]);
}

TEST(Terminal, EndingSignalRestoresAndEndsInput) {
  Pty pty;
  const termios cooked = pty.Settings();
  InstallSignalHandlers();
  ClearHangupForTests();
  EnterRawMode(pty.slave);
  ASSERT_TRUE(IsRaw(pty.Settings()));
  raise(SIGTERM);
  EXPECT_TRUE(HangupRequested());
  EXPECT_TRUE(Same(pty.Settings(), cooked));
  ResumeRawMode();  // not after a hang-up
  EXPECT_TRUE(Same(pty.Settings(), cooked));

  (void)!write(pty.master, "x", 1);
  FdSource in(pty.slave);
  EXPECT_TRUE(in.Ready());
  EXPECT_EQ(in.Read(-1), ByteSource::kEnd);
  ClearHangupForTests();
}

TEST(Terminal, SignalHoldDelaysTheEndingSignals) {
  InstallSignalHandlers();
  ClearHangupForTests();
  {
    SignalHold hold;
    raise(SIGHUP);
    EXPECT_FALSE(HangupRequested());
  }
  EXPECT_TRUE(HangupRequested());
  ClearHangupForTests();
}

}  // namespace
}  // namespace dwx
