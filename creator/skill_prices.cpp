#include "creator/skill_prices.h"

#include <algorithm>

namespace dwx {

int64_t RaisePrice(int64_t from_level, int64_t to_level) {
  // 10 x (sum of 1..t - sum of 1..b)
  return 5 * (to_level * (to_level + 1) - from_level * (from_level + 1));
}

int64_t SaleRefund(int64_t level) {
  return kNewSkillPrice + (level >= 2 ? RaisePrice(1, level) : 0);
}

int16_t Saturate16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace dwx
