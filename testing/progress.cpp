#include "testing/progress.h"

#include <sys/mman.h>

#include <new>

namespace dwx::testing {

bool StallWatch::Moving(long count) {
  const auto now = std::chrono::steady_clock::now();
  if (count != count_) {
    count_ = count;
    since_ = now;
  }
  return now - since_ < stall_;
}

namespace {
size_t Bytes(size_t count) { return (count > 0 ? count : 1) * sizeof(std::atomic<long>); }
}  // namespace

SharedCounters::SharedCounters(size_t count) : count_(count) {
  void* memory =
      ::mmap(nullptr, Bytes(count), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  counters_ = static_cast<std::atomic<long>*>(memory);
  for (size_t i = 0; i < count; ++i) new (&counters_[i]) std::atomic<long>(0);
}

SharedCounters::~SharedCounters() { ::munmap(counters_, Bytes(count_)); }

}  // namespace dwx::testing
