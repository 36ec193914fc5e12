// E at the trading-post menu: the equipment list with prices on two pages, bought by number.
// Equipment number e is catalogue item e + 33.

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

constexpr int kEquipmentCount = kItemCount - kLastWeapon;  // 54
// An even number keeps the rows whole: numbers 1 to 26 fill 13 rows, and 27 to 54 fill 14 on the
// second page.
constexpr int kFirstPageLast = 26;

std::string EquipmentEntry(int e) {
  const int item = e + kLastWeapon;
  std::string entry{"^C3"_w};
  entry += TwoDigits(e);
  entry += ":^C2 "_w;
  entry += ItemCatalogue[item];
  entry += " ^C7$"_w;
  entry += std::to_string(ItemPrices[item]);
  return entry;
}

// Numbers run across the row, odd ones on the left. The empty right cell is needed only if a page
// ever ends on an odd number.
void EquipmentList(BarterState& st, bool second_page) {
  const int first = second_page ? kFirstPageLast + 1 : 1;
  const int last = second_page ? kEquipmentCount : kFirstPageLast;
  st.con.ClearScreen();
  st.con.WriteLine();
  for (int left = first; left <= last; left += 2) {
    const int right = left + 1;
    st.con.WriteLine(TwoColumns(EquipmentEntry(left), right <= last ? EquipmentEntry(right) : "",
                                kEquipmentRightColumn));
  }
  st.con.WriteLine();
  CashLine(st.con, st.rec.Cash);
  st.con.WriteLine(
      "^C3<^C2#^C3>^C1 of equipment to buy ^C3<^C2Q^C3>^C1uit to trading post "
      "^C3<^C2?^C3>^C1Menu ^C3<^C2M^C3>^C1More"_w);
}

}  // namespace

// Each pass draws the list again with the cash now in st.rec, and the page shown is kept until M
// flips it. Only Q leaves.
void BuyEquipment(BarterState& st) {
  bool second_page = false;
  for (;;) {
    EquipmentList(st, second_page);
    const std::string answer = ReadAnswer(st.con);
    if (answer == "Q") return;
    if (answer == "?") continue;
    if (answer == "M") {
      second_page = !second_page;
      continue;
    }
    const int e = ParseLineNumber(answer);
    // Checked before the offset is added: 0 would become item 33, a weapon, and 55 would become
    // item 88, past the catalogue's end. Numbers from either page are taken, whichever is on the
    // screen.
    if (e < 1 || e > kEquipmentCount) {
      TellAndPause(st.con, "^C6Press the right key, greenhorn!^C1"_w);
      continue;
    }
    const int item = e + kLastWeapon;
    BuyAndTell(st, item, "^C1Equipment bought."_w);
  }
}

}  // namespace dwx
