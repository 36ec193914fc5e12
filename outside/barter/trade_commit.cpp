#include "outside/barter/trade_commit.h"

#include "common/console.h"
#include "common/entry.h"
#include "common/wwiv.h"
#include "outside/barter/record_update.h"
#include "platform/exit.h"

namespace dwx {

TradeOutcome CommitTrade(BarterState& st,
                         const std::function<TradeOutcome(CharacterRecord&)>& rule) {
  TradeOutcome outcome = TradeOutcome::Done;
  const UpdateStatus status = UpdateCallerRecord(
      st.file, st.chain.ChainUserNumber,
      [&](CharacterRecord& fresh) {
        outcome = rule(fresh);
        return outcome == TradeOutcome::Done;
      },
      st.rec);
  if (status == UpdateStatus::NotFound) {
    st.con.WriteLine();
    st.con.WriteLine("^C6Your character is no longer on file. Nothing was traded.^C1"_w);
    Pause(st.con);
    st.con.WriteLine("^C0"_w);
    throw ProgramExit{kExitNormal};
  }
  return outcome;
}

}  // namespace dwx
