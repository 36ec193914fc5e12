#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "platform/line.h"
#include "testing/child_process.h"
#include "testing/progress.h"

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

namespace dwx {
namespace {

// A SIGTERM that comes at any moment around a reader's wait must end that wait. In a child, the
// main thread reads an input that never comes, again and again, each time after a random pause
// of a few microseconds; a second thread sends it SIGTERM as the pause begins, and ends the
// child at the first signal that left the wait running for kPatienceMs, which no machine takes
// to deliver one.
TEST(HangupSignal, SentJustBeforeTheWaitStillEndsIt) {
  constexpr int kTries = 20000;
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  testing::ChildProcess child([&]() -> int {
    InstallSignalHandlers();
    std::atomic<int> reading{-1}, done{-1};
    const pthread_t reader = pthread_self();
    std::thread sender([&] {
      sigset_t term;
      sigemptyset(&term);
      sigaddset(&term, SIGTERM);
      sigaddset(&term, SIGHUP);
      pthread_sigmask(SIG_BLOCK, &term, nullptr);
      for (int i = 0; i < kTries; ++i) {
        while (reading.load() != i) {
        }
        pthread_kill(reader, SIGTERM);
        const auto give_up =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kPatienceMs);
        while (done.load() != i) {
          if (std::chrono::steady_clock::now() > give_up) _exit(1);
        }
      }
      _exit(0);
    });
    FdSource source(input[0]);
    std::minstd_rand random(12345);
    for (int i = 0; i < kTries; ++i) {
      reading.store(i);
      // The signal is on its way: go into the read after a random pause of a few microseconds.
      const auto until =
          std::chrono::steady_clock::now() + std::chrono::nanoseconds(random() % 4000);
      while (std::chrono::steady_clock::now() < until) {
      }
      if (source.Read(-1) != ByteSource::kEnd) _exit(251);
      ClearHangupForTests();
      done.store(i);
    }
    sender.join();
    return 252;
  });
  ASSERT_TRUE(child.started());
  child.Wait();
  const int status = child.status();
  close(input[0]);
  close(input[1]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a signal did not end the wait, 251: the read gave a "
                                       "byte, 252: the sender ended early";
}

}  // namespace
}  // namespace dwx
