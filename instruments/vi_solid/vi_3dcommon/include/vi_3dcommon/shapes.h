// Shapes the 3D instruments draw that the scene library has no primitive
// for: the band around the four sides of a rectangular block (its bevel or
// its walls), with the normal tables of the sides.
//
// Threads: the render thread with its context current. Errors: none.
#pragma once

namespace vi_3dcommon {

// The side normals -y, +x, +y, -x of walls and of 45-degree bevels.
extern const float kWallNormals[4][3];
extern const float kBevelNormals[4][3];

// One triangle strip around a rectangle's sides -y, +x, +y, -x, from the
// rectangle ±(x1, y1) at z1 to ±(x2, y2) at z2, closing at the first
// corner; each face with its normal (the pair that closes a face carries
// it); with tex, texture coordinates (k, tex[0]) on the first rectangle
// and (k, tex[1]) on the second, k the corner 0 to 4.
void SideStrip(float x1, float y1, float z1, float x2, float y2, float z2,
               const float (&normals)[4][3], const float* tex);

} // namespace vi_3dcommon
