// A number as a row of slanted seven-segment digits in the plane z = 0,
// with a decimal point and, optionally, the dimmed unlit segments; and the
// lit segments as the source of a stencil shadow volume.
//
// The number is formatted with the given decimals and read from its last
// character to its first; cell 1 is the rightmost. Only "0" to "9", "E",
// "-" (the middle segment) and "." (drawn in the current cell) are shown;
// every other character takes no cell. A value that cannot be formatted
// (|value| of 10^18 or more) draws and counts nothing.
//
// Threads: drawing needs the current OpenGL context; the shadow functions
// touch only the given volume. Errors: none.
#pragma once

#include <cstdint>

#include "glview/material.h"
#include "glview/shadowvolume.h"
#include "qk/types.h"

namespace glview {

// The cell grid: segments are given in units of cellWidth / 20 and
// cellHeight / 24 from the cell's lower left corner.
inline constexpr float kSegmentGridWidth = 20.0f;
inline constexpr float kSegmentGridHeight = 24.0f;
// The highest index of the formatted text.
inline constexpr qk::DWORD kSegmentTextHigh = 31;

// With a material its SetGLMaterial(materialMode, 0, 0) gives the lit
// colour and its diffuse colour with the given alpha the unlit one;
// without, the lit colour is (red, green, blue) and the unlit one
// 0.15 × colour + 0.05 with the given alpha. Front faces clockwise.
void GLRenderSegmentDisplay(double value, std::uint32_t decimals, float rightX, float topY, float cellWidth,
                            float cellHeight, qk::BOOLEAN showUnlit, std::uint32_t materialMode, CMaterial* material,
                            float red, float green, float blue, float alpha);
// 6 vertices, 4 triangles and 6 boundary edges a lit segment; 4, 2 and 4
// a decimal point.
void SegmentDisplayShadowVolumeInfo(double value, std::uint32_t decimals, std::int32_t* vertices,
                                    std::int32_t* triangles, std::int32_t* edges);
void SegmentDisplayToShadowVolume(double value, std::uint32_t decimals, float rightX, float topY, float cellWidth,
                                  float cellHeight, CShadowVolume* volume, std::int32_t firstVertex,
                                  std::int32_t firstTriangle, std::int32_t firstEdge);

}  // namespace glview
