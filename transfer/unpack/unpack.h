#pragma once
// DWXUNPK: each confirmed transfer file G*.UUE of the transfer directory named on the command line
// is decoded by UUDECODE.COM into the game directory, replacing the character file of its name
// when what it gives is whole character records.

#include <string>
#include <vector>

#include "platform/context.h"

namespace dwx {

// args: the words after the program name; the first is the transfer directory.
int RunDwxunpk(Context& ctx, const std::vector<std::string>& args);

}  // namespace dwx
