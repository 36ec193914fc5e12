#include "platform/process_alive.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

namespace dwx {
namespace {

// A child that has ended but is not yet reaped has ended: its files are stale.
TEST(ProcessRunning, TellsLivingFromEndedAndUnreaped) {
  EXPECT_TRUE(ProcessRunning(::getpid()));
  EXPECT_TRUE(ProcessRunning(1));  // another's process exists, whoever owns it

  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(ProcessRunning(child));  // a zombie
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(ProcessRunning(child));

  EXPECT_FALSE(ProcessRunning(0));
  EXPECT_FALSE(ProcessRunning(-5));
  EXPECT_FALSE(ProcessRunning(LONG_MAX));
}

}  // namespace
}  // namespace dwx
