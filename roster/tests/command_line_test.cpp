// The program itself: --help and --version on standard output with nothing else done, a bad
// command line refused with the usage on standard error.

#include <gtest/gtest.h>

#include "sysop/tests/command_runs.h"

namespace dwx {
namespace {

TEST(RosterCommand, HelpVersionAndRefusals) {
  EXPECT_EQ(testing::CheckInfoAndRefusals("dwxroster", {"--bogus", "--format pdf", "--sort"}), "");
}

}  // namespace
}  // namespace dwx
