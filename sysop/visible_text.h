#pragma once
// Text from a file on its way to a terminal, a bulletin or a report: control characters shown
// visibly in caret form (ESC as ^[, byte 3 as ^C, DEL as ^?), every other byte as it is.

#include <string>
#include <string_view>

namespace dwx {

std::string VisibleText(std::string_view text);

}  // namespace dwx
