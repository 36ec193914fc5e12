/*
 * Records each start before calling the handler and reads exit_code after it, so a handler can set
 * the result.
 */
#include "testing/fake_launcher.h"

namespace dwx::testing {

int FakeLauncher::Run(const std::filesystem::path& cwd, std::string_view program,
                      std::string_view command_line, const std::vector<std::string>& args) {
  starts.push_back(Start{std::string(program), std::string(command_line), args});
  if (handler_) handler_(cwd, program, command_line);
  return exit_code;
}

}  // namespace dwx::testing
