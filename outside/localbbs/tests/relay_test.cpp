// The built localbbs relaying the built dwxdoor, through pipes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/config.h"
#include "platform/exit.h"
#include "testing/child_process.h"
#include "testing/session.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code;
  std::string out;
};

// Runs localbbs --relay on game with input typed ahead; no controlling terminal.
Result RunRelay(const fs::path& game, const std::string& input) {
  dwx::testing::ChildProcess::Options options;
  options.group = dwx::testing::ChildProcess::Group::kSession;
  options.in = options.out = dwx::testing::Stdio::Pipe();
  dwx::testing::ChildProcess relay(
      {std::string(DWX_BIN_DIR) + "/localbbs", "--relay", game.string()}, options);
  if (!relay.started()) return {-1, {}};
  relay.Write(input);
  relay.CloseInput();
  Result r{-1, {}};
  while (dwx::testing::ChildProcess::ReadSome(relay.out(), r.out, 15000)) {
  }
  relay.Wait();
  r.code = WIFEXITED(relay.status()) ? WEXITSTATUS(relay.status()) : -1;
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
  EXPECT_EQ(r.code, dwx::kExitNoInput);
  EXPECT_NE(r.out.find("No CHAIN.TXT. Please inform sysop."), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(game / "CHAIN.TXT"));
  EXPECT_EQ(dwx::testing::ReadFile(game / "DWX.CFG"), cfg_bytes);
}

// A BBS runs the door command on a pseudo-terminal with the usual cooked settings: the relay takes
// single keys without Enter, echoes nothing and passes the door's line ends unchanged.
TEST(LocalBbsRelay, OnACookedTerminalTakesKeysAsTyped) {
  dwx::testing::TempDir root;
  const fs::path game = root / "game";
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  dwx::testing::ChildProcess::Options options;
  options.group = dwx::testing::ChildProcess::Group::kSession;
  options.in = dwx::testing::Stdio::Fd(slave);
  options.out = options.err = dwx::testing::Stdio::Child(0);
  options.in_child = [] { ioctl(0, TIOCSCTTY, 0); };  // the controlling terminal
  dwx::testing::ChildProcess relay(
      {std::string(DWX_BIN_DIR) + "/localbbs", "--relay", game.string()}, options);
  close(slave);  // the relay's end: when it ends, reading the master fails
  ASSERT_TRUE(relay.started());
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
  relay.Wait();
  EXPECT_TRUE(typed) << out;
  EXPECT_TRUE(WIFEXITED(relay.status()) && WEXITSTATUS(relay.status()) == 0) << out;
  EXPECT_NE(out.find("Quit Back to Dusty Trails BBS\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Please Wait.....loading Dusty Trails BBS"), std::string::npos) << out;
  EXPECT_EQ(out.find("\r\r\n"), std::string::npos);
}

}  // namespace
