#pragma once
// For a test that plays another program in its own process: runs f on a thread of its own and
// waits for it, passing back its result or its exception. Locks taken there belong to the open
// file as ever, but the lock order (platform/lock_order.h) is checked per thread, so a lock held
// "elsewhere" is not one this thread holds.

#include <exception>
#include <thread>
#include <type_traits>
#include <utility>

namespace dwx::testing {

template <class F>
auto Elsewhere(F&& f) -> std::invoke_result_t<F&> {
  using Result = std::invoke_result_t<F&>;
  std::exception_ptr failed;
  if constexpr (std::is_void_v<Result>) {
    std::thread([&] {
      try {
        f();
      } catch (...) {
        failed = std::current_exception();
      }
    }).join();
    if (failed) std::rethrow_exception(failed);
  } else {
    Result result{};
    std::thread([&] {
      try {
        result = f();
      } catch (...) {
        failed = std::current_exception();
      }
    }).join();
    if (failed) std::rethrow_exception(failed);
    return result;
  }
}

}  // namespace dwx::testing
