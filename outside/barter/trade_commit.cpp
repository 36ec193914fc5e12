#include "outside/barter/trade_commit.h"

#include "common/console.h"
#include "common/entry.h"
#include "common/wwiv.h"
#include "outside/barter/record_update.h"
#include "outside/barter/screen_parts.h"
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

void BuyAndTell(BarterState& st, int item, std::string_view bought_line) {
  switch (CommitTrade(st, [item](CharacterRecord& rec) { return PurchaseItem(rec, item); })) {
    case TradeOutcome::Done:
      TellAndPause(st.con, bought_line);
      break;
    case TradeOutcome::NoCash:
      TellAndPause(st.con, "^C6You don't have enough cash for that!^C1"_w);
      break;
    default:
      TellAndPause(st.con, "^C6You cannot carry anymore!^C1"_w);
      break;
  }
}

}  // namespace dwx
