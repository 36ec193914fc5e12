#pragma once
// dwxbackup: the game's data (DWX.CFG and every G*.DAT) copied into a directory as one set while
// nodes play, and put back from there while none does.

#include <string>
#include <variant>
#include <vector>

#include "sysop/sysop_command.h"

namespace dwx {

extern const SysopCommand kBackupCommand;

struct BackupOptions {
  bool restore = false;
  std::string dir;
};

std::variant<BackupOptions, std::string> ParseBackupOptions(const std::vector<std::string>& args);

// Copies each file into a temporary in dir; when all are complete and synced they take their
// names. A failure leaves the set in dir as it was. One plain line a file on standard output.
int RunBackup(SysopRun& run, const std::string& dir);

// Puts the set in dir back into the game directory the same way, after making sure that no
// program of the game runs there (kExitAttention when one does, or dir holds no set). The game
// directory is the one this is run for (DWX.CFG in place names it; without one, where it runs):
// a set whose DWX.CFG puts the game files elsewhere is refused (kExitAttention), naming both.
// Only regular files of one name, reached without a link, are taken from the set; anything else
// is refused before anything is written (IoError, naming it). Whole records are taken of each
// character file, and a partial record left out is told. The journals of the files put back are
// removed: they belong to the files replaced.
int RunRestore(SysopRun& run, const std::string& dir);

}  // namespace dwx
