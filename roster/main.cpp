/*
 * Runs the roster command: informational options end it first, a command line that does not parse
 * is refused with the parser's reason, and only parsed options reach RunRoster.
 */
#include <variant>

#include "platform/exit.h"
#include "roster/roster_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = dwx::Arguments(argc, argv);
  if (const auto done = dwx::InfoOption(dwx::kRosterCommand, args)) return *done;
  auto parsed = dwx::ParseRosterOptions(args);
  if (const auto* reason = std::get_if<std::string>(&parsed)) {
    return dwx::RefuseCommandLine(dwx::kRosterCommand, *reason);
  }
  const auto options = std::get<dwx::RosterOptions>(parsed);
  return dwx::RunSysopMain(dwx::kRosterCommand,
                           [&](dwx::SysopRun& run) { return dwx::RunRoster(run, options); });
}
