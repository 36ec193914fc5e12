#pragma once
// Code page 437 text from a file on its way to a terminal, a bulletin or a report: each control
// character shown as ShowControls shows it (\xNN), every other byte as it is.

#include <string>
#include <string_view>

namespace dwx {

std::string VisibleText(std::string_view cp437);

}  // namespace dwx
