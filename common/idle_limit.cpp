/*
 * Puts two limits on the caller's line, one for idling and one for the time left on the BBS.
 */
#include "common/idle_limit.h"

#include <string>

#include "common/wwiv.h"
#include "platform/exit.h"

namespace dwx {

namespace {

std::string TimeWarning(int minutes) {
  return std::string("^C6You have "_w) + std::to_string(minutes) +
         (minutes == 1 ? " minute" : " minutes") + " left on the BBS.";
}

}  // namespace

void SetCallerIdleLimit(Context& ctx) {
  ctx.line.SetIdleLimit(
      &ctx.clock, kIdleWarnMs, kIdleEndMs,
      std::string("^C6Are you still there? You will be sent back to the BBS in one minute."_w),
      std::string("^C6Idle too long. Returning to BBS...."_w));
  // A drop file may tell no time left; then only the idle limit holds.
  if (!ctx.session.time_left_ms) return;
  if (*ctx.session.time_left_ms <= 0) {
    ctx.line.Write("^C6You have no time left on the BBS. Returning to BBS...."_w);
    ctx.line.Write("\r\n");
    // The throw ends the program, so the farewell is sent first.
    ctx.line.Flush();
    throw ProgramExit{kExitTimeUp};
  }
  // The limit is a moment on the clock: at 10000 with 60000 left, it is 70000.
  ctx.line.SetTimeLimit(&ctx.clock, ctx.clock.MonotonicMs() + *ctx.session.time_left_ms,
                        TimeWarning, std::string("^C6Your time is up. Returning to BBS...."_w));
}

}  // namespace dwx
