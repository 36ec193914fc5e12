#include "transfer/unpack/recovery.h"

#include "platform/dosname.h"
#include "platform/file.h"
#include "transfer/shared/temporaries.h"

namespace dwx {

void RecoverInterruptedRuns(TransferRun& run) {
  for (const auto& aside : FindFiles(run.ctx.cwd, run.config.GamePath + "\\G*.$$$")) {
    const std::string name = aside.filename().string();
    const std::string character = run.config.GamePath + "\\" + BaseName(name) + "DAT";
    if (FileExists(run.ctx.cwd, character)) continue;
    RenameFile(aside, ResolveDosPath(run.ctx.cwd, character));
    TellDone(run,
             "Put back " + BaseName(name) + "DAT from " + name + ", left by an interrupted run.");
  }
  // The decoder works in a directory of its own in the game directory.
  RemoveStaleTemporaries(ResolveDosPath(run.ctx.cwd, run.config.GamePath), "G*.DAT");
}

}  // namespace dwx
