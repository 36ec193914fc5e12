// Menu keys 1 and 2: the creator and the trading post, started from the current directory.

#include "common/console.h"
#include "common/wwiv.h"
#include "door/door_state.h"
#include "platform/dosname.h"

namespace dwx {

void LaunchProgram(Console& con, DoorState& st, const char* presence_name, const char* run_name) {
  Context& ctx = con.ctx();
  if (!FileExists(ctx.cwd, presence_name)) {
    con.WriteLine();
    con.WriteLine("^C1File not found..Please inform SysOp."_w);
    con.Write("^C3[PAUSE]"_w);
    con.ReadKey();
    return;
  }
  con.Flush();
  ctx.launcher.Run(ctx.cwd, run_name, "");
  // The program may have written the caller's record; what we hold is stale now.
  LoadCallerCharacter(con, st);
}

}  // namespace dwx
