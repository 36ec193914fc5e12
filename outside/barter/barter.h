#pragma once
// The Dustwhistler Trading Post: the caller buys weapons and equipment with the character's cash
// and sells goods back. Started by the door without arguments, in the game directory.

#include "platform/context.h"

namespace dwx {

int RunBarter(Context& ctx);

}  // namespace dwx
