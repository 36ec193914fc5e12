#pragma once
// A launcher that starts nothing: it records each start and runs a callback in its place.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exec.h"

namespace dwx::testing {

class FakeLauncher : public Launcher {
 public:
  using Launcher::Run;
  using Handler = std::function<void(const std::filesystem::path& cwd, std::string_view program,
                                     std::string_view command_line)>;
  explicit FakeLauncher(Handler handler = {}) : handler_(std::move(handler)) {}
  int Run(const std::filesystem::path& cwd, std::string_view program, std::string_view command_line,
          const std::vector<std::string>& args) override;  // returns exit_code
  int exit_code = 0;
  struct Start {
    std::string program, command_line;
    std::vector<std::string> args;
  };
  std::vector<Start> starts;

 private:
  Handler handler_;
};

}  // namespace dwx::testing
