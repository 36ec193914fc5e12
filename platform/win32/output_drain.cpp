#include "platform/output_drain.h"

namespace dwx {

// Windows gives a pipe's writer no count of what is still unread: the output is the reader's
// once written.
void WaitUntilOutputTaken(int, int64_t) {}

}  // namespace dwx
