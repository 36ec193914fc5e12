#include "transfer/unpack/unpack.h"

#include "platform/dosname.h"
#include "platform/file.h"
#include "transfer/shared/transfer_tool.h"

namespace dwx {
namespace {

std::string TransferFiles(const TransferRun& run) { return run.TransferDir + "\\G*.UUE"; }

// Decodes one transfer file. The old character file is kept aside while the decoder runs and
// comes back when no new one appears; the transfer file then stays for the next run. The decoder
// never writes a .$$$ name, so received data cannot take the place of the copy put aside.
void UnpackFile(TransferRun& run, const std::string& name) {
  const std::string base = BaseName(name);
  const std::string character = run.config.GamePath + "\\" + base + "DAT";
  const auto character_path = ResolveDosPath(run.ctx.cwd, character);
  const auto aside_path = ResolveDosPath(run.ctx.cwd, run.config.GamePath + "\\" + base + "$$$");
  const bool had_old = FileExists(run.ctx.cwd, character);
  if (had_old) RenameFile(character_path, aside_path);

  run.con.Flush();
  run.ctx.launcher.Run(run.ctx.cwd, "UUDECODE.COM", run.TransferDir + "\\" + name);

  const bool decoded = FileExists(run.ctx.cwd, character);
  if (decoded) {
    if (had_old) RemoveFile(aside_path);
    RemoveFile(ResolveDosPath(run.ctx.cwd, run.TransferDir + "\\" + name));
  } else if (had_old) {
    RenameFile(aside_path, character_path);
  }
  ClearLowerRows(run.con);
  if (!decoded) {
    run.con.GotoXY(1, 13);
    run.con.TextColor(132);
    run.con.WriteLine("No new " + base + "DAT from " + name + "; " + name + " kept for the next run.");
    run.con.TextColor(7);
  }
}

}  // namespace

int RunDwxunpk(Context& ctx, const std::vector<std::string>& args) {
  static constexpr TransferTool kUnpack{"Dustwhistler UUE Un-archiever Program", TransferFiles,
                                        UnpackFile};
  return RunTransferTool(ctx, args, kUnpack);
}

}  // namespace dwx
