#pragma once
// Runs a built program or script in a directory, away from any terminal, with its standard input
// from a string and its standard output and standard error kept apart.

#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_process.h"

namespace dwx::testing {

struct ProgramOutcome {
  int code = -1;  // the exit code, 128 and the signal, or -1 when it had to be killed
  std::string out, err;
};

// argv[0] is the program's path. Killed (with its process group) after timeout_ms.
inline ProgramOutcome RunProgramIn(const std::vector<std::string>& argv,
                                   const std::filesystem::path& dir, const std::string& input = {},
                                   int timeout_ms = 20000) {
  ProgramOutcome run;
  ChildProcess::Options options;
  options.dir = dir;
  options.group = ChildProcess::Group::kSession;  // no controlling terminal, and a group of its own
  options.in = options.out = options.err = Stdio::Pipe();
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

}  // namespace dwx::testing
