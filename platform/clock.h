#pragma once
// The time of day and waiting, behind an interface so tests can run the clock themselves
// (testing/manual_clock.h).

#include <cstdint>

namespace dwx {

struct TimeOfDay {
  int hours, minutes, seconds, hundredths;
};

// A local calendar date and time to the second.
struct LocalDateTime {
  int year, month, day, hours, minutes, seconds;
};

// The local date and time at that many seconds since 1970 (UTC), also past 2038.
LocalDateTime LocalDateTimeAt(int64_t epoch_seconds);

// The system's monotonic clock: milliseconds since an arbitrary start, never going back. For the
// waits beneath a run's Clock (locks, the line's descriptors, sockets) and for what runs with
// no Context; SystemClock::MonotonicMs is this.
int64_t NowMs();

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() = 0;
  virtual int64_t MonotonicMs() = 0;  // milliseconds since an arbitrary start, never going back
  virtual void SleepMs(int ms) = 0;
  // The local date and time; by default the system's.
  virtual LocalDateTime LocalNow();
};

// The system's clock.
class SystemClock : public Clock {
 public:
  TimeOfDay Now() override;
  int64_t MonotonicMs() override;
  void SleepMs(int ms) override;
};

}  // namespace dwx
