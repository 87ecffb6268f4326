// The settings of the align and arrange dialog (namespace qke_dlg): what
// the engineer chose to align, spread or size, the values that go with it,
// and where the dialog stood. The record lives in the environment's window
// and is read and written with the layout editor's settings.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>

namespace qke_dlg {

// Bits of "align to" (one radio group never holds two set bits).
enum : std::uint32_t {
  alLeft = 0,           // horizontal page
  alHCenter = 1,
  alRight = 2,
  alHByFrame = 3,
  alHEqualSpacing = 4,
  alHGivenSpacing = 5,  // uses the h-distance
  alTop = 6,            // vertical page
  alVCenter = 7,
  alBottom = 8,
  alVByFrame = 9,
  alVEqualSpacing = 10,
  alVGivenSpacing = 11, // uses the v-distance
  alLeftToRight = 12,   // order; neither: "automaticky"
  alTopToBottom = 13,
  alNarrowest = 16,     // sizes page
  alWidest = 17,
  alGivenWidth = 18,    // uses the width
  alLowest = 19,
  alHighest = 20,
  alGivenDepth = 21,    // uses the depth
  alPositionsToGrid = 24,
  alSizesToGrid = 25,
};
// The distribution options, which enable the order radios.
inline constexpr std::uint32_t kDistributionMask = 0xE38;
// Bits of "align mode": the page in use.
enum : std::uint32_t { amHorizontal = 0, amVertical = 1, amSizes = 2 };

struct TAlignSettings {
  std::uint32_t AlignTo = 0;
  std::uint32_t AlignMode = 0;
  std::int32_t Width = 0;
  std::int32_t Depth = 0;
  std::int32_t HDistance = 0;
  std::int32_t VDistance = 0;
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::uint8_t StayOnTop = 0;
};

}  // namespace qke_dlg
