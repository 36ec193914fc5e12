// Start-up of the trading post, as the creator starts: console, DWX.CFG, CHAIN.TXT, the caller's
// record. A caller without a saved character is sent back to create one.

#include "outside/barter/barter.h"

#include "common/caller_record.h"
#include "common/caller_start.h"
#include "common/chain.h"
#include "common/config.h"
#include "common/console.h"
#include "common/entry.h"
#include "common/idle_limit.h"
#include "common/wwiv.h"
#include "outside/barter/barter_state.h"
#include "platform/exit.h"

namespace dwx {

int RunBarter(Context& ctx) {
  SetCallerIdleLimit(ctx);
  BarterState st(ctx);
  Console& con = st.con;
  st.Lookup = StartCaller(con, st.cfg, st.chain, st.rec);
  st.CharacterFile = CharacterFilePath(ctx, st.cfg);
  // User number 0 marks a free slot in the file, never a caller's character.
  if (!st.Lookup.RecordFound || st.chain.ChainUserNumber == 0) {
    con.WriteLine("^C6You need a character first! Create one from the main menu.^C1"_w);
    Pause(con);
    con.Flush();
    return kExitNormal;
  }
  while (!st.Done) BarterMenu(st);
  con.Flush();
  return kExitNormal;
}

}  // namespace dwx
