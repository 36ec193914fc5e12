// S at the trading-post menu: the caller's inventory with what the post pays, sold by slot.
// Special items are not bought here and are not listed.

#include <string>

#include "common/console.h"
#include "common/entry.h"
#include "common/tables.h"
#include "common/wwiv.h"
#include "outside/barter/barter_state.h"
#include "outside/barter/screen_parts.h"
#include "outside/barter/trade_commit.h"

namespace dwx {

namespace {

constexpr std::string_view kUnknownGoods = "Unknown goods                  ";  // 31 wide

// Slot number, name in 31 places and the price paid; empty for an empty slot.
std::string SlotEntry(const CharacterRecord& rec, int slot) {
  // Slots are numbered from 1, as the caller sees them, and index Inventory directly.
  const int item = rec.Inventory[slot];
  if (item <= 0) return {};
  std::string entry = slot < 10 ? " " : "";
  entry += "^C3"_w;
  entry += std::to_string(slot);
  entry += ": ^C2"_w;
  if (IsCatalogueItem(item)) {
    entry += ItemCatalogue[item];
    // Names past kLastWeapon are eight places narrower, and these blanks bring them to 31 so that
    // the prices line up.
    if (item > kLastWeapon) entry += "        ";
    entry += "^C7 $"_w;
    entry += std::to_string(SalePrice(item));
  } else {
    entry += kUnknownGoods;
  }
  return entry;
}

void SlotList(BarterState& st) {
  st.con.ClearScreen();
  bool any = false;
  // Odd slots go left and even slots right: row 6 shows 11 and 12. Rows with two empty slots are
  // still written, so the list keeps its height.
  for (int row = 1; row <= kInventorySlots / 2; ++row) {
    const std::string left = SlotEntry(st.rec, 2 * row - 1);
    const std::string right = SlotEntry(st.rec, 2 * row);
    any = any || !left.empty() || !right.empty();
    st.con.WriteLine(TwoColumns(left, right));
  }
  if (!any) st.con.WriteLine("^C3<None>"_w);
  st.con.WriteLine();
  CashLine(st.con, st.rec.Cash);
  st.con.WriteLine(
      "^C3<^C2#^C3>^C1 of item to sell ^C3<^C2Q^C3>^C1uit to trading post ^C3<^C2?^C3>^C1Menu"_w);
}

}  // namespace

// The list is drawn again after each answer but Q, so it shows st.rec as the last trade left it.
void SellItem(BarterState& st) {
  for (;;) {
    SlotList(st);
    const std::string answer = ReadAnswer(st.con);
    if (answer == "Q") return;
    if (answer == "?") continue;
    const int slot = ParseLineNumber(answer);
    // This check must come before slot is used to index Inventory below.
    if (slot < 1 || slot > kInventorySlots) {
      TellAndPause(st.con, "^C6Press the right key, greenhorn!^C1"_w);
      continue;
    }
    // The item the caller saw goes along with the trade, because SellFromSlot works on the record
    // CommitTrade passes in, which may differ from the one listed.
    const int16_t shown = st.rec.Inventory[slot];
    // Price and text are worked out before the trade, even for a slot that turns out to be empty;
    // only the Done message shows the price.
    const int16_t price = SalePrice(shown);
    const std::string what = "sold " + ItemName(shown) + " from slot " + std::to_string(slot) +
                             " for $" + std::to_string(price);
    switch (CommitTrade(
        st, [slot, shown](CharacterRecord& rec) { return SellFromSlot(rec, slot, shown); }, what)) {
      case TradeOutcome::Done: {
        std::string message{"^C1Sold for $"_w};
        message += std::to_string(price);
        message += ".";
        TellAndPause(st.con, message);
        break;
      }
      case TradeOutcome::EmptySlot:
        TellAndPause(st.con, "^C6There is nothing in that slot!^C1"_w);
        break;
      case TradeOutcome::NotForSale:
        TellAndPause(st.con, "^C6The trader won't buy that!^C1"_w);
        break;
      default:
        // Reached by the outcomes not named above; the loop then lists the slots again.
        TellAndPause(st.con, "^C6That item is not there anymore!^C1"_w);
        break;
    }
  }
}

}  // namespace dwx
