#pragma once
// Starting another program and waiting for it, as DOS program execution did.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

class EventLog;

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts program (a DOS name or path resolved with ResolveDosPath against cwd, so a bare name
  // is found case-insensitively in cwd) with the command-line text split into arguments at
  // blanks, followed by args as they are, in cwd as its current directory, and waits for it.
  // Returns its exit code (128 and the signal when a signal ended it), or kNotStarted; the
  // callers tell the caller neither.
  virtual int Run(const std::filesystem::path& cwd, std::string_view program,
                  std::string_view command_line, const std::vector<std::string>& args) = 0;
  int Run(const std::filesystem::path& cwd, std::string_view program,
          std::string_view command_line) {
    return Run(cwd, program, command_line, {});
  }
  static constexpr int kNotStarted = -1;
};

// While one lives, a program that ProcessLauncher starts can make no file larger than bytes: a
// write beyond that fails (or ends it with SIGXFSZ) as on a full disk. They do not nest.
class ChildFileSizeLimit {
 public:
  explicit ChildFileSizeLimit(int64_t bytes);
  ~ChildFileSizeLimit();
  ChildFileSizeLimit(const ChildFileSizeLimit&) = delete;
  ChildFileSizeLimit& operator=(const ChildFileSizeLimit&) = delete;
};

// True when a started program's exit code says the system stopped it for a file past the
// ChildFileSizeLimit (on Linux: 128 + SIGXFSZ).
bool EndedAtFileSizeLimit(int exit_code);

// fork and exec, never a shell. The caller's output must be flushed before Run; the terminal is
// put back to its own settings while the child runs and raw again afterwards. With a log, what
// the child writes to its standard error goes there, one line each after the program's name;
// its standard output stays ours.
class ProcessLauncher : public Launcher {
 public:
  explicit ProcessLauncher(EventLog* error_log = nullptr) : error_log_(error_log) {}
  using Launcher::Run;
  int Run(const std::filesystem::path& cwd, std::string_view program, std::string_view command_line,
          const std::vector<std::string>& args) override;

 private:
  EventLog* error_log_;
};

// Tells the log of each start and how it ended, and leaves the starting to another launcher.
class LoggingLauncher : public Launcher {
 public:
  LoggingLauncher(Launcher& inner, EventLog& log) : inner_(inner), log_(log) {}
  using Launcher::Run;
  int Run(const std::filesystem::path& cwd, std::string_view program, std::string_view command_line,
          const std::vector<std::string>& args) override;

 private:
  Launcher& inner_;
  EventLog& log_;
};

}  // namespace dwx
