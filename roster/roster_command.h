#pragma once
// dwxroster: the roster bulletin, or one character's sheet, to a file or standard output.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "roster/page_formats.h"
#include "roster/roster.h"
#include "sysop/sysop_command.h"

namespace dwx {

extern const SysopCommand kRosterCommand;

struct RosterOptions {
  bool league = false;
  RosterOrder order;
  OutputFormat format = OutputFormat::kAns;
  std::optional<std::string> sheet;   // --sheet USER
  std::optional<std::string> output;  // --output FILE; standard output without
};

// The options after the program's name, or the reason they are refused.
std::variant<RosterOptions, std::string> ParseRosterOptions(const std::vector<std::string>& args);

// The run: reads, writes the bulletin or the sheet. 0, or kExitAttention when the user of
// --sheet has no character.
int RunRoster(SysopRun& run, const RosterOptions& options);

}  // namespace dwx
