#include "transfer/shared/transfer_tool.h"

#include <unistd.h>

#include "platform/dosname.h"
#include "platform/exit.h"

namespace dwx {

void ResetColours(Console& con) {
  con.TextColor(7);
  con.TextBackground(0);
  con.WriteLine();
}

void TransferDirError(TransferRun& run) {
  run.con.TextColor(132);
  run.con.WriteLine("Path to " + run.config.NetworkName + " files not found.");
  ResetColours(run.con);
}

std::vector<std::string> FindNames(const TransferRun& run, const std::string& dos_pattern) {
  std::vector<std::string> names;
  for (const auto& path : FindFiles(run.ctx.cwd, dos_pattern)) names.push_back(path.filename().string());
  return names;
}

void ListFiles(TransferRun& run, const std::string& dos_pattern) {
  for (const std::string& name : FindNames(run, dos_pattern)) {
    ++run.FileCount;
    run.con.TextColor(13);
    run.con.WriteLine(std::to_string(run.FileCount) + ". " + name);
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
    run.con.GotoXY(1, 12);
    run.con.TextColor(14);
    run.con.Write("Prepare " + name + "? ");
    char key = static_cast<char>(run.con.ReadKey());
    if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
    run.Answer = std::string(1, key);
    run.con.WriteLine(run.Answer);
    if (run.Answer == "Y") return true;
    if (run.Answer == "N") return false;
  }
}

void TellFailure(TransferRun& run, const std::string& text) {
  run.failed = true;
  LogEvent(run.ctx, text);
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

std::string BaseName(std::string_view name) {
  size_t dot = name.find('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot + 1));
}

int RunTransferTool(Context& ctx, const std::vector<std::string>& args, const TransferTool& tool) {
  Console con(ctx);
  con.ConsoleInit();
  TransferRun run{ctx, con, LoadConfig(con, ConfigMessages::Tool), {}, 0, {}, false, -1};
  struct LockCloser {
    int& fd;
    ~LockCloser() {
      if (fd >= 0) ::close(fd);
    }
  } lock_closer{run.lock_fd};
  if (!args.empty()) run.TransferDir = args[0];
  if (tool.prepare) tool.prepare(run);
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
