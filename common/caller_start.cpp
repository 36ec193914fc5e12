#include "common/caller_start.h"

#include "common/write_check.h"

namespace dwx {

CallerLookup StartCaller(Console& con, ConfigRecord& cfg, ChainInfo& chain, CharacterRecord& rec) {
  cfg = LoadConfig(con);
  // The door checks what the creator and the trading post will write too: a caller is turned
  // away before any work, not after it at "Saving Record".
  RefuseUnwritable(con, CharacterWrites(con.ctx(), cfg), ConfigMessages::Caller);
  chain = ReadChainFile(con, cfg);
  return FindCallerRecord(con.ctx(), cfg, chain.ChainUserNumber, rec);
}

}  // namespace dwx
