#pragma once
// The check at a program's start that this user may write what the program will write, and the
// refusal when not: one line to the caller or the sysop, on standard error for the BBS's log,
// and in DWX.LOG where it can be written; exit code kExitNoPermission.

#include <vector>

#include "common/config.h"
#include "common/console.h"
#include "platform/write_access.h"

namespace dwx {

// What the caller's programs and the editor write: the node's character file and its journal.
// (DWX.LOG is no reason to refuse: a log that cannot be written is told on standard error.)
std::vector<WriteTarget> CharacterWrites(const Context& ctx, const ConfigRecord& cfg);

// Ends the program with kExitNoPermission, having said why, when one of targets may not be
// written; else does nothing. The line is in the console's colours of style.
void RefuseUnwritable(Console& con, const std::vector<WriteTarget>& targets, ConfigMessages style);

}  // namespace dwx
