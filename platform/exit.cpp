#include "platform/exit.h"

#include <cstring>

namespace dwx {

std::string IoErrorReport(const IoError& e) {
  std::string reason = !e.reason.empty() ? e.reason
                       : e.err == 0      ? "unexpected end of file"
                                         : std::strerror(e.err);
  return "I/O error: cannot " + e.op + " " + e.file + ": " + reason;
}

}  // namespace dwx
