#pragma once
// DWXPACK: each confirmed character file G*.DAT of the game directory is uuencoded by
// UUENCODE.COM and the result copied into the transfer directory named on the command line.

#include <string>
#include <vector>

#include "platform/context.h"

namespace dwx {

// args: the words after the program name; the first is the transfer directory.
int RunDwxpack(Context& ctx, const std::vector<std::string>& args);

}  // namespace dwx
