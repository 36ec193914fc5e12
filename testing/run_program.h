#pragma once
// Runs a program or script in a directory, away from any terminal, with its standard input from a
// string, and its standard output and standard error kept apart or written to a file.

#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/child_process.h"

namespace dwx::testing {

struct ProgramOutcome {
  int code = -1;  // the exit code, 128 and the signal, or -1 when it had to be killed
  std::string out, err;
};

// argv[0] is the program's path. Killed (with its process group) after timeout_ms. in_child runs
// in the child just before the program (ChildOptions::in_child: async-signal-safe calls only).
inline ProgramOutcome RunProgramIn(const std::vector<std::string>& argv,
                                   const std::filesystem::path& dir, const std::string& input = {},
                                   int timeout_ms = 20000, std::function<void()> in_child = {}) {
  ProgramOutcome run;
  ChildProcess::Options options;
  options.dir = dir;
  options.group = ChildProcess::Group::kSession;  // no controlling terminal, and a group of its own
  options.in = options.out = options.err = Stdio::Pipe();
  options.in_child = std::move(in_child);
  ChildProcess child(argv, options);
  if (!child.started()) return run;
  child.Write(input);
  child.CloseInput();
  if (!child.ReadToEnd(&run.out, &run.err, timeout_ms)) {
    child.Stop();
    return run;
  }
  run.code = child.Wait();
  return run;
}

// argv run in dir with input on its standard input and its standard output and error both into
// the file out, as "> out 2>&1" would. Its exit code, or -1 when it had to be killed (with its
// process group) after timeout_ms.
inline int RunProgramInto(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                          const std::filesystem::path& out, const std::string& input = {},
                          int timeout_ms = 20000) {
  ChildProcess::Options options;
  options.dir = dir;
  options.group = ChildProcess::Group::kSession;
  options.in = Stdio::Pipe();
  options.out = Stdio::File(out, O_WRONLY | O_CREAT | O_TRUNC);
  options.err = Stdio::Child(1);
  ChildProcess child(argv, options);
  if (!child.started()) return -1;
  child.Write(input);
  child.CloseInput();
  return child.WaitFor(timeout_ms);
}

}  // namespace dwx::testing
