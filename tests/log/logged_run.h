#pragma once
// A program run in-process with DWX.LOG bound, as main() binds it: the log in the context and a
// launcher that tells it of every program started.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/event_log.h"
#include "platform/exec.h"
#include "testing/log_lines.h"
#include "tests/hangups/program_runs.h"

namespace dwx::log_test {

struct LoggedResult {
  int code;
  std::string output;
  std::vector<std::string> lines;  // the log's lines without their stamps
};

// Runs entry in dir on keys as program (pid 7); the log is read from log_dir (dir by default).
inline LoggedResult RunLogged(const std::filesystem::path& dir, hangup_test::Entry entry,
                              const std::string& keys, const char* program,
                              std::filesystem::path log_dir = {}) {
  hangup_test::ProgramRun run(dir, keys);
  EventLog log(run.clock, program, 7, dir);
  LoggingLauncher launcher(run.launcher, log);
  Context ctx{run.line, run.clock, launcher, run.screen, dir, &log};
  const int code = RunGuarded(ctx, entry);
  if (log_dir.empty()) log_dir = dir;
  std::error_code ec;
  const auto path = log_dir / "DWX.LOG";
  const bool readable = std::filesystem::is_regular_file(path, ec);  // not a device in its place
  return {code, run.out.All(), testing::UnstampedLogLines(readable ? testing::ReadFile(path) : "")};
}

}  // namespace dwx::log_test
