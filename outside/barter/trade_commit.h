#pragma once
// Applies a trade to the caller's record in the character file at once.

#include <functional>
#include <string>
#include <string_view>

#include "outside/barter/barter_state.h"
#include "outside/barter/trade_rules.h"

namespace dwx {

// Runs rule on the record as it stands in the file, under the file's lock, and writes Cash and
// Inventory when it returns Done. st.rec becomes the record as stored. When the caller's record
// is gone from the file, tells the caller and ends the program. A trade done goes into the log
// as what ("bought Colt .45 for $12").
TradeOutcome CommitTrade(BarterState& st, const std::function<TradeOutcome(CharacterRecord&)>& rule,
                         std::string_view what);

// An item's name for the log, without the catalogue's padding.
std::string ItemName(int item);

// Buys catalogue item for the caller and tells how it went: bought_line, or why not.
void BuyAndTell(BarterState& st, int item, std::string_view bought_line);

}  // namespace dwx
