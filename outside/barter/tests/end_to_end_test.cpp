// The built programs on pipes in a temporary game directory.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "outside/barter/tests/barter_fixture.h"
#include "testing/child_process.h"
#include "testing/screens.h"

namespace dwx::barter_test {
namespace {

struct Finished {
  int status = -1;  // exit code, or -1 when the program did not end in time
  std::string out;
};

// Starts program in dir without a controlling terminal, types input, closes the line and
// collects the output until the program ends (killed after 30 seconds).
Finished RunProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                    std::string_view input) {
  Finished result;
  testing::ChildProcess::Options options;
  options.dir = dir;
  options.group = testing::ChildProcess::Group::kSession;
  options.in = options.out = testing::Stdio::Pipe();
  testing::ChildProcess child({program.string()}, options);
  // The status stays -1, so a program that cannot be started fails the test's status check.
  if (!child.started()) return result;
  child.Write(input);
  // The program sees the end of its input as the caller hanging up, once it has read what was
  // typed.
  child.CloseInput();
  for (int waited_ms = 0; waited_ms < 30000;) {
    bool closed = false;
    // Output that arrives does not count towards the limit. Reads that bring nothing add 100 ms
    // each, so 300 of them end the wait.
    if (testing::ChildProcess::ReadSome(child.out(), result.out, 100, &closed)) continue;
    if (closed) break;
    waited_ms += 100;
  }
  // Closed output does not mean the program has ended, so it gets up to five seconds more.
  const int code = child.WaitFor(5000);
  if (code < 0) return result;  // killed when it goes
  // An end by signal has no exit code and leaves -1.
  if (WIFEXITED(child.status())) result.status = code;
  return result;
}

const std::filesystem::path kBin = DWX_BIN_DIR;

TEST(BarterEndToEnd, TradesOnPipesAndLeaves) {
  BarterGame game({Character(3, 1), Character(kCaller, 300, {0, 48})});
  const Finished run = RunProgram(kBin / "barter", game.dir.path(), "w1\r\nxQ\r\nS2\r\nyQ\r\nL");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("^C1Weapon bought.\r\n^C3[PAUSE]"_w), std::string::npos);
  EXPECT_NE(run.out.find("^C1Sold for $0.\r\n^C3[PAUSE]"_w), std::string::npos);
  EXPECT_TRUE(run.out.ends_with(std::string("^C7L\r\n"_w) + testing::kComeBackSoon));
  const CharacterRecord after = game.Record(1);
  EXPECT_EQ(after.Cash, 260);
  EXPECT_EQ(after.Inventory[1], 1);
  EXPECT_EQ(after.Inventory[2], 0);
}

TEST(BarterEndToEnd, EndsAtOnceWhenTheCallerHangsUp) {
  BarterGame game({Character(kCaller, 300)});
  // The input ends at the pause after the purchase, with the rifle already paid for: 300 - 40.
  const Finished run = RunProgram(kBin / "barter", game.dir.path(), "W1\r");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(game.Record(0).Cash, 260);
}

TEST(BarterEndToEnd, TheDoorStartsItAndShowsTheNewCash) {
  if (!std::filesystem::exists(kBin / "dwxdoor")) GTEST_SKIP() << "dwxdoor not built";
  BarterGame game({Character(kCaller, 300)});
  std::filesystem::create_symlink(kBin / "barter", game.dir / "BARTER.EXE");
  const Finished run = RunProgram(kBin / "dwxdoor", game.dir.path(),
                                  "2"
                                  "E25\r Q\r"
                                  "L"
                                  "3abc"
                                  "5");
  EXPECT_EQ(run.status, 0);
  const size_t back = run.out.find("Come back soon, partner!");
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(run.out.find("^C3Cash:^C2 250 "_w, back), std::string::npos);
  EXPECT_NE(run.out.find("^C2Riding Horse"_w, back), std::string::npos);
  EXPECT_TRUE(run.out.ends_with(testing::Loading("Test BBS")));
  EXPECT_EQ(game.Record(0).Inventory[1], 58);
}

}  // namespace
}  // namespace dwx::barter_test
