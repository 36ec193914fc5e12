#include "platform/write_access.h"

namespace dwx {

// Windows tells a file another account may not write only when it is opened: the open's own
// error report says so there.
std::optional<std::string> FirstUnwritable(std::span<const WriteTarget>) { return std::nullopt; }

}  // namespace dwx
