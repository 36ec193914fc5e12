#pragma once
// dwxcheck: every character file of the game and the league's sequence files checked, one plain
// line a finding, for the nightly event. --repair does only what the programs do anyway: a save
// left unfinished rolled back, a partial record at the end dropped.

#include <string>
#include <variant>
#include <vector>

#include "sysop/sysop_command.h"

namespace dwx {

extern const SysopCommand kCheckCommand;

struct CheckOptions {
  bool repair = false;
};

std::variant<CheckOptions, std::string> ParseCheckOptions(const std::vector<std::string>& args);

// 0 when every file is sound (after the repairs asked for), else kExitAttention with the
// findings on standard output and a line in DWX.LOG.
int RunCheck(SysopRun& run, const CheckOptions& options);

}  // namespace dwx
