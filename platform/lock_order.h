#pragma once
// The order of the lock map's ranks (platform/lock_map.h), checked where assertions are on
// (builds without NDEBUG, as the tests are built): a thread that waits for a lock while it holds
// one of the same or a higher rank ends at once with a line on standard error that names both.
// Elsewhere these do nothing. What a thread holds is counted per thread (thread_local): each
// thread of a test runs a program of its own.

namespace dwx::lock_order {

#ifdef NDEBUG
inline constexpr bool kChecked = false;
#else
inline constexpr bool kChecked = true;
#endif

// Before a wait for a lock of rank (kUnranked: outside the order, never checked).
void BeforeWait(int rank, const char* name);
// A lock of rank taken, and let go.
void Taken(int rank, const char* name);
void Released(int rank);

}  // namespace dwx::lock_order
