// The trading-post menu: one key, upper-cased, echoed; a wrong key is scolded.

#include "common/console.h"
#include "common/entry.h"
#include "common/wwiv.h"
#include "outside/barter/barter_state.h"
#include "outside/barter/screen_parts.h"

namespace dwx {

namespace {

void DrawMenu(BarterState& st) {
  Console& con = st.con;
  con.ClearScreen();
  con.WriteLine();
  con.WriteLine("            ^C3............................................"_w);
  con.WriteLine("            ^C3:        Dustwhistler Trading Post         :"_w);
  con.WriteLine("            ^C3:..........................................:"_w);
  con.WriteLine();
  CashLine(con, st.rec.Cash);
  con.WriteLine();
  con.WriteLine(
      "^C1Buy ^C3<^C2W^C3>^C1eapons   Buy ^C3<^C2E^C3>^C1quipment   ^C3<^C2S^C3>^C1ell an item"_w);
  con.WriteLine("^C1Look at your ^C3<^C2G^C3>^C1oods   ^C3<^C2L^C3>^C1eave the trading post"_w);
  // Written without a line end, so that the key echoed by BarterMenu stands right after the
  // prompt.
  con.Write("^C5Choice> "_w);
}

}  // namespace

// Makes one pass only; RunBarter calls it again until Done is set, so each return from a screen
// draws the menu afresh with the current cash.
void BarterMenu(BarterState& st) {
  DrawMenu(st);
  const uint8_t key = KeyEntry(st.con);
  // Only printable ASCII, 32 to 126, is echoed. A control key such as 13 would move the cursor, so
  // it goes unechoed to the default case.
  if (key >= 32 && key < 127) {
    st.con.Write("^C7"_w);
    st.con.Write(std::string_view(reinterpret_cast<const char*>(&key), 1));
  }
  switch (key) {
    case 'W':
      BuyWeapon(st);
      break;
    case 'E':
      BuyEquipment(st);
      break;
    case 'S':
      SellItem(st);
      break;
    case 'G':
      LookAtGoods(st);
      break;
    case 'L':
      // Ends the line that holds the prompt and the echoed L, so the farewell starts on its own
      // line.
      st.con.WriteLine();
      st.con.WriteLine("^C1Come back soon, partner!^C0"_w);
      st.Done = true;
      break;
    default:
      TellAndPause(st.con, "^C6Come on partner! Press the right keys!^C1"_w);
      break;
  }
}

}  // namespace dwx
