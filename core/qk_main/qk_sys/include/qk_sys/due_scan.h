// The scheduler's scan of its due ticks: which timed entries of a section
// have come due at a preparation, and the earliest tick still to come.
//
// Plain functions over arrays the caller owns; no state, no locks, any
// thread. The scan runs over every timed element at every preparation, so
// on a processor with 512-bit vectors it takes sixteen entries a step; the
// answers are the same as the one-by-one form's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk_expr/element.h"

namespace qk_sys {

// Entries the wide form may write past the last one it answers: out needs
// room for (end - first) + kDueScanSlack entries.
inline constexpr std::size_t kDueScanSlack = 16;

// Writes to out, in ascending order, the entries i in [first, end) whose
// tick dueAt[i] is at most now, and answers their number. earliest is
// lowered to the least tick above now (left as it is when there is none).
std::size_t CollectDue(const qk_expr::TTime64* dueAt, std::size_t first, std::size_t end, qk_expr::TTime64 now,
                       std::uint32_t* out, qk_expr::TTime64& earliest);

// The two forms CollectDue chooses from, for the test that compares them:
// one entry at a time, and sixteen at a time (only where HasWideDueScan()).
std::size_t CollectDueOneByOne(const qk_expr::TTime64* dueAt, std::size_t first, std::size_t end,
                               qk_expr::TTime64 now, std::uint32_t* out, qk_expr::TTime64& earliest);
std::size_t CollectDueWide(const qk_expr::TTime64* dueAt, std::size_t first, std::size_t end, qk_expr::TTime64 now,
                           std::uint32_t* out, qk_expr::TTime64& earliest);
bool HasWideDueScan();

}  // namespace qk_sys
