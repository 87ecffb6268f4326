// What the flat boards of the 3D libraries share (the poster here, the
// shape of the model library): the activation that only follows the blink
// condition, and the key under which the display-list manager shares a
// board's geometry between instruments of equal space.
//
// Threads: Action on the GUI thread; MakeListKey anywhere (pure). Errors:
// a blink condition of another type than boolean ends the activation
// without a repaint; a key that cannot be packed is reported, not made.
#pragma once

#include <cmath>
#include <cstdint>

#include "qk/types.h"
#include "qk_3d/instrument.h"
#include "qk_expr/reference.h"

namespace vi_3dcommon {

// The activation of a board: the pending activation cleared as the 3D
// base does, the blink condition (when there is one) evaluated as a
// boolean (TRUE registers the instrument for blinking at rate, FALSE
// forgets it), then the view invalidated. A result of another type ends
// the activation before the repaint.
void Action(qk_3d::C3DInstrument& instrument, qk_expr::TExprTreeRecord* blink, qk::DWORD rate);

// The key packing: kind above bit 28, trunc(a * 100) above bit 14 and
// trunc(b * 100) below it.
inline constexpr std::uint32_t kListKeyKindShift = 28;
inline constexpr std::uint32_t kListKeyAShift = 14;
// Each scaled parameter takes 14 bits: 0 to 16383, so 0 <= a, b < 163.84.
inline constexpr std::int64_t kListKeyParameterLimit = std::int64_t{1} << kListKeyAShift;

// The display-list key of a board's geometry of kind (0 or 1) and the two
// real parameters a and b. False when a parameter falls outside what the
// key packs (negative, 163.84 or above, not finite) or kind needs more
// than its four bits: two different boards would then share one key, so
// the caller gives such a board a list of its own. (Inline: the tests
// reach it without the plug-in's code.)
inline bool MakeListKey(qk::DWORD kind, double a, double b, qk::DWORD& key) {
  constexpr double kScale = 100;         // hundredths
  constexpr qk::DWORD kKindLimit = 16;   // four bits above kListKeyKindShift
  const auto scaled = [&](double v, std::int64_t& out) {
    if (!std::isfinite(v)) return false;
    const double t = std::trunc(v * kScale);
    if (t < 0 || t >= double(kListKeyParameterLimit)) return false;
    out = std::int64_t(t);
    return true;
  };
  std::int64_t sa = 0, sb = 0;
  if (kind >= kKindLimit || !scaled(a, sa) || !scaled(b, sb)) return false;
  key = (kind << kListKeyKindShift) | (qk::DWORD(sa) << kListKeyAShift) | qk::DWORD(sb);
  return true;
}

} // namespace vi_3dcommon
