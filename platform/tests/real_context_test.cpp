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

namespace dwx {
namespace {

struct ChildRun {
  int code = -1;  // the exit code, or -signal when a signal ended it
  std::string output;
};

// Runs body under RunWithRealContext with input on a pipe; watch gets the child's pid and
// the output so far each time more arrives, and may send a signal.
ChildRun RunOnPipes(const std::function<int(Context&)>& body, const std::string& input,
               bool close_input = true,
               const std::function<void(pid_t, const std::string&)>& watch = {}) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    _exit(RunWithRealContext(body));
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
  ChildRun run = RunOnPipes([](Context& c) {
    for (;;) c.line.ReadKey();
    return 0;
  }, "abc");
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
      "", false, [&](pid_t child, const std::string& out) {
        if (!sent && out == "ready") {
          kill(child, SIGTERM);
          sent = true;
        }
      });
  EXPECT_TRUE(sent);
  EXPECT_EQ(run.code, kExitHangup);
}

TEST(RealContext, IoErrorIsReported) {
  ChildRun run = RunOnPipes([](Context&) -> int { throw IoError{"open", "DWX.CFG", ENOENT}; }, "");
  EXPECT_EQ(run.code, kExitIoError);
  EXPECT_EQ(run.output, "I/O error: cannot open DWX.CFG: No such file or directory\r\n");
}

TEST(RealContext, WritingToAGoneCallerIsAHangupNotASignal) {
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
    _exit(RunWithRealContext([](Context& c) {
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
