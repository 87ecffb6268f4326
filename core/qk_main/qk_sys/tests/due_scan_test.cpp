// The scan of the scheduler's due ticks: both forms (one entry at a time,
// and sixteen at a time where the processor has 512-bit vectors) against
// the answer worked out entry by entry, over tables of ticks around now,
// 0, the never-due tick and the largest tick, with ranges whose start and
// length are not multiples of a vector.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "qk_data/expression.h"
#include "qk_sys/due_scan.h"

namespace {

using qk_expr::TTime64;

constexpr TTime64 kNow = 500000;
constexpr TTime64 kNoEarlier = std::numeric_limits<TTime64>::max();

struct TScanAnswer {
  std::vector<std::uint32_t> Due;
  TTime64 Earliest = 0;
};

using TScan = std::size_t (*)(const TTime64*, std::size_t, std::size_t, TTime64, std::uint32_t*, TTime64&);

TScanAnswer Scan(TScan scan, const std::vector<TTime64>& ticks, std::size_t first, std::size_t end,
                 TTime64 earliest) {
  // Filled with a mark, so that an entry written past the answer is not
  // mistaken for part of it.
  std::vector<std::uint32_t> out(end - first + qk_sys::kDueScanSlack, 0xFFFFFFFFu);
  TScanAnswer a;
  a.Earliest = earliest;
  const std::size_t n = scan(ticks.data(), first, end, kNow, out.data(), a.Earliest);
  a.Due.assign(out.begin(), out.begin() + std::ptrdiff_t(n));
  return a;
}

TScanAnswer Expected(const std::vector<TTime64>& ticks, std::size_t first, std::size_t end, TTime64 earliest) {
  TScanAnswer a;
  a.Earliest = earliest;
  for (std::size_t i = first; i < end; ++i) {
    if (ticks[i] <= kNow)
      a.Due.push_back(std::uint32_t(i));
    else if (ticks[i] < a.Earliest)
      a.Earliest = ticks[i];
  }
  return a;
}

TEST(DueScan, BothFormsAnswerAsEachEntryDoes) {
  std::mt19937_64 random(20261218);
  const TTime64 kinds[] = {0,         1,         kNow - 1,  kNow, kNow + 1, kNow + 1000,
                           TTime64(qk_data::kNeverDue), kNoEarlier, kNoEarlier - 1};
  auto table = [&](std::size_t size, int dueShare) {
    std::vector<TTime64> t(size);
    for (TTime64& x : t) {
      const bool special = random() % 4 == 0;
      if (special)
        x = kinds[random() % std::size(kinds)];
      else
        x = int(random() % 100) < dueShare ? kNow - random() % kNow : kNow + 1 + random() % 100000;
    }
    return t;
  };
  struct TCase {
    std::size_t Size, First, End;
    int DueShare;  // per cent of the ordinary entries
    TTime64 Earliest;
  } cases[] = {
      {0, 0, 0, 50, kNoEarlier},        // nothing to scan
      {15, 0, 15, 50, kNoEarlier},      // shorter than a vector
      {16, 0, 16, 50, kNoEarlier},      // one vector exactly
      {100, 3, 97, 30, kNoEarlier},     // start and end inside vectors
      {100, 0, 100, 0, kNoEarlier},     // none due but the special ones
      {100, 0, 100, 100, kNoEarlier},   // all due but the special ones
      {100, 7, 93, 50, kNow + 10},      // earliest already lower than most
      {10000, 1234, 9999, 40, kNoEarlier},
  };
  for (const TCase& c : cases) {
    const std::vector<TTime64> ticks = table(c.Size, c.DueShare);
    const TScanAnswer want = Expected(ticks, c.First, c.End, c.Earliest);
    std::vector<std::pair<const char*, TScan>> forms = {{"one by one", qk_sys::CollectDueOneByOne},
                                                        {"chosen", qk_sys::CollectDue}};
    if (qk_sys::HasWideDueScan()) forms.emplace_back("wide", qk_sys::CollectDueWide);
    for (const auto& [name, scan] : forms) {
      const TScanAnswer got = Scan(scan, ticks, c.First, c.End, c.Earliest);
      EXPECT_EQ(got.Due, want.Due) << name << " size " << c.Size << " from " << c.First;
      EXPECT_EQ(got.Earliest, want.Earliest) << name << " size " << c.Size << " from " << c.First;
    }
  }
}

}  // namespace
