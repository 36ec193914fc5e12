// Callers starting up on 40 nodes read the whole character file again and again while 10 nodes
// save, until every saver has saved and every reader has started the door a few times: no save
// fails on the lock. (The benchmarks run the same for 20 s on a full file.)

#include "tests/concurrency/read_load.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace dwx::testing {
namespace {

TEST(ReadLoad, FortyReadersNeverStarveTenSavers) {
  TempDir root;
  const LoadCounts c = RunReadLoad(root.path(), 3000, 40, 10, {.saves_each = 4, .starts_each = 2});
  EXPECT_FALSE(c.stalled) << c.saves << " saves, " << c.starts << " starts";
  EXPECT_EQ(c.lost_nodes, 0);
  EXPECT_GE(c.saves, 40);
  EXPECT_GE(c.starts, 80);
  EXPECT_EQ(c.failed_saves, 0) << "of " << c.saves;
  EXPECT_EQ(c.failed_starts, 0) << "of " << c.starts;
  std::printf("read load: %ld saves, %ld starts\n", c.saves, c.starts);
}

}  // namespace
}  // namespace dwx::testing
