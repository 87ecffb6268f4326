// The scheduler's scan of its due ticks, one entry at a time and sixteen
// at a time with 512-bit vectors.
#include "qk_sys/due_scan.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qk_sys {

using qk_expr::TTime64;

namespace {
// Entries a step of the wide form takes (two vectors of eight ticks, one
// of sixteen indexes); past its answer it writes at most this many.
constexpr std::size_t kWideStep = 16;
constexpr std::size_t kTicksPerVector = 8;
static_assert(kWideStep <= kDueScanSlack);
}  // namespace

std::size_t CollectDueOneByOne(const TTime64* dueAt, std::size_t first, std::size_t end, TTime64 now,
                               std::uint32_t* out, TTime64& earliest) {
  std::uint32_t* const start = out;
  TTime64 lowest = earliest;
  for (std::size_t i = first; i < end; ++i) {
    const TTime64 due = dueAt[i];
    // Whether an entry is due follows no pattern a branch predictor learns,
    // so the loop has no branch on it: an index is written at every entry
    // and kept by advancing the end only when its tick has come. isDue is
    // held as a number, or the compiler turns its uses back into a branch.
    TTime64 isDue = now >= due ? 1 : 0;
    asm("" : "+r"(isDue));
    // A due entry's tick counts as the largest (all bits set).
    lowest = std::min(lowest, due | (TTime64(0) - isDue));
    *out = std::uint32_t(i);
    out += isDue;
  }
  earliest = lowest;
  return std::size_t(out - start);
}

#if defined(__x86_64__)

bool HasWideDueScan() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}

__attribute__((target("avx512f"))) std::size_t CollectDueWide(const TTime64* dueAt, std::size_t first,
                                                                std::size_t end, TTime64 now, std::uint32_t* out,
                                                                TTime64& earliest) {
  std::uint32_t* const start = out;
  const __m512i ticks = _mm512_set1_epi64(static_cast<long long>(now));
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i lowest = _mm512_set1_epi64(static_cast<long long>(earliest));
  std::size_t i = first;
  for (; i + kWideStep <= end; i += kWideStep) {
    const __m512i a = _mm512_loadu_si512(dueAt + i);
    const __m512i b = _mm512_loadu_si512(dueAt + i + kTicksPerVector);
    const __mmask8 dueA = _mm512_cmple_epu64_mask(a, ticks);
    const __mmask8 dueB = _mm512_cmple_epu64_mask(b, ticks);
    lowest = _mm512_mask_min_epu64(lowest, static_cast<__mmask8>(~dueA), lowest, a);
    lowest = _mm512_mask_min_epu64(lowest, static_cast<__mmask8>(~dueB), lowest, b);
    // The due entries' indexes packed to the front of one vector, stored
    // whole (the slack past them is overwritten by the next step).
    const __mmask16 due = _mm512_kunpackb(dueB, dueA);
    const __m512i indexes = _mm512_add_epi32(lanes, _mm512_set1_epi32(static_cast<int>(i)));
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi32(due, indexes));
    out += __builtin_popcount(static_cast<unsigned>(due));
  }
  // The lanes' minimum taken from memory: the compiler's own reduction reads
  // a deliberately undefined vector that GCC 12 reports as uninitialised.
  alignas(64) TTime64 laneLowest[kTicksPerVector];
  _mm512_store_si512(laneLowest, lowest);
  TTime64 rest = *std::min_element(laneLowest, laneLowest + kTicksPerVector);
  out += CollectDueOneByOne(dueAt, i, end, now, out, rest);
  earliest = rest;
  return std::size_t(out - start);
}

#else

bool HasWideDueScan() { return false; }

std::size_t CollectDueWide(const TTime64* dueAt, std::size_t first, std::size_t end, TTime64 now,
                           std::uint32_t* out, TTime64& earliest) {
  return CollectDueOneByOne(dueAt, first, end, now, out, earliest);
}

#endif

std::size_t CollectDue(const TTime64* dueAt, std::size_t first, std::size_t end, TTime64 now, std::uint32_t* out,
                       TTime64& earliest) {
  if (HasWideDueScan()) return CollectDueWide(dueAt, first, end, now, out, earliest);
  return CollectDueOneByOne(dueAt, first, end, now, out, earliest);
}

}  // namespace qk_sys
