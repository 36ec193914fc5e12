#pragma once
// The time of day and waiting, behind an interface so tests can run the clock themselves.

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

// A clock for tests: time moves only when the program sleeps or the test advances it.
class ManualClock : public Clock {
 public:
  explicit ManualClock(int64_t start_ms = 0) : now_ms_(start_ms) {}
  TimeOfDay Now() override;  // derived from the current milliseconds as time since midnight
  int64_t MonotonicMs() override { return now_ms_; }
  void SleepMs(int ms) override { now_ms_ += ms; }
  // Day 0 of the clock is 2026-12-22; the time of day is Now()'s.
  LocalDateTime LocalNow() override;
  void Advance(int64_t ms) { now_ms_ += ms; }
  void Set(int64_t ms) { now_ms_ = ms; }

 private:
  int64_t now_ms_;
};

}  // namespace dwx
