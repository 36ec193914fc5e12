// W at the trading-post menu: the weapon list with prices, bought by number.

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

// Weapons come first in the catalogue, so the number shown is itself the index into both tables,
// with no offset.
std::string WeaponEntry(int n) {
  std::string entry{"^C3"_w};
  entry += TwoDigits(n);
  entry += ":^C2"_w;
  entry += ItemCatalogue[n];
  entry += "^C7 $"_w;
  entry += std::to_string(ItemPrices[n]);
  return entry;
}

void WeaponList(BarterState& st) {
  st.con.ClearScreen();
  for (int left = 1; left <= kLastWeapon; left += 2) {
    const int right = left + 1;
    // The count of 33 is odd, so the last row has left 33 and right 34. Without the test that cell
    // would show item 34, the first piece of equipment.
    st.con.WriteLine(TwoColumns(WeaponEntry(left), right <= kLastWeapon ? WeaponEntry(right) : ""));
  }
  st.con.WriteLine();
  CashLine(st.con, st.rec.Cash);
  st.con.WriteLine(
      "^C3<^C2#^C3>^C1 of weapon to buy ^C3<^C2Q^C3>^C1uit to trading post ^C3<^C2?^C3>^C1Menu"_w);
}

}  // namespace

void BuyWeapon(BarterState& st) {
  for (;;) {
    WeaponList(st);
    const std::string answer = ReadAnswer(st.con);
    if (answer == "Q") return;
    if (answer == "?") continue;
    const int n = ParseLineNumber(answer);
    // The upper bound keeps equipment, which starts at item 34, from being bought by number on
    // this screen. A refused number leads back to a fresh list.
    if (n < 1 || n > kLastWeapon) {
      TellAndPause(st.con, "^C6Press the right key, greenhorn!^C1"_w);
      continue;
    }
    BuyAndTell(st, n, "^C1Weapon bought."_w);
  }
}

}  // namespace dwx
