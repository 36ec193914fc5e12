#pragma once
// dwxdoor: the door front end the BBS starts for a caller.

#include "platform/context.h"

namespace dwx {

int RunDoor(Context& ctx);

}  // namespace dwx
