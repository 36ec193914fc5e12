#include "transfer/unpack/unpack.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "common/character.h"
#include "platform/dir_lock.h"
#include "platform/dosname.h"
#include "platform/exec.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/private_file.h"
#include "platform/temporaries.h"
#include "store/store.h"
#include "transfer/shared/transfer_tool.h"
#include "transfer/unpack/packet_order.h"
#include "transfer/unpack/received_name.h"
#include "transfer/unpack/recovery.h"

namespace dwx {
namespace {

std::string TransferFiles(const TransferRun& run) {
  return run.TransferDir + "\\" + names::kTransferFiles;
}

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

// A received character file is whole records, 1 to 32767 of them. The decoder can write no file
// larger than one byte more, so a payload cut off at the limit is never whole records.
constexpr int64_t kMaxReceivedRecords = 32767;
constexpr int64_t kMaxReceivedBytes = kMaxReceivedRecords * static_cast<int64_t>(kRecordSize);
constexpr int64_t kDecoderFileLimit = kMaxReceivedBytes + 1;

// The decoder's own directory beside the character file, removed with what it holds when the
// file is done. A run killed meanwhile leaves it for the next run to remove.
class DecoderDirectory {
 public:
  explicit DecoderDirectory(const std::filesystem::path& character_path)
      : path_(CreateTemporaryDirectoryBeside(character_path)) {}
  ~DecoderDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  DecoderDirectory(const DecoderDirectory&) = delete;
  DecoderDirectory& operator=(const DecoderDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool IsRootedDosPath(std::string_view path) {
  return (!path.empty() && (path[0] == '\\' || path[0] == '/')) ||
         (path.size() >= 2 && path[1] == ':');
}

// Why the decoder's file may not become the character file, or empty when it may: the decoder
// gave no file, or one of other than whole records. One that reached the size limit (the decoder
// then is stopped by the system, or after a write failed with EFBIG, and may leave its file there
// or a temporary one) is too large.
std::string DecodedRefusal(const std::filesystem::path& dir, const std::filesystem::path& decoded,
                           const std::string& name, int exit_code) {
  const std::string not_records = ", not 1 to " + std::to_string(kMaxReceivedRecords) +
                                  " whole records of " + std::to_string(kRecordSize) +
                                  " bytes: refused; nothing changed.";
  std::error_code ec;
  bool too_large = EndedAtFileSizeLimit(exit_code);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code entry_ec;
    too_large = too_large || (entry.is_regular_file(entry_ec) &&
                              static_cast<int64_t>(entry.file_size(entry_ec)) > kMaxReceivedBytes);
  }
  if (too_large) {
    return name + " gives more than " + std::to_string(kMaxReceivedBytes) + " bytes" + not_records;
  }
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(decoded, ec))) {
    const auto size = static_cast<int64_t>(std::filesystem::file_size(decoded, ec));
    if (!ec && size > 0 && size % static_cast<int64_t>(kRecordSize) == 0) return {};
    return name + " gives " + std::to_string(size) + " bytes" + not_records;
  }
  const std::string character = BaseName(name) + "DAT";
  return "No new " + character + " from " + name + "; " + name + " kept for the next run.";
}

// Decodes one transfer file. The decoder runs in a directory of its own in the game directory
// and can write no file larger than the largest character file. What it wrote is taken only when
// it is whole records; the old character file is kept aside meanwhile and comes back otherwise,
// and the transfer file then stays. The decoder never writes a .$$$ name, so received data
// cannot take the place of the copy put aside.
void UnpackFile(TransferRun& run, const std::string& name) {
  // Two unpack runs (a mailer's hook started twice, say) never work on one game directory at
  // once: each holds the unpack lock while it works on a file, never at a prompt.
  const DirectoryLock one_unpack_at_a_time(run.con.ctx().cwd, locks::kUnpackRun);
  const std::string base = BaseName(name);
  const auto transfer_path = ResolveDosPath(run.con.ctx().cwd, run.TransferDir + "\\" + name);
  // A transfer file or a sequence file that is not what its kind must be is refused here, before
  // anything is decoded.
  PacketHeader header;
  std::string why;
  try {
    header = ReadPacketHeader(transfer_path);
    why = Refusal(run, name, NameInside(transfer_path));
    if (why.empty()) why = OrderRefusal(run, name, header);
  } catch (const IoError& e) {
    why = name + ": " + IoErrorReport(e);
  }
  if (!why.empty()) {
    if (!run.batch) ClearLowerRows(run.con);
    TellFailure(run, why);
    return;
  }
  const std::string character = run.cfg.GamePath + "\\" + base + "DAT";
  const auto character_path = ResolveDosPath(run.con.ctx().cwd, character);
  const auto aside_path = ResolveDosPath(run.con.ctx().cwd, run.cfg.GamePath + "\\" + base + "$$$");
  const DecoderDirectory work(character_path);
  const bool had_old = FileExists(run.con.ctx().cwd, character);
  if (had_old) RenameFile(character_path, aside_path);

  // The decoder is this directory's UUDECODE.COM; the transfer file is named so that it finds it
  // from its own directory.
  const std::string source = run.TransferDir + "\\" + name;
  const bool rooted = IsRootedDosPath(run.TransferDir);
  run.con.Flush();
  int exit_code;
  {
    const ChildFileSizeLimit limit(kDecoderFileLimit);
    exit_code = run.con.ctx().launcher.Run(
        work.path(), ResolveDosPath(run.con.ctx().cwd, names::kUudecode).string(),
        rooted ? source : std::string(),
        rooted ? std::vector<std::string>{} : std::vector<std::string>{transfer_path.string()});
  }

  const auto decoded = ResolveDosPath(work.path(), base + "DAT");
  const std::string refusal = DecodedRefusal(work.path(), decoded, name, exit_code);
  if (refusal.empty()) {
    RenameFile(decoded, character_path);
    if (had_old) {
      DiscardOldJournal(character_path);
      RemoveFile(aside_path);
    }
    const std::string applied = KeepApplied(run, name, header);
    RemoveFile(transfer_path);
    TellDone(run, "Unpacked " + name + " into " + base + "DAT" + applied + ".");
  } else if (had_old) {
    RenameFile(aside_path, character_path);
  }
  if (!run.batch) ClearLowerRows(run.con);
  if (!refusal.empty()) TellFailure(run, refusal);
}

bool Every(TransferRun&, const std::string&) { return true; }

void TakeLockAndRecover(TransferRun& run) {
  const DirectoryLock one_unpack_at_a_time(run.con.ctx().cwd, locks::kUnpackRun);
  RecoverInterruptedRuns(run);
}

}  // namespace

int RunDwxunpk(Context& ctx, const std::vector<std::string>& args) {
  static constexpr TransferTool kUnpack{"Dustwhistler UUE Un-archiever Program",
                                        TransferFiles,
                                        UnpackFile,
                                        TakeLockAndRecover,
                                        "--yes",
                                        Every,
                                        names::kAppliedSequence};
  return RunTransferTool(ctx, args, kUnpack);
}

}  // namespace dwx
