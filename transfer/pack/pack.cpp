#include "transfer/pack/pack.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/dosname.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/temporaries.h"
#include "store/store.h"
#include "transfer/shared/line_copy.h"
#include "transfer/shared/packet_header.h"
#include "transfer/shared/sequence_files.h"
#include "transfer/shared/transfer_tool.h"

namespace dwx {
namespace {

std::string CharacterFiles(const TransferRun& run) {
  return run.cfg.GamePath + "\\" + names::kCharacterFiles;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

// Copies under a temporary name, then renames: a full disk never leaves a cut file in place of
// the packet that was waiting to be sent.
void CopyIntoPlace(const std::filesystem::path& source, const std::filesystem::path& copy,
                   const std::string& first_lines) {
  std::filesystem::path temp;
  File out = CreateTemporaryBeside(copy, temp);
  try {
    CopyTextLines(source, out, first_lines);
    RenameFile(temp, copy);
  } catch (...) {
    out = File();
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw;
  }
}

// Encodes one character file and moves the encoder's output into the transfer directory.
void PackFile(TransferRun& run, const std::string& name) {
  const std::string uue = BaseName(name) + "UUE";
  const auto source = ResolveDosPath(run.con.ctx().cwd, uue);
  const auto copy = ResolveDosPath(run.con.ctx().cwd, run.TransferDir + "\\" + uue);
  // The packet waiting to be sent is replaced only when it is a transfer file.
  if (const auto why = KindProblem(copy, FileKind::kTransfer, FileUse::kWrite))
    RefuseFile(copy, *why);
  // This BBS's own file is a league packet: its header says whose it is and its sequence, taken
  // before anything is encoded, so that a packet no other BBS would take is never made.
  std::string header;
  if (IsOwnBase(run, BaseName(name))) {
    const NextSequence next = NextSentSequence(ResolveDosPath(run.con.ctx().cwd, run.cfg.GamePath));
    if (!next.refusal.empty()) {
      if (!run.batch) ClearLowerRows(run.con);
      TellFailure(run, name + " not packed: " + names::kSentSequence + " " + next.refusal +
                           ". Remove " + names::kSentSequence + " once the clock is right.");
      return;
    }
    header = HeaderLines(run.cfg.NetworkName, run.cfg.NetworkNode, next.sequence);
  }
  run.con.Flush();
  {
    // The encoder reads the file on its own: under the shared lock, a write a killed writer left
    // unfinished rolled back first, it reads whole records that no writer changes meanwhile.
    std::optional<SharedFileLock> lock;
    if (FileExists(run.con.ctx().cwd, name)) lock.emplace(ResolveDosPath(run.con.ctx().cwd, name));
    run.con.ctx().launcher.Run(run.con.ctx().cwd, names::kUuencode, name);
  }
  if (!run.batch) run.con.WriteLine();
  // With the current directory as the transfer directory the file is already in place.
  if (!SameFile(source, copy)) {
    CopyIntoPlace(source, copy, header);
    RemoveFile(source);
  } else if (!header.empty()) {
    CopyIntoPlace(source, source, header);
  }
  TellDone(run, "Packed " + name + " into " + run.TransferDir + "\\" + uue + ".");
  if (!run.batch) ClearLowerRows(run.con);
}

// The batch use packs this BBS's own file only: the files received from others are theirs to
// send, and sending them on would flood the network.
bool OwnFileOnly(TransferRun& run, const std::string& name) {
  if (IsOwnBase(run, BaseName(name))) return true;
  TellDone(run, "Skipped " + name + ": not this BBS's own file.");
  return false;
}

// Copies left by a run that was killed are removed, and so are the encoder's unfinished
// outputs in the current directory.
void RemoveStaleCopies(TransferRun& run) {
  RemoveStaleTemporaries(run.con.ctx().cwd, names::kTransferFiles);
  if (!run.TransferDir.empty()) {
    RemoveStaleTemporaries(ResolveDosPath(run.con.ctx().cwd, run.TransferDir),
                           names::kTransferFiles);
  }
}

}  // namespace

int RunDwxpack(Context& ctx, const std::vector<std::string>& args) {
  static constexpr TransferTool kPack{"Dustwhistler UUE Prepration Program",
                                      CharacterFiles,
                                      PackFile,
                                      RemoveStaleCopies,
                                      "--own",
                                      OwnFileOnly,
                                      names::kSentSequence};
  return RunTransferTool(ctx, args, kPack);
}

}  // namespace dwx
