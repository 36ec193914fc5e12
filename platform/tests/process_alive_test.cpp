#include "platform/process_alive.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "testing/child_process.h"

namespace dwx {
namespace {

// A child that has ended but is not yet reaped has ended: its files are stale.
TEST(ProcessRunning, TellsLivingFromEndedAndUnreaped) {
  EXPECT_TRUE(ProcessRunning(::getpid()));
  EXPECT_TRUE(ProcessRunning(1));  // another's process exists, whoever owns it

  testing::ChildProcess child([] { return 0; });
  ASSERT_TRUE(child.started());
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(ProcessRunning(child.pid()));  // a zombie
  ASSERT_EQ(child.Wait(), 0);
  EXPECT_FALSE(ProcessRunning(child.pid()));

  EXPECT_FALSE(ProcessRunning(0));
  EXPECT_FALSE(ProcessRunning(-5));
  EXPECT_FALSE(ProcessRunning(LONG_MAX));
}

}  // namespace
}  // namespace dwx
