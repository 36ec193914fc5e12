#include "common/idle_limit.h"

#include <string>

#include "common/wwiv.h"

namespace dwx {

void SetCallerIdleLimit(Context& ctx) {
  ctx.line.SetIdleLimit(&ctx.clock, kIdleWarnMs, kIdleEndMs,
                        std::string("^C6Are you still there? You will be sent back to the BBS in one minute."_w),
                        std::string("^C6Idle too long. Returning to BBS...."_w));
}

}  // namespace dwx
