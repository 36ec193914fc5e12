#pragma once
// The game's other files as their kinds must be (platform/file_kinds.h): DWX.CFG and NUMBER.DAT
// where the programs run, DWX.LOG, the help texts and SENT.LCK in the game directory,
// DWXUNPK.LCK, CHAIN.TXT in its path and the BBS's user list in its data directory. A file that
// is not what its kind must be is reported in the words a program's refusal uses, so that the
// check and DWX.LOG say the same (of a DWX.LOG the programs cannot write, they tell it once on
// standard error). A file that is missing is no finding.

#include <filesystem>
#include <string>
#include <vector>

#include "common/config.h"

namespace dwx {

// One plain line a finding, each beginning with the file's name. Changes nothing.
std::vector<std::string> CheckGameFiles(const std::filesystem::path& cwd, const ConfigRecord& cfg,
                                        const std::filesystem::path& game_dir);

}  // namespace dwx
