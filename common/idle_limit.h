#pragma once
// Callers who stop typing: a bell and a warning after four minutes without a key, and after
// five a goodbye line and the end of the program, as after a hang-up. Callers whose time on the
// BBS runs out: a bell and a warning at each of the last three minutes, then a goodbye line and
// the end (exit code kExitTimeUp), also as after a hang-up.

#include <cstdint>

#include "platform/context.h"

namespace dwx {

constexpr int64_t kIdleWarnMs = 4 * 60 * 1000;
constexpr int64_t kIdleEndMs = 5 * 60 * 1000;

// Puts the caller's idle limit, and the time left of the context's session, on the context's
// line, timed by the context's clock from now. A session without time left says so and ends
// the program at once (ProgramExit{kExitTimeUp}).
void SetCallerIdleLimit(Context& ctx);

}  // namespace dwx
