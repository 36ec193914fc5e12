#pragma once
// The hang-up as an event to wait on beside a handle: set whenever HangupRequested() becomes
// true (the console's control handler runs on a thread of its own), so that a wait for the
// caller's line ends at once.

#include <windows.h>

namespace dwx {

HANDLE HangupEvent();

}  // namespace dwx
