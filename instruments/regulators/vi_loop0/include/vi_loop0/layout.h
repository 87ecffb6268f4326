// The layout of the regulators' three display sections side by side: the
// sections, and the places the layout gives them by ratio and view
// position.
//
// Threads: any. Errors: none (widths are computed in 64 bits and
// saturate).
#pragma once

#include "qk/types.h"

namespace vi_loop0 {

using qk::DWORD;
using qk::INT;

// Sections (index + 1 is the section number of the source).
inline constexpr DWORD scWish = 0;
inline constexpr DWORD scValue = 1;
inline constexpr DWORD scOutput = 2;
inline constexpr DWORD kSectionCount = 3;

// Where the layout puts a section: x and width in the regulator, and
// whether its meter is shown.
struct TSectionPlace {
  INT X = 0;
  INT Width = 0;
  bool Enabled = false;
};
// The layout of the three sections over width (ratios and view positions
// indexed by section): places in ratio to the total, in view-position
// order (compared unsigned; ties in the order output, wish, value).
void LayoutSections(const INT (&ratios)[kSectionCount], const DWORD (&positions)[kSectionCount], INT width,
                    TSectionPlace (&places)[kSectionCount]);

}  // namespace vi_loop0
