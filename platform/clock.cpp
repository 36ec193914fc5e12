/*
 * Gives clocks that do not override LocalNow the system's local date and time.
 */
#include "platform/clock.h"

#include <ctime>

namespace dwx {

LocalDateTime Clock::LocalNow() { return LocalDateTimeAt(std::time(nullptr)); }

}  // namespace dwx
