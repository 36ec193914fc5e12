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
#include "testing/child_process.h"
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
  testing::ChildProcess::Options options;
  options.dir = dir.path();
  options.in = options.out = testing::Stdio::Pipe();
  testing::ChildProcess child([&] { return RunWithRealContext("realtest", body); }, options);
  if (pid) *pid = child.pid();
  if (!child.started()) return {};
  (void)!write(child.in(), input.data(), input.size());
  if (close_input) child.CloseInput();
  ChildRun run;
  while (testing::ChildProcess::ReadSome(child.out(), run.output, 5000)) {
    if (watch) watch(child.pid(), run.output);
  }
  if (!close_input) child.CloseInput();
  child.CloseOutputs();
  child.Wait();
  const int status = child.status();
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
  testing::ChildProcess::Options options;
  options.dir = dir.path();
  options.in = options.out = testing::Stdio::Pipe();
  testing::ChildProcess child(
      [] {
        return RunWithRealContext("realtest", [](Context& c) {
          for (;;) {
            c.line.Write(std::string(1000, 'x'));
            c.line.Flush();
          }
          return 0;
        });
      },
      options);
  ASSERT_TRUE(child.started());
  child.CloseOutputs();
  child.Wait();
  ASSERT_TRUE(WIFEXITED(child.status()));
  EXPECT_EQ(WEXITSTATUS(child.status()), kExitHangup);
}

}  // namespace
}  // namespace dwx
