/*
 * Turns the command line into one run: InfoOption may answer it at once, a string from the parser
 * ends in a refusal, and otherwise RunSysopMain carries out the backup or the restore.
 */
#include <variant>

#include "backup/backup.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = dwx::Arguments(argc, argv);
  if (const auto done = dwx::InfoOption(dwx::kBackupCommand, args)) return *done;
  auto parsed = dwx::ParseBackupOptions(args);
  if (const auto* reason = std::get_if<std::string>(&parsed)) {
    return dwx::RefuseCommandLine(dwx::kBackupCommand, *reason);
  }
  const auto options = std::get<dwx::BackupOptions>(parsed);
  return dwx::RunSysopMain(
      dwx::kBackupCommand,
      [&](dwx::SysopRun& run) {
        return options.restore ? dwx::RunRestore(run, options.dir)
                               : dwx::RunBackup(run, options.dir);
      },
      options.restore);
}
