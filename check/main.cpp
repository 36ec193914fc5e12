/*
 * Answers the information options first, refuses a bad command line next, and only then lets
 * RunSysopMain call RunCheck, whose result becomes the exit code.
 */
#include <variant>

#include "check/check.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = dwx::Arguments(argc, argv);
  if (const auto done = dwx::InfoOption(dwx::kCheckCommand, args)) return *done;
  auto parsed = dwx::ParseCheckOptions(args);
  if (const auto* reason = std::get_if<std::string>(&parsed)) {
    return dwx::RefuseCommandLine(dwx::kCheckCommand, *reason);
  }
  const auto options = std::get<dwx::CheckOptions>(parsed);
  return dwx::RunSysopMain(dwx::kCheckCommand,
                           [&](dwx::SysopRun& run) { return dwx::RunCheck(run, options); });
}
