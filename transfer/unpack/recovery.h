#pragma once
// Tidying up after an unpack run that was killed while the decoder ran.

#include <filesystem>

#include "transfer/shared/transfer_tool.h"

namespace dwx {

// An exclusive lock on the directory, waited for at most timeout_ms (then IoError{"lock"}).
// Returns the descriptor that holds it.
int LockDirectory(const std::filesystem::path& dir, int timeout_ms);

// Under the unpack lock: each G<n>.$$$ without its G<n>.DAT is put back, and the decoder's
// working directories whose process has ended are removed.
void RecoverInterruptedRuns(TransferRun& run);

}  // namespace dwx
