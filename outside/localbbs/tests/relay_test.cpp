// The built localbbs relaying the built dwxdoor, through pipes.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/config.h"
#include "testing/session.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code;
  std::string out;
};

// Runs localbbs --relay on game with input typed ahead; no controlling terminal.
Result RunRelay(const fs::path& game, const std::string& input) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {-1, {}};
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    const std::string prog = std::string(DWX_BIN_DIR) + "/localbbs";
    execl(prog.c_str(), prog.c_str(), "--relay", game.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
  }
  close(in[1]);
  Result r{-1, {}};
  char buf[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 15000) <= 0) break;
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(LocalBbsRelay, PreparesAGameAndRelaysTheDoor) {
  dwx::testing::TempDir root;
  const fs::path game = root / "game";
  const Result r = RunRelay(game, "41\r\n 13\r5");
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(fs::exists(game / "DWX.CFG"));
  EXPECT_TRUE(fs::exists(game / "dwx1.txt"));  // the help texts of the source tree
  // Colour codes come out as ANSI, a clear screen homes the cursor; nothing else is changed.
  EXPECT_EQ(r.out.find('\x03'), std::string::npos);
  EXPECT_EQ(
      r.out.rfind(
          "\x1b[2J\x1b[H\r\n\r\n\r\n\r\n\r\n               \x1b[0;36;40;1mDustwhistler On Line", 0),
      0u)
      << r.out;
  EXPECT_NE(r.out.find("\x1b[35mQuit Back to Dusty Trails BBS"), std::string::npos);
  EXPECT_NE(r.out.find("Please Wait.....loading Dusty Trails BBS"), std::string::npos);
  EXPECT_EQ(r.out.find("File not found"), std::string::npos);  // dwx1.txt was listed
  // The door places nothing at the home position itself: each home is a clear screen's.
  auto count = [&](std::string_view what) {
    size_t n = 0;
    for (size_t at = r.out.find(what); at != std::string::npos; at = r.out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\x1b[H"), count("\x1b[2J\x1b[H"));
  EXPECT_GT(count("\x1b[2J"), 1u);
}

// In front of a BBS an existing game directory is never filled in: without the BBS's CHAIN.TXT the
// door turns the caller away instead of playing a made-up local caller.
TEST(LocalBbsRelay, LeavesAnExistingGameAlone) {
  dwx::testing::TempDir root;
  const fs::path game = root / "game";
  fs::create_directory(game);
  dwx::ConfigRecord cfg;
  cfg.BbsName = "Real BBS";
  cfg.ChainPath = ".";
  cfg.GamePath = ".";
  cfg.NetworkNode = "1";
  const auto bytes = dwx::EncodeConfig(cfg);
  const std::string cfg_bytes(bytes.begin(), bytes.end());
  dwx::testing::WriteFile(game / "DWX.CFG", cfg_bytes);

  const Result r = RunRelay(game, "5");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("No CHAIN.TXT. Please inform sysop."), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(game / "CHAIN.TXT"));
  EXPECT_EQ(dwx::testing::ReadFile(game / "DWX.CFG"), cfg_bytes);
}

// A BBS runs the door command on a pseudo-terminal with the usual cooked settings: the relay takes
// single keys without Enter, echoes nothing and passes the door's line ends unchanged.
TEST(LocalBbsRelay, OnACookedTerminalTakesKeysAsTyped) {
  dwx::testing::TempDir root;
  const fs::path game = root / "game";
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string prog = std::string(DWX_BIN_DIR) + "/localbbs";
    execl(prog.c_str(), prog.c_str(), "--relay", game.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  bool typed = false;
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 15000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // the relay ended and closed the terminal
    out.append(buf, static_cast<size_t>(n));
    if (!typed && out.find("Choice> ") != std::string::npos) {
      typed = write(master, "5", 1) == 1;
    }
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(typed) << out;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("Quit Back to Dusty Trails BBS\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Please Wait.....loading Dusty Trails BBS"), std::string::npos) << out;
  EXPECT_EQ(out.find("\r\r\n"), std::string::npos);
}

}  // namespace
