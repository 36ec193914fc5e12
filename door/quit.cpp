// Leaving the door: back to the BBS.

#include "common/console.h"
#include "common/wwiv.h"
#include "door/door_state.h"

namespace dwx {

void LeaveDoor(DoorState& st) {
  Console& con = st.con;
  con.WriteLine();
  con.Write("^C7Please Wait.....loading "_w);
  con.Write(st.cfg.BbsName);
  con.WriteLine("^C0"_w);
  con.WriteLine();
  con.Flush();
}

}  // namespace dwx
