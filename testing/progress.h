#pragma once
// Waiting for work in tests, however slow the machine: the work is counted until it is done, and
// a test gives up only on work that has stopped moving, never on a time the work should take.
// (What work costs in time is for the benchmarks.)

#include <atomic>
#include <chrono>
#include <cstddef>

namespace dwx::testing {

// How long a test waits for something that must happen before it calls it hung: far beyond what
// it takes on a slow machine that runs the whole suite at once (the ARM suites under qemu-user,
// a sanitized build with twice as many tests as cores), and inside ctest's limit for a case.
inline constexpr int kPatienceMs = 30000;

// Watches a count of finished work: Moving(count) is false once the count has stayed the same
// for stall_ms.
class StallWatch {
 public:
  explicit StallWatch(int stall_ms = kPatienceMs) : stall_(stall_ms) {}
  bool Moving(long count);

 private:
  std::chrono::milliseconds stall_;
  long count_ = -1;
  std::chrono::steady_clock::time_point since_;
};

// Counters, all 0 at first, in memory shared with the function children (ChildProcess with a
// function) forked after they are made: a child counts its work, the test reads the counts while
// it runs, and a counter the test sets can tell the children to stop.
class SharedCounters {
 public:
  explicit SharedCounters(size_t count);
  ~SharedCounters();
  SharedCounters(const SharedCounters&) = delete;
  SharedCounters& operator=(const SharedCounters&) = delete;

  std::atomic<long>& operator[](size_t i) { return counters_[i]; }
  size_t size() const { return count_; }

 private:
  static_assert(std::atomic<long>::is_always_lock_free, "shared between processes");
  std::atomic<long>* counters_;
  size_t count_;
};

}  // namespace dwx::testing
