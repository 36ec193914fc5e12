/*
 * Starts a caller's program in fixed order: configuration locates both files, then the caller's
 * number selects the record.
 */
#include "common/caller_start.h"

namespace dwx {

CallerLookup StartCaller(Console& con, ConfigRecord& cfg, ChainInfo& chain, CharacterRecord& rec) {
  cfg = LoadConfig(con);
  chain = ReadChainFile(con, cfg);
  return FindCallerRecord(con.ctx(), cfg, chain.ChainUserNumber, rec);
}

}  // namespace dwx
