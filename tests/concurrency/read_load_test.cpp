// Callers starting up on 40 nodes read the whole character file again and again while 10 nodes
// save: no save fails on the lock. (The benchmarks run the same for 20 s on a full file.)

#include "tests/concurrency/read_load.h"

#include <gtest/gtest.h>

namespace dwx::testing {
namespace {

TEST(ReadLoad, FortyReadersNeverStarveTenSavers) {
  TempDir root;
  const LoadCounts c = RunReadLoad(root.path(), 3000, 40, 10, 4.0);
  EXPECT_GT(c.saves, 10);
  EXPECT_GT(c.starts, 40);
  EXPECT_EQ(c.failed_saves, 0) << "of " << c.saves;
  EXPECT_EQ(c.failed_starts, 0) << "of " << c.starts;
}

}  // namespace
}  // namespace dwx::testing
