/*
 * Starts real shell commands, programs and forked functions through ChildProcess and checks what
 * comes back: output, exit codes, and whether processes remain. Tests read output up to its end
 * before waiting for the exit code. Those on cleanup let the object go out of scope and then probe
 * the process id with signal 0, which tests for existence without disturbing the process.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "testing/process_group.h"
#include "testing/session.h"

namespace dwx::testing {
namespace {

// The process is gone (a zombie of somebody else's counts as gone).
bool GoneWithin(pid_t pid, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (::kill(pid, 0) != 0) return true;
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    const std::string text = std::filesystem::exists(stat) ? ReadFile(stat) : "";
    // The command name in the stat text stands in parentheses and may itself contain a closing
    // one, so the search runs from the end. In "42 (sleep) Z 1" the parenthesis is at index 9 and
    // the state letter at 11.
    const size_t close = text.rfind(')');
    if (close != std::string::npos && text.compare(close + 2, 1, "Z") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ChildProcess, ProgramGetsItsInputDirectoryAndEnvironmentAndItsOutputsComeBackApart) {
  TempDir dir;
  ChildProcess::Options options;
  options.dir = dir.path();
  options.group = ChildProcess::Group::kSession;
  options.in = options.out = options.err = Stdio::Pipe();
  options.env = {"DWX_CHILD=seen", "HOME=/nowhere"};
  ChildProcess child(
      {"/bin/sh", "-c", "cat; pwd; echo \"$DWX_CHILD $HOME\"; echo to-err >&2; exit 3"}, options);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.Write("typed\n"));
  // cat copies until its input ends, so the later shell commands run only after this close.
  child.CloseInput();
  std::string out, err;
  ASSERT_TRUE(child.ReadToEnd(&out, &err, 20000));
  // The temporary directory may lie behind a symbolic link, so its path is resolved before the
  // comparison with what pwd prints.
  EXPECT_EQ(out, "typed\n" + std::filesystem::canonical(dir.path()).string() + "\nseen /nowhere\n");
  EXPECT_EQ(err, "to-err\n");
  EXPECT_EQ(child.Wait(), 3);
}

TEST(ChildProcess, StandardDescriptorsFromFilesTheTestsOwnAndEachOther) {
  TempDir dir;
  WriteFile(dir / "in", "from a file\n");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ChildProcess::Options options;
  options.in = Stdio::File(dir / "in", O_RDONLY);
  options.out = Stdio::Fd(pipe_fds[1]);
  // Standard error follows the child's descriptor 1, so both streams share this pipe and arrive in
  // the order written.
  options.err = Stdio::Child(1);
  ChildProcess child({"/bin/sh", "-c", "cat; echo err >&2"}, options);
  ::close(pipe_fds[1]);
  std::string got;
  // End of file comes only when no write end is open, which is why the test closed its own copy
  // after starting the child.
  while (ChildProcess::ReadSome(pipe_fds[0], got, 20000)) {
  }
  ::close(pipe_fds[0]);
  EXPECT_EQ(got, "from a file\nerr\n");
  EXPECT_EQ(child.Wait(), 0);

  ChildProcess::Options to_file;
  to_file.out = Stdio::File(dir / "out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  to_file.in = Stdio::Null();
  EXPECT_EQ(ChildProcess({"/bin/sh", "-c", "cat; echo written"}, to_file).Wait(), 0);
  EXPECT_EQ(ReadFile(dir / "out"), "written\n");
  EXPECT_EQ(std::filesystem::status(dir / "out").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // A function child keeps no end of its pipes but its own: it reads the end of its input.
  ChildProcess::Options pipes;
  pipes.in = pipes.out = Stdio::Pipe();
  ChildProcess counter(
      [] {
        std::string in;
        while (ChildProcess::ReadSome(0, in, 20000)) {
        }
        // The byte count travels back as the exit code, 4 for "four".
        return static_cast<int>(in.size());
      },
      pipes);
  ASSERT_TRUE(counter.Write("four"));
  counter.CloseInput();
  EXPECT_EQ(counter.WaitFor(20000), 4);
}

TEST(ChildProcess, ExitCodesOfFunctionsAndPrograms) {
  EXPECT_EQ(ChildProcess([] { return 7; }).Wait(), 7);
  EXPECT_EQ(ChildProcess([]() -> int { throw std::runtime_error("no"); }).Wait(), 125);
  // Death by a signal is reported as 128 plus its number, here 128 + 15 = 143.
  EXPECT_EQ(ChildProcess([] { return ::raise(SIGTERM); }).Wait(), 128 + SIGTERM);
  ChildProcess::Options nowhere;
  nowhere.dir = "/nonexistent/dir";
  EXPECT_EQ(ChildProcess({"/bin/true"}, nowhere).Wait(), 126);
  EXPECT_EQ(ChildProcess({"/nonexistent/program"}).Wait(), 127);
  int in_child_ran = 0;
  ChildProcess::Options hook;
  hook.in_child = [&] { in_child_ran = 1; };
  // The hook runs before the function and in the child, whose copy of the variable becomes 1,
  // giving 40 + 1 = 41. The test's own copy stays 0.
  EXPECT_EQ(ChildProcess([&] { return 40 + in_child_ran; }, hook).Wait(), 41);
  EXPECT_EQ(in_child_ran, 0) << "the hook ran in the test";
}

TEST(ChildProcess, WaitForGivesUpWhileItRunsAndStopKillsIt) {
  ChildProcess child({"/bin/sleep", "30"});
  EXPECT_TRUE(child.Running());
  EXPECT_EQ(child.WaitFor(50), -1);
  EXPECT_TRUE(child.Running()) << "left running";
  EXPECT_EQ(child.Stop(), 128 + SIGKILL);
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.Stop(), 128 + SIGKILL) << "stopped once";

  ChildProcess quick([] { return 4; });
  // Waiting first lets the function end by itself, so the Stop below meets a finished child.
  EXPECT_EQ(quick.WaitFor(20000), 4);
  EXPECT_EQ(quick.Stop(), 4) << "an ended child keeps its own code";
}

// A child in a group of its own that started a grandchild, running when the object goes.
pid_t GrandchildOfAGroupLeftRunning(ChildProcess::Group group) {
  ChildProcess::Options options;
  options.group = group;
  options.out = Stdio::Pipe();
  // The shell prints the background job's id, then stays in wait, so it is still running when
  // child is destroyed on return.
  ChildProcess child({"/bin/sh", "-c", "sleep 300 & echo $!; wait"}, options);
  std::string out;
  while (out.find('\n') == std::string::npos && ChildProcess::ReadSome(child.out(), out, 20000)) {
  }
  return std::stoi(out);
}

TEST(ChildProcess, WhenItGoesNothingOfItsGroupIsLeft) {
  Reaper reaper;
  for (const auto group : {ChildProcess::Group::kOwn, ChildProcess::Group::kSession}) {
    const pid_t grandchild = GrandchildOfAGroupLeftRunning(group);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(GoneWithin(grandchild, 10000));
    if (reaper.Active()) {
      // GoneWithin also accepts a zombie, but signal 0 fails only once the process is reaped, so
      // this stricter check needs an active reaper.
      EXPECT_NE(::kill(grandchild, 0), 0) << "reaped here";
    }
  }
  pid_t pid = -1;
  {
    ChildProcess child({"/bin/sleep", "30"});
    pid = child.pid();
  }
  // No polling here: the destructor must have reaped the child before returning, since a zombie
  // would still accept signal 0.
  EXPECT_NE(::kill(pid, 0), 0) << "killed and reaped";

  ChildProcess moved({"/bin/sleep", "30"});
  pid = moved.pid();
  {
    ChildProcess taken = std::move(moved);
    EXPECT_FALSE(moved.started());
    EXPECT_TRUE(taken.Running());
  }
  EXPECT_NE(::kill(pid, 0), 0) << "killed by the object it moved to";
}

}  // namespace
}  // namespace dwx::testing
