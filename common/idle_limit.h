#pragma once
// Callers who stop typing: a bell and a warning after four minutes without a key, and after
// five a goodbye line and the end of the program, as after a hang-up.

#include <cstdint>

#include "platform/context.h"

namespace dwx {

constexpr int64_t kIdleWarnMs = 4 * 60 * 1000;
constexpr int64_t kIdleEndMs = 5 * 60 * 1000;

// Puts the caller's idle limit on the context's line, timed by the context's clock.
void SetCallerIdleLimit(Context& ctx);

}  // namespace dwx
