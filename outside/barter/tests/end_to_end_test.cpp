// The built programs on pipes in a temporary game directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "outside/barter/tests/barter_fixture.h"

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
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  std::signal(SIGPIPE, SIG_IGN);
  while (!input.empty()) {
    const ssize_t n = write(in[1], input.data(), input.size());
    if (n <= 0) break;
    input.remove_prefix(static_cast<size_t>(n));
  }
  close(in[1]);
  char buffer[4096];
  for (int waited_ms = 0; waited_ms < 30000;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) == 0) {
      waited_ms += 100;
      continue;
    }
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  pid_t ended = 0;
  for (int waited_ms = 0; ended == 0 && waited_ms < 5000; waited_ms += 10) {
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) usleep(10000);
  }
  if (ended != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return result;
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

const std::filesystem::path kBin = DWX_BIN_DIR;

TEST(BarterEndToEnd, TradesOnPipesAndLeaves) {
  BarterGame game({Character(3, 1), Character(kCaller, 300, {0, 48})});
  const Finished run = RunProgram(kBin / "barter", game.dir.path(), "w1\r\nxQ\r\nS2\r\nyQ\r\nL");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("^C1Weapon bought.\r\n^C3[PAUSE]"_w), std::string::npos);
  EXPECT_NE(run.out.find("^C1Sold for $0.\r\n^C3[PAUSE]"_w), std::string::npos);
  EXPECT_TRUE(run.out.ends_with("^C7L\r\n^C1Come back soon, partner!^C0\r\n"_w));
  const CharacterRecord after = game.Record(1);
  EXPECT_EQ(after.Cash, 260);
  EXPECT_EQ(after.Inventory[1], 1);
  EXPECT_EQ(after.Inventory[2], 0);
}

TEST(BarterEndToEnd, EndsAtOnceWhenTheCallerHangsUp) {
  BarterGame game({Character(kCaller, 300)});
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
  EXPECT_TRUE(run.out.ends_with("^C7Please Wait.....loading Test BBS^C0\r\n\r\n"_w));
  EXPECT_EQ(game.Record(0).Inventory[1], 58);
}

}  // namespace
}  // namespace dwx::barter_test
