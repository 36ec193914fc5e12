#pragma once
// A clock for tests: time moves only when the program sleeps or the test advances it.

#include <cstdint>

#include "platform/clock.h"

namespace dwx::testing {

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

}  // namespace dwx::testing
