#pragma once
// Skill prices in skill points, exact in 64 bits, and the 16-bit field they end up in.

#include <cstdint>

namespace dwx {

constexpr int64_t kNewSkillPrice = 100;

// Sum of 10 x L for L from from_level + 1 to to_level (to_level > from_level).
int64_t RaisePrice(int64_t from_level, int64_t to_level);

// What a bought skill at this level cost in all: 100 plus 10 x L for L from 2 to level.
int64_t SaleRefund(int64_t level);

// A sum stored into a 16-bit field stops at the ends of the range instead of wrapping.
int16_t Saturate16(int64_t value);

}  // namespace dwx
