#include "transfer/unpack/recovery.h"

#include "platform/dosname.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/temporaries.h"

namespace dwx {

void RecoverInterruptedRuns(TransferRun& run) {
  for (const auto& aside :
       FindFiles(run.con.ctx().cwd, run.cfg.GamePath + "\\" + names::kPutAsideFiles)) {
    const std::string name = aside.filename().string();
    const std::string character = run.cfg.GamePath + "\\" + BaseName(name) + "DAT";
    if (FileExists(run.con.ctx().cwd, character)) continue;
    RenameFile(aside, ResolveDosPath(run.con.ctx().cwd, character));
    TellDone(run,
             "Put back " + BaseName(name) + "DAT from " + name + ", left by an interrupted run.");
  }
  // The decoder works in a directory of its own in the game directory.
  RemoveStaleTemporaries(ResolveDosPath(run.con.ctx().cwd, run.cfg.GamePath),
                         names::kCharacterFiles);
}

}  // namespace dwx
