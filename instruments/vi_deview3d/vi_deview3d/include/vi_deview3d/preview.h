// The layout of the 3D data viewer's design-mode preview: three rows of
// seven sine samples across the box (row i starts at 10 + 60 i degrees),
// their depth and shape sizes by chart type. The drawing and the shadow
// source both place the preview by it.
//
// Threads: any; no OpenGL. Errors: none.
#pragma once

#include "qk/types.h"
#include "vi_deview3d/buffers.h"

namespace vi_deview3d {

inline constexpr int kPreviewSamples = 7;

struct TPreviewLayout {
  float w = 0;       // shape width (0 for lines)
  float s = 0;       // row step
  float firstZ = 0;  // centre of row 0
  float zStep = 0;   // from one row centre to the next
};

TPreviewLayout PreviewLayout(DWORD chartType, float X, float Z);
// The samples of a row: x across the box, y = Y sin(10 + 60 row + 60 k).
void PreviewSamples(INT row, float X, float Y, TSample3D* samples);

}  // namespace vi_deview3d
