#include "platform/exec.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "platform/exit.h"
#include "platform/terminal.h"
#include "testing/child_process.h"
#include "testing/progress.h"
#include "testing/session.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// What the helper program wrote about its start, one "key value" line each.
std::vector<std::string> Report(const fs::path& dir) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(dir / "ARGS.OUT"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Field(const std::vector<std::string>& lines, const std::string& key) {
  for (const auto& l : lines) {
    if (l.rfind(key, 0) == 0) {
      std::string v = l.substr(key.size());
      v.erase(0, v.find_first_not_of(" \t"));
      return v;
    }
  }
  return "(missing)";
}

TEST(Launcher, StartsAProgramByItsDosNameWithArgumentsSplitAtBlanks) {
  TempDir dir;
  fs::create_symlink(DWX_ECHOARGS, dir / "ECHOARGS.EXE");
  ProcessLauncher launcher;
  // Blanks at the ends, doubled blanks and the tab must not produce empty arguments.
  launcher.Run(dir.path(), "echoargs.exe", "  G5.DAT  second\tthird ");
  std::vector<std::string> lines = Report(dir.path());
  ASSERT_GE(lines.size(), 5u);
  // Canonical, because the child reports its directory with links resolved and the temporary
  // directory may lie behind one.
  EXPECT_EQ(lines[0], "cwd " + fs::canonical(dir.path()).string());
  // The program's own name is passed as typed, not as spelled on disk.
  EXPECT_EQ(lines[1], "arg echoargs.exe");
  EXPECT_EQ(lines[2], "arg G5.DAT");
  EXPECT_EQ(lines[3], "arg second");
  EXPECT_EQ(lines[4], "arg third");
  EXPECT_EQ(lines[5].rfind("Sig", 0), 0u);  // no further arguments
}

TEST(Launcher, StartsADosPathInTheGivenDirectoryWithSignalsAsNew) {
  TempDir dir;
  fs::create_directories(dir / "Game" / "Bin");
  fs::create_symlink(DWX_ECHOARGS, dir / "Game" / "Bin" / "EchoArgs.exe");
  // The starting program ignores SIGPIPE and holds signals back around a write; the child must not.
  signal(SIGPIPE, SIG_IGN);
  {
    SignalHold hold;
    ProcessLauncher launcher;
    launcher.Run(dir / "Game", "C:" + (dir / "GAME" / "BIN").string() + "\\ECHOARGS.EXE", "");
  }
  std::vector<std::string> lines = Report(dir / "Game");
  EXPECT_EQ(Field(lines, "cwd"), fs::canonical(dir / "Game").string());
  EXPECT_EQ(Field(lines, "arg"), "ECHOARGS.EXE");
  // Each mask is 16 hex digits, one bit for a signal; all zeros means none blocked here, and none
  // ignored below.
  EXPECT_EQ(Field(lines, "SigBlk:"), "0000000000000000");
  EXPECT_EQ(Field(lines, "SigIgn:"), "0000000000000000");
}

TEST(Launcher, AMissingProgramIsNoFailure) {
  TempDir dir;
  fs::create_directories(dir / "BARTER.EXE");  // a directory is no program
  ProcessLauncher launcher;
  // An exception from any of these calls would fail the test, so returning at all is what is
  // checked.
  launcher.Run(dir.path(), "CHARGEN.EXE", "");
  launcher.Run(dir.path(), "BARTER.EXE", "");
  testing::WriteFile(dir / "PLAIN.EXE", "not a program");
  launcher.Run(dir.path(), "PLAIN.EXE", "");  // cannot be started: not reported either
  EXPECT_FALSE(fs::exists(dir / "ARGS.OUT"));
}

TEST(Launcher, AHangupWhileTheChildRunsEndsBoth) {
  TempDir dir;
  fs::create_symlink(DWX_ECHOARGS, dir / "ECHOARGS.EXE");
  InstallSignalHandlers();
  ClearHangupForTests();
  pid_t me = getpid();
  testing::ChildProcess killer([me] {
    usleep(300'000);
    kill(me, SIGHUP);
    return 0;
  });
  ASSERT_TRUE(killer.started());
  auto start = std::chrono::steady_clock::now();
  ProcessLauncher launcher;
  try {
    launcher.Run(dir.path(), "ECHOARGS.EXE", "sleep");
    ADD_FAILURE() << "no hang-up";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kExitHangup);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(testing::kPatienceMs));
  killer.Wait();
  int status;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);  // the child was reaped
  ClearHangupForTests();
}

}  // namespace
}  // namespace dwx
