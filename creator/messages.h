#pragma once
// Texts shared by several screens of the creator.

#include <string_view>

#include "common/wwiv.h"

namespace dwx {

// Written when a statistic or the age is answered with text that is no number; the entry goes on.
inline constexpr std::string_view kNotANumber = "^C6That is not a number. Try again.^C1"_w;

}  // namespace dwx
