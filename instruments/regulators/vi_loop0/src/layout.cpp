// The sections' layout (vi_loop0/layout.h).
#include "vi_loop0/layout.h"

#include <algorithm>
#include <limits>

namespace vi_loop0 {

namespace {

// The rank of a section among equal view positions: output, wish, value.
constexpr DWORD kTieRank[kSectionCount] = {1, 2, 0};

// Saturates where a plain conversion of an out-of-range value would lose its size and sign.
INT ClampToInt(long long v) {
  return INT(std::clamp<long long>(v, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max()));
}

}  // namespace

void LayoutSections(const INT (&ratios)[kSectionCount], const DWORD (&positions)[kSectionCount], INT width,
                    TSectionPlace (&places)[kSectionCount]) {
  long long r[kSectionCount] = {ratios[0], ratios[1], ratios[2]};
  long long total = r[0] + r[1] + r[2];
  // With all ratios 0 the output section alone takes the whole width, and the division below stays
  // defined.
  if (total == 0) {
    total = 1;
    r[scWish] = r[scValue] = 0;
    r[scOutput] = 1;
  }
  DWORD order[kSectionCount] = {scOutput, scWish, scValue};
  std::stable_sort(order, order + kSectionCount, [&](DWORD a, DWORD b) {
    if (positions[a] != positions[b]) return positions[a] < positions[b];
    return kTieRank[a] < kTieRank[b];
  });
  const long long w = width;
  const INT w1 = ClampToInt(w * r[order[0]] / total);
  const INT w2 = ClampToInt(w * r[order[1]] / total);
  // The last section takes what integer division leaves over: width 100 at 1:1:1 gives 33, 33 and
  // 34.
  const INT w3 = ClampToInt(w - w1 - w2);
  places[order[0]] = {0, w1, r[order[0]] != 0};
  places[order[1]] = {w1, w2, r[order[1]] != 0};
  // A last section of ratio 0 may still get one leftover pixel (width 101 at 1:1:0 gives 50, 50,
  // 1), so it counts as shown from 2 pixels up.
  places[order[2]] = {ClampToInt(w - w3), w3, w3 > 1};
}

}  // namespace vi_loop0
