// Menu key 3: the character sheet, page by page.

#include "common/console.h"
#include "common/sheet.h"
#include "common/wwiv.h"
#include "door/door_state.h"

namespace dwx {

namespace {

void PageEnd(Console& con) {
  con.WriteLine();
  con.WriteLine("^C3[Pause]"_w);
  con.ReadKey();
}

}  // namespace

void ViewCharacter(DoorState& st) {
  Console& con = st.con;
  StatsPage(con, st.cfg, st.rec);
  PageEnd(con);
  SkillsPage(con, st.cfg, st.rec, st.RollModifier);
  PageEnd(con);
  EquipmentPage(con, st.cfg, st.rec);
  con.Write("^C3[PAUSE]"_w);
  con.ReadKey();
}

}  // namespace dwx
