// Programs bound to the real descriptors, run in a child process on pipes.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/context.h"
#include "platform/exit.h"
#include "testing/log_lines.h"
#include "testing/session.h"

namespace dwx {
namespace {

struct ChildRun {
  int code = -1;  // the exit code, or -signal when a signal ended it
  std::string output;
  std::string log;  // DWX.LOG as the run left it
};

// Runs body under RunWithRealContext with input on a pipe, in a directory of its own (where its
// log goes); watch gets the child's pid and the output so far each time more arrives, and may
// send a signal.
ChildRun RunOnPipes(const std::function<int(Context&)>& body, const std::string& input,
                    bool close_input = true,
                    const std::function<void(pid_t, const std::string&)>& watch = {},
                    pid_t* pid = nullptr) {
  testing::TempDir dir;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  pid_t child = fork();
  if (pid) *pid = child;
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    _exit(RunWithRealContext("realtest", body));
  }
  close(in[0]);
  close(out[1]);
  (void)!write(in[1], input.data(), input.size());
  if (close_input) close(in[1]);
  ChildRun run;
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    char buf[1024];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    run.output.append(buf, static_cast<size_t>(n));
    if (watch) watch(child, run.output);
  }
  if (!close_input) close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.log = testing::ReadFile(dir / "DWX.LOG");
  return run;
}

TEST(RealContext, LineInLineOutExitCode) {
  ChildRun run = RunOnPipes(
      [](Context& c) {
        c.line.Write("Name? ");
        std::string name = c.line.ReadLine();
        c.line.Write("Hi " + name + "\r\n");
        return 7;
      },
      "Tex\r\n");
  EXPECT_EQ(run.code, 7);
  EXPECT_EQ(run.output, "Name? Tex\r\nHi Tex\r\n");
}

TEST(RealContext, EndOfInputEndsAtOnce) {
  ChildRun run = RunOnPipes(
      [](Context& c) {
        for (;;) c.line.ReadKey();
        return 0;
      },
      "abc");
  EXPECT_EQ(run.code, kExitHangup);
}

TEST(RealContext, TerminationSignalWhileWaitingIsAHangup) {
  bool sent = false;
  ChildRun run = RunOnPipes(
      [](Context& c) {
        c.line.Write("ready");
        for (;;) c.line.ReadKey();
        return 0;
      },
      "", false,
      [&](pid_t child, const std::string& out) {
        if (!sent && out == "ready") {
          kill(child, SIGTERM);
          sent = true;
        }
      });
  EXPECT_TRUE(sent);
  EXPECT_EQ(run.code, kExitHangup);
}

TEST(RealContext, IoErrorIsReportedAndLogged) {
  pid_t pid = 0;
  ChildRun run = RunOnPipes(
      [](Context&) -> int {
        throw IoError{"open", "DWX.CFG", ENOENT};
      },
      "", true, {}, &pid);
  EXPECT_EQ(run.code, kExitIoError);
  EXPECT_EQ(run.output, "I/O error: cannot open DWX.CFG: No such file or directory\r\n");
  // Without DWX.CFG the log goes into the current directory.
  const std::string who = "realtest[" + std::to_string(pid) + "]: ";
  EXPECT_EQ(testing::UnstampedLogLines(run.log),
            (std::vector<std::string>{
                who + "start", who + "I/O error: cannot open DWX.CFG: No such file or directory",
                who + "end: exit code 2 (I/O error)"}));
}

TEST(RealContext, WritingToAGoneCallerIsAHangupNotASignal) {
  testing::TempDir dir;
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    _exit(RunWithRealContext("realtest", [](Context& c) {
      for (;;) {
        c.line.Write(std::string(1000, 'x'));
        c.line.Flush();
      }
      return 0;
    }));
  }
  close(out[0]);
  close(out[1]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitHangup);
  close(in[0]);
  close(in[1]);
}

}  // namespace
}  // namespace dwx
