#pragma once
// The start-up of the programs a caller runs (the door, the creator, the trading post): DWX.CFG,
// the caller, and the caller's record.

#include "common/caller_record.h"
#include "common/chain.h"
#include "common/character.h"
#include "common/config.h"
#include "common/console.h"

namespace dwx {

// Loads DWX.CFG into cfg, takes the caller from the session or CHAIN.TXT into chain and looks
// the caller's record up into rec (which holds the last record read when there is none). Ends
// the program where LoadConfig and ReadChainFile end it, and with kExitNoPermission when this
// user may not write the character file, its journal or DWX.LOG.
CallerLookup StartCaller(Console& con, ConfigRecord& cfg, ChainInfo& chain, CharacterRecord& rec);

}  // namespace dwx
