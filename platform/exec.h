#pragma once
// Starting another program and waiting for it, as DOS program execution did.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts program (a DOS name or path resolved with ResolveDosPath against cwd, so a bare name
  // is found case-insensitively in cwd) with the command-line text split into arguments at
  // blanks, in cwd as its current directory, and waits for it. The exit code is not reported;
  // a program that cannot be found or started is not reported either.
  virtual void Run(const std::filesystem::path& cwd, std::string_view program,
                   std::string_view command_line) = 0;
};

// fork and exec, never a shell. The caller's output must be flushed before Run; the terminal is
// put back to its own settings while the child runs and raw again afterwards.
class ProcessLauncher : public Launcher {
 public:
  void Run(const std::filesystem::path& cwd, std::string_view program,
           std::string_view command_line) override;
};

// For tests: records each start and runs a callback in its place.
class FakeLauncher : public Launcher {
 public:
  using Handler = std::function<void(const std::filesystem::path& cwd, std::string_view program,
                                     std::string_view command_line)>;
  explicit FakeLauncher(Handler handler = {}) : handler_(std::move(handler)) {}
  void Run(const std::filesystem::path& cwd, std::string_view program,
           std::string_view command_line) override;
  struct Start {
    std::string program, command_line;
  };
  std::vector<Start> starts;

 private:
  Handler handler_;
};

}  // namespace dwx
