#pragma once
// Tidying up after an unpack run that was killed while the decoder ran.

#include <filesystem>

#include "transfer/shared/transfer_tool.h"

namespace dwx {

// Under the unpack lock: each G<n>.$$$ without its G<n>.DAT is put back, and the decoder's
// working directories whose process has ended are removed.
void RecoverInterruptedRuns(TransferRun& run);

}  // namespace dwx
