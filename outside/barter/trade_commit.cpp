/*
 * Carries out trades on the caller's stored record and tells the caller the result. BuyAndTell
 * wraps PurchaseItem as a rule for CommitTrade, which runs it inside UpdateCallerRecord, so the
 * decision rests on the record in the file and not on the copy in st.rec.
 */
#include "outside/barter/trade_commit.h"

#include "common/console.h"
#include "common/entry.h"
#include "common/tables.h"
#include "common/wwiv.h"
#include "outside/barter/record_update.h"
#include "outside/barter/screen_parts.h"
#include "platform/exit.h"

namespace dwx {

// The range check comes first because the number is used as an index; 88, for example, gives "item
// 88".
std::string ItemName(int item) {
  if (!IsCatalogueItem(item)) return "item " + std::to_string(item);
  std::string_view name = ItemCatalogue[static_cast<size_t>(item)];
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

TradeOutcome CommitTrade(BarterState& st, const std::function<TradeOutcome(CharacterRecord&)>& rule,
                         std::string_view what) {
  TradeOutcome outcome = TradeOutcome::Done;
  const UpdateStatus status = UpdateCallerRecord(
      st.CharacterFile, st.chain.ChainUserNumber,
      [&](CharacterRecord& fresh) {
        // The outcome leaves the callback through the captured variable, as the callback itself
        // can only say whether to write. A refusal returns false, so nothing is stored.
        outcome = rule(fresh);
        return outcome == TradeOutcome::Done;
      },
      st.rec);
  // Logged only after the write, when st.rec already holds the new cash.
  if (status == UpdateStatus::Written) {
    LogEvent(st.con.ctx(), "trade: " + std::string(what) + ", cash now $" +
                               std::to_string(st.rec.Cash) + "; saved user " +
                               std::to_string(st.rec.UserNumber) + "'s record in " +
                               st.CharacterFile.filename().string() + ", in place");
  }
  if (status == UpdateStatus::NotFound) {
    st.con.WriteLine();
    st.con.WriteLine("^C6Your character is no longer on file. Nothing was traded.^C1"_w);
    Pause(st.con);
    st.con.WriteLine("^C0"_w);
    // Leaves by exception, so callers of CommitTrade get no outcome to handle in this case.
    throw ProgramExit{kExitNormal};
  }
  return outcome;
}

void BuyAndTell(BarterState& st, int item, std::string_view bought_line) {
  // The price is looked up by index without a check, so item must be in the catalogue.
  const std::string what = "bought " + ItemName(item) + " for $" + std::to_string(ItemPrices[item]);
  switch (CommitTrade(
      st, [item](CharacterRecord& rec) { return PurchaseItem(rec, item); }, what)) {
    case TradeOutcome::Done:
      TellAndPause(st.con, bought_line);
      break;
    case TradeOutcome::NoCash:
      TellAndPause(st.con, "^C6You don't have enough cash for that!^C1"_w);
      break;
    // NoRoom is the only other outcome PurchaseItem returns.
    default:
      TellAndPause(st.con, "^C6You cannot carry anymore!^C1"_w);
      break;
  }
}

}  // namespace dwx
