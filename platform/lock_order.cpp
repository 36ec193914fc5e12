#include "platform/lock_order.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace dwx::lock_order {

namespace {

constexpr int kRanks = 9;

struct Held {
  std::array<int, kRanks> count{};
  std::array<const char*, kRanks> name{};
};

thread_local Held t_held;

bool InOrder(int rank) { return rank >= 0 && rank < kRanks; }

}  // namespace

void BeforeWait(int rank, const char* name) {
  if (!kChecked || !InOrder(rank)) return;
  for (int held = kRanks - 1; held >= rank; --held) {
    if (t_held.count[held] == 0) continue;
    std::fprintf(stderr, "lock order: waits for %s (rank %d) while it holds %s (rank %d)\n", name,
                 rank, t_held.name[held], held);
    std::abort();
  }
}

void Taken(int rank, const char* name) {
  if (!kChecked || !InOrder(rank)) return;
  ++t_held.count[rank];
  t_held.name[rank] = name;
}

void Released(int rank) {
  if (!kChecked || !InOrder(rank) || t_held.count[rank] == 0) return;
  --t_held.count[rank];
}

}  // namespace dwx::lock_order
