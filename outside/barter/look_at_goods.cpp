// G at the trading-post menu: the caller's goods on the equipment page of the sheet, and the cash.

#include "common/console.h"
#include "common/entry.h"
#include "common/sheet.h"
#include "common/wwiv.h"
#include "outside/barter/barter_state.h"
#include "outside/barter/screen_parts.h"

namespace dwx {

void LookAtGoods(BarterState& st) {
  EquipmentPage(st.con, st.cfg, st.rec);
  CashLine(st.con, st.rec.Cash);
  Pause(st.con);
}

}  // namespace dwx
