#pragma once
// The sysop's character editor.

#include "platform/context.h"

namespace dwx {

// The whole run: title, configuration, password, then the editor menu until Q. Returns the exit
// code.
int RunDwxedit(Context& ctx);

}  // namespace dwx
