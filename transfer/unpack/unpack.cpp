#include "transfer/unpack/unpack.h"

#include "common/character_file.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "transfer/shared/transfer_tool.h"
#include "transfer/unpack/received_name.h"
#include "transfer/unpack/recovery.h"

namespace dwx {
namespace {

// Two unpack runs (a mailer's hook started twice, say) never work on one game directory at once:
// each holds a lock on the directory itself for its whole run.
constexpr int kLockWaitMs = 60'000;

std::string TransferFiles(const TransferRun& run) { return run.TransferDir + "\\G*.UUE"; }

// Why the transfer file may not be decoded, or empty when it may: G<n>.UUE gives G<n>.DAT and
// nothing else, and never this BBS's own file, which its callers play from.
std::string Refusal(const TransferRun& run, const std::string& name, const std::string& inside) {
  const std::string base = BaseName(name);
  const std::string character = base + "DAT";
  const std::string kept = "; nothing changed.";
  if (!IsCharacterBase(base)) return name + " is not a character file's transfer file" + kept;
  if (inside.empty())
    return "No new " + character + " from " + name + ": it holds no uuencoded file" + kept;
  if (!SameNameNoCase(inside, character)) {
    return name + " names " + inside + ", not " + character + ": refused" + kept;
  }
  if (IsOwnBase(run, base)) {
    return name + " would replace this BBS's own " + character + ": refused" + kept;
  }
  return {};
}

// A journal the replaced file left is discarded while that file still stands: once it is gone,
// a later file could be given its inode number and take the journal for its own. Should the lock
// not come, the next program to read the file discards it.
void DiscardOldJournal(const std::filesystem::path& character_path) {
  try {
    RecoverCharacterFile(character_path);
  } catch (const IoError&) {
  }
}

// Decodes one transfer file. The old character file is kept aside while the decoder runs and
// comes back when no new one appears; the transfer file then stays for the next run. The decoder
// never writes a .$$$ name, so received data cannot take the place of the copy put aside.
void UnpackFile(TransferRun& run, const std::string& name) {
  const std::string base = BaseName(name);
  const auto transfer_path = ResolveDosPath(run.ctx.cwd, run.TransferDir + "\\" + name);
  if (const std::string why = Refusal(run, name, NameInside(transfer_path)); !why.empty()) {
    if (!run.batch) ClearLowerRows(run.con);
    TellFailure(run, why);
    return;
  }
  const std::string character = run.config.GamePath + "\\" + base + "DAT";
  const auto character_path = ResolveDosPath(run.ctx.cwd, character);
  const auto aside_path = ResolveDosPath(run.ctx.cwd, run.config.GamePath + "\\" + base + "$$$");
  const bool had_old = FileExists(run.ctx.cwd, character);
  if (had_old) RenameFile(character_path, aside_path);

  run.con.Flush();
  run.ctx.launcher.Run(run.ctx.cwd, "UUDECODE.COM", run.TransferDir + "\\" + name);

  const bool decoded = FileExists(run.ctx.cwd, character);
  if (decoded) {
    if (had_old) {
      DiscardOldJournal(character_path);
      RemoveFile(aside_path);
    }
    RemoveFile(transfer_path);
    TellDone(run, "Unpacked " + name + " into " + base + "DAT.");
  } else if (had_old) {
    RenameFile(aside_path, character_path);
  }
  if (!run.batch) ClearLowerRows(run.con);
  if (!decoded) {
    TellFailure(run,
                "No new " + base + "DAT from " + name + "; " + name + " kept for the next run.");
  }
}

bool Every(TransferRun&, const std::string&) { return true; }

void TakeLockAndRecover(TransferRun& run) {
  run.lock_fd = LockDirectory(run.ctx.cwd, kLockWaitMs);
  RecoverInterruptedRuns(run);
}

}  // namespace

int RunDwxunpk(Context& ctx, const std::vector<std::string>& args) {
  static constexpr TransferTool kUnpack{"Dustwhistler UUE Un-archiever Program",
                                        TransferFiles,
                                        UnpackFile,
                                        TakeLockAndRecover,
                                        "--yes",
                                        Every};
  return RunTransferTool(ctx, args, kUnpack);
}

}  // namespace dwx
