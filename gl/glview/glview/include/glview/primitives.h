// The drawing primitives of the 3D instruments: bands between two circles,
// discs and cones, thick coins, hemispheres and spheres, boxes, partial
// discs, rectangles and quads, plain, coloured, textured and pick-named;
// and the setting of the current normal.
//
// The geometry of each primitive (vertex order, winding, normals, texture
// coordinates, slice angles, primitive type) is shared with the libraries
// that draw instruments from them and with the shadow-volume sources of
// the same shapes, so it does not change. Round shapes close on themselves
// by repetition: the pair at angle 0 has the exact points (r, 0, z), then
// slices 1 to n follow, slice n repeating the first up to rounding.
//
// Each function issues its own glBegin/glEnd and leaves the front-face
// orientation it set (clockwise after the ring family and the quad pipe,
// counter-clockwise after circles, boxes, partial discs and rectangles);
// the named variants leave pick name 0.
//
// Threads: the thread whose rendering context is current. Nothing keeps
// state. Errors: none; a slice count below 1 runs no slice loop (a ring
// then emits only its angle-0 pair) and fewer than 4 slices give no band
// of a hemisphere.
#pragma once

#include <cstdint>

#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "qk/types.h"

namespace glview {

// The full, half and quarter turns of the slice angles, in single precision.
inline constexpr float kFullTurn = 6.2831855f;
inline constexpr float kHalfTurn = 3.1415927f;
inline constexpr float kQuarterTurn = 1.5707964f;
// The lower edge's t of the textured rectangle (not 0).
inline constexpr float kRectangleLowT = 0.008f;
// The thirds of the textured coin's chamfers and rim (not exact thirds).
inline constexpr float kCoinThird = 0.333f;
inline constexpr float kCoinTwoThirds = 0.666f;

// The angle of slice i of n: (full turn / n) × i in single precision.
float SliceAngle(std::int32_t slices, std::int32_t i);

// Disables 2D texturing on every texture unit (leaving unit 0 active).
void GLDisableTexturing();

// The current normal: (x, y, z) normalised; a × b normalised; the normal
// of the triangle p1, p2, p3. A zero-length vector gives (0, 0, 1).
void GLSetNormalXYZ1(float x, float y, float z);
void GLSetNormalXYZ2(float ax, float ay, float az, float bx, float by, float bz);
void GLSetNormalXYZ3(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3);

// A band between circle 1 (radius1 at z1) and circle 2 (radius2 at z2) as
// one triangle strip of 2n + 2 vertices, circle 2 first in every pair.
// Equal heights give a flat annulus with normal (0, 0, 1), equal radii a
// cylinder with radial normals (both exact comparisons); a cone band takes
// its normals from the neighbouring slices when precompute builds the
// circle tables, otherwise from each vertex's direction from the origin.
void GLColoredRing(float radius1, float z1, float radius2, float z2, std::int32_t slices, qk::BOOLEAN precompute,
                   TRGB colour1, TRGB colour2, qk::BOOLEAN useColours);
void GLRing(float radius1, float z1, float radius2, float z2, std::int32_t slices, qk::BOOLEAN precompute);
// t is tCircle2 on circle 2 and tCircle1 on circle 1; s runs from 0 to
// sRange around the band, backwards when tCircle2 > tCircle1.
void GLTexturedRing(float radius1, float z1, float radius2, float z2, std::int32_t slices, qk::BOOLEAN precompute,
                    float tCircle2, float tCircle1, float sRange);
// One quad of its own a slice, named firstName + i − 1 for slice i.
void GLNamedRing(float radius1, float z1, float radius2, float z2, std::int32_t slices, std::uint32_t firstName);
// A cylinder between z1 and z2 as one batch of separate quads.
void GLColoredQuadsPipe(float radius, float z1, float z2, std::int32_t slices, TRGB colour1, TRGB colour2,
                        qk::BOOLEAN useColours);

// A disc (zCentre = zRim) or a cone as one triangle fan around the centre.
void GLCircle(float radius, float zCentre, float zRim, std::int32_t slices);
void GLTexturedCircle(float radius, float zCentre, float zRim, std::int32_t slices, float texScale);
// One triangle of its own a slice, named firstName + i − 1 for slice i.
void GLNamedCircle(float radius, float zCentre, float zRim, std::int32_t slices, std::uint32_t firstName);

// A coin with flat faces at ±thickness/2, chamfers from faceRadius down to
// outerRadius and a cylindrical rim.
void GLDisc(float faceRadius, float outerRadius, float thickness, std::int32_t slices);
void GLTexturedDisc(float faceRadius, float outerRadius, float thickness, std::int32_t slices, float sRange,
                    float tRange);

// The hemisphere z ≥ 0 in slices / 4 latitude bands; a zone between the
// latitudes asin(sinFrom) and asin(sinTo); textured hemispheres and
// spheres (two hemispheres, the lower one turned half round x).
void GLHalfSphere(float radius, std::int32_t slices);
void GLHalfSphereCut(float radius, std::int32_t slices, float sinFrom, float sinTo);
void GLTexturedHalfSphere(float radius, std::int32_t slices, float tFrom, float tTo, float sRange);
void GLSphere(float radius, std::int32_t slices);
void GLTexturedSphere(float radius, std::int32_t slices, float sRange, float tRange);

// An axis-aligned box as six quads with outward normals; textured with
// (0, 0) .. (sMax, tMax) on every face; or its twelve edges as lines.
void GLBox(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus);
void GLTexturedBox(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus, float sMax,
                   float tMax);
void GLWiredBox(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus);

// An annulus sector at height z (angles in radians) as one triangle strip.
void GL2DPartialDisc(float radius1, float radius2, float z, float startAngle, float sweepAngle,
                     std::int32_t slices);
// A rectangle in the plane z; textured with t = kRectangleLowT on its
// lower edge.
void GLRectangle(float xPlus, float xMinus, float yPlus, float yMinus, float z);
void GLTexturedRectangle(float xPlus, float xMinus, float yPlus, float yMinus, float z, float sMax, float tMax);

}  // namespace glview
