#include "transfer/shared/transfer_tool.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/write_check.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/show_controls.h"

namespace dwx {

void ResetColours(Console& con) {
  con.TextColor(7);
  con.TextBackground(0);
  con.WriteLine();
}

void TransferDirError(TransferRun& run) {
  run.con.TextColor(132);
  run.con.WriteLine("Path to " + run.cfg.NetworkName + " files not found.");
  ResetColours(run.con);
}

std::vector<std::string> FindNames(const TransferRun& run, const std::string& dos_pattern) {
  std::vector<std::string> names;
  for (const auto& path : FindFiles(run.con.ctx().cwd, dos_pattern))
    names.push_back(path.filename().string());
  return names;
}

// FileCount serves as both the running number and the total. With no file found the exception ends
// the whole run with the normal code, so the caller needs no check of its own.
void ListFiles(TransferRun& run, const std::string& dos_pattern) {
  for (const std::string& name : FindNames(run, dos_pattern)) {
    ++run.FileCount;
    run.con.TextColor(13);
    run.con.WriteLine(std::to_string(run.FileCount) + ". " + ShowControls(name));
  }
  if (run.FileCount == 0) {
    run.con.TextColor(132);
    run.con.WriteLine("No Data Files Found!");
    ResetColours(run.con);
    throw ProgramExit{kExitNormal};
  }
  run.con.WriteLine();
  run.con.TextColor(2);
  run.con.WriteLine(std::to_string(run.FileCount) +
                    (run.FileCount > 1 ? " Records found." : " Record found."));
  run.con.WriteLine();
}

bool AskPrepare(TransferRun& run, const std::string& name) {
  for (;;) {
    // Going back to the same row makes a repeated question overwrite the last one.
    run.con.GotoXY(1, 12);
    run.con.TextColor(14);
    run.con.Write("Prepare " + ShowControls(name) + "? ");
    char key = static_cast<char>(run.con.ReadKey());
    if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
    run.Answer = std::string(1, key);
    run.con.WriteLine(run.Answer);
    if (run.Answer == "Y") return true;
    if (run.Answer == "N") return false;
  }
}

void TellDone(TransferRun& run, const std::string& told) {
  const std::string text = ShowControls(told);
  LogEvent(run.con.ctx(), text);
  if (run.batch) run.con.WriteLine(text);
}

// Records the failure and returns, so the caller can go on with the next file; the flag makes the
// run end with kExitFileFailed.
void TellFailure(TransferRun& run, const std::string& told) {
  const std::string text = ShowControls(told);
  run.failed = true;
  LogEvent(run.con.ctx(), text);
  if (run.batch) {
    run.con.WriteLine(text);
    return;
  }
  run.con.GotoXY(1, 13);
  run.con.TextColor(132);
  run.con.WriteLine(text);
  run.con.TextColor(7);
}

void ClearLowerRows(Console& con) {
  for (int row = 13; row <= 24; ++row) {
    con.GotoXY(1, row);
    con.ClearToEol();
  }
}

// The dot stays, so a caller can append an extension directly: "G5." and "UUE".
std::string BaseName(std::string_view name) {
  size_t dot = name.find('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot + 1));
}

namespace {

[[noreturn]] void EndBatchFailed(Console& con, const std::string& text) {
  con.WriteLine(text);
  // The exception skips the flush at the end of a normal run, so the message is sent here.
  con.Flush();
  throw ProgramExit{kExitFileFailed, "the batch run could not start"};
}

// The batch use: plain lines, no screen handling; a file that fails does not stop the others.
int RunBatch(TransferRun& run, const TransferTool& tool) {
  // With the error code given, a path that cannot be examined counts as no directory instead of
  // throwing.
  std::error_code ec;
  if (run.TransferDir.empty() ||
      !std::filesystem::is_directory(ResolveDosPath(run.con.ctx().cwd, run.TransferDir), ec)) {
    EndBatchFailed(run.con, "Path to " + run.cfg.NetworkName + " files not found.");
  }
  const std::vector<std::string> names = FindNames(run, tool.search(run));
  if (names.empty()) run.con.WriteLine("No Data Files Found!");
  for (const std::string& name : names) {
    if (!tool.take(run, name)) continue;
    // Catches IoError alone; other exceptions, ProgramExit among them, still end the batch.
    try {
      tool.handle(run, name);
    } catch (const IoError& e) {
      TellFailure(run, name + ": " + IoErrorReport(e));
    }
  }
  run.con.Flush();
  if (run.failed) throw ProgramExit{kExitFileFailed, "a transfer file was not handled"};
  return kExitNormal;
}

}  // namespace

// Expects a base with its dot, as BaseName returns it. For node "5", "G5." and "g5." match, while
// "G12." fails on length. An empty node owns nothing, not even "G.".
bool IsOwnBase(const TransferRun& run, std::string_view base) {
  const std::string own = "G" + run.cfg.NetworkNode + ".";
  if (run.cfg.NetworkNode.empty() || base.size() != own.size()) return false;
  for (size_t i = 0; i < own.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(base[i])) !=
        std::toupper(static_cast<unsigned char>(own[i]))) {
      return false;
    }
  }
  return true;
}

int RunTransferTool(Context& ctx, const std::vector<std::string>& args, const TransferTool& tool) {
  TransferRun run(ctx);
  Console& con = run.con;
  const bool batch = !args.empty() && !tool.batch_option.empty() && args[0] == tool.batch_option;
  if (batch && FindConfigFile(ctx.cwd).empty()) EndBatchFailed(con, "No config file.");
  run.cfg = LoadConfig(con, batch ? ConfigMessages::Plain : ConfigMessages::Tool);
  if (tool.game_file) {
    RefuseUnwritable(
        con, {{ResolveDosPath(ctx.cwd, run.cfg.GamePath) / tool.game_file, FileKind::kSequence}},
        batch ? ConfigMessages::Plain : ConfigMessages::Tool);
  }
  run.batch = batch;
  if (batch) {
    if (args.size() > 1) run.TransferDir = args[1];
  } else if (!args.empty()) {
    run.TransferDir = args[0];
  }
  if (tool.prepare) tool.prepare(run);
  if (batch) return RunBatch(run, tool);
  if (run.TransferDir.empty() || FindFiles(ctx.cwd, run.TransferDir + "\\*.*").empty()) {
    TransferDirError(run);
    con.Flush();
    return kExitNormal;
  }

  con.TextColor(11);
  con.ClearScreen();
  con.WriteLine(std::string(20, ' ') + std::string(tool.title));
  con.WriteLine();
  const std::string pattern = tool.search(run);
  ListFiles(run, pattern);

  for (const std::string& name : FindNames(run, pattern)) {
    if (AskPrepare(run, name)) tool.handle(run, name);
  }
  ResetColours(con);
  con.Flush();
  if (run.failed) throw ProgramExit{kExitFileFailed, "a transfer file was not handled"};
  return kExitNormal;
}

}  // namespace dwx
