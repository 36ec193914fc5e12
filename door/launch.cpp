// Menu keys 1 and 2: the creator and the trading post, started from the current directory in the
// door's session.

#include "common/command_line.h"
#include "common/console.h"
#include "common/wwiv.h"
#include "door/door_state.h"
#include "platform/dosname.h"
#include "platform/exit.h"

namespace dwx {

void LaunchProgram(DoorState& st, const char* presence_name, const char* run_name) {
  Console& con = st.con;
  Context& ctx = con.ctx();
  if (!FileExists(ctx.cwd, presence_name)) {
    LogEvent(ctx, std::string(presence_name) + " not found in " + ctx.cwd.string());
    con.WriteLine();
    con.WriteLine("^C1File not found..Please inform SysOp."_w);
    con.Write("^C3[PAUSE]"_w);
    con.ReadKey();
    return;
  }
  ctx.line.Drain();
  const int code =
      ctx.launcher.Run(ctx.cwd, run_name, "", SessionArguments(ctx.session, ctx.line.TimeLeftMs()));
  // A program that ended for a hang-up, an idle caller or the time left has said goodbye already:
  // the door ends the same way at once.
  if (code == kExitHangup) throw ProgramExit{code, "hang-up or idle caller in a started program"};
  if (code == kExitTimeUp) throw ProgramExit{code, "time left"};
  // Its report of a failed file operation is on the caller's screen: the menu's clear screen
  // would take it away at once, and the caller would think the work done.
  if (code == kExitIoError) {
    LogEvent(ctx, std::string(run_name) + " ended with an I/O error; the caller was shown it");
    con.WriteLine();
    con.Write("^C3[PAUSE]"_w);
    con.ReadKey();
  }
  // The program may have written the caller's record; what we hold is stale now.
  LoadCallerCharacter(st);
}

}  // namespace dwx
