// The drawing primitives in OpenGL immediate mode and the setting of the
// current normal.
#include "glview/primitives.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>

#include "glviewext/glviewext.h"
#include "rtbase/storage.h"
#include "slicemath.h"

namespace glview {

namespace {

// Fills the colour arguments of calls that pass useColours as 0; it is not sent to OpenGL.
constexpr TRGB kWhite = {1.0f, 1.0f, 1.0f};
constexpr int kTextureUnits = 8;

using slices::Cos;
using slices::Sin;

// The cosine and sine tables of a round shape: entry 0 is angle 0 exactly,
// entries 1 .. n the slice angles.
class CircleTables {
 public:
  // A negative count is treated as 0, leaving just entry 0. The loop then does not run, and
  // SliceAngle is not asked to divide by 0.
  explicit CircleTables(std::int32_t slices) : n_(slices < 0 ? 0 : slices) {
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(n_ + 1);
    rtbase::StorageAllocate(cos_, bytes);
    rtbase::StorageAllocate(sin_, bytes);
    Cosines()[0] = 1.0f;
    Sines()[0] = 0.0f;
    for (std::int32_t i = 1; i <= n_; ++i) {
      const float a = SliceAngle(n_, i);
      Cosines()[i] = Cos(a);
      Sines()[i] = Sin(a);
    }
  }
  // The object owns two blocks that its destructor frees, so a copy would free them twice.
  CircleTables(const CircleTables&) = delete;
  CircleTables& operator=(const CircleTables&) = delete;
  ~CircleTables() {
    rtbase::StorageFree(cos_);
    rtbase::StorageFree(sin_);
  }
  float C(std::int32_t i) const { return Cosines()[i]; }
  float S(std::int32_t i) const { return Sines()[i]; }
  // The neighbours of slice i whose chord gives its normal: n − 1 and 1
  // for angle 0 and for slice n (both 0 for a shape without slices).
  std::int32_t Before(std::int32_t i) const { return (i == 0 || i == n_) ? (n_ > 0 ? n_ - 1 : 0) : i - 1; }
  // Angle 0 and slice n are the same direction, so they get the same neighbours and the same
  // normal, and no seam shows in the shading. With 8 slices both use 7 and 1, while slice 3 uses 2
  // and 4.
  std::int32_t After(std::int32_t i) const { return (i == 0 || i == n_) ? (n_ > 0 ? 1 : 0) : i + 1; }

 private:
  float* Cosines() const { return static_cast<float*>(cos_); }
  float* Sines() const { return static_cast<float*>(sin_); }
  std::int32_t n_;
  void* cos_ = nullptr;
  void* sin_ = nullptr;
};

void SliceCosSin(std::int32_t n, std::int32_t i, float& c, float& s) { slices::CosSin(n, i, c, s); }

// The normal of a cone's slice i from the chord of its two neighbours.
void ChordNormal(const CircleTables& t, std::int32_t i, float radius, float dz) {
  // The normal is the cross product of the slopes at the two neighbours. For 8 slices, radius -1
  // and dz 1, slice 0 gives (1.41, 0, 1), normalised to about (0.82, 0, 0.58): outward and upward,
  // as fits a cone narrowing towards the top. RingStrip passes the difference of its radii as
  // radius.
  const std::int32_t a = t.Before(i);
  const std::int32_t b = t.After(i);
  GLSetNormalXYZ2(radius * t.C(a), radius * t.S(a), dz, radius * t.C(b), radius * t.S(b), dz);
}

enum class RingKind { kColoured, kTextured };

// The ring family's one strip. Texture coordinates for kTextured, colours
// for kColoured with useColours.
void RingStrip(RingKind kind, float radius1, float z1, float radius2, float z2, std::int32_t slices,
               qk::BOOLEAN precompute, TRGB colour1, TRGB colour2, qk::BOOLEAN useColours, float tCircle2,
               float tCircle1, float sRange) {
  // Clockwise is the front, and circle 2 is sent before circle 1. The outer or upper side is
  // therefore the front when circle 1 is the inner or upper one, as the callers in the discs and
  // spheres pass it.
  glFrontFace(GL_CW);
  const std::int32_t n = slices < 0 ? 0 : slices;
  CircleTables* tables = precompute ? new CircleTables(n) : nullptr;
  // The shape decides the normals: one upward normal if flat, the radial direction for a cylinder,
  // chords for a cone with tables. A cone without tables takes each vertex position as its normal,
  // which is right for bands of a sphere centred on the origin.
  const bool flat = z1 == z2;
  const bool cylinder = !flat && radius1 == radius2;
  const bool chords = !flat && !cylinder && tables != nullptr;
  const bool perVertex = !flat && !cylinder && tables == nullptr;
  const bool colours = kind == RingKind::kColoured && useColours;
  const bool textured = kind == RingKind::kTextured;
  const float dr = radius2 - radius1;
  const float dz = z2 - z1;
  glBegin(GL_TRIANGLE_STRIP);
  if (flat) glNormal3f(0.0f, 0.0f, 1.0f);
  // Slice n repeats the direction of slice 0 and closes the ring, so the strip has 2 × (n + 1)
  // vertices. With n = 0 there are just two, and nothing is drawn.
  for (std::int32_t i = 0; i <= n; ++i) {
    float c, s;
    if (tables != nullptr) {
      c = tables->C(i);
      s = tables->S(i);
    } else {
      SliceCosSin(n, i, c, s);
    }
    if (cylinder) glNormal3f(c, s, 0.0f);
    if (chords) ChordNormal(*tables, i, dr, dz);
    // The test for 0 avoids dividing by n when there are no slices. For sRange 2 and 8 slices,
    // slice 2 gets 0.5.
    float sCoord = i == 0 ? 0.0f : sRange / static_cast<float>(n) * static_cast<float>(i);
    // When t grows from circle 1 to circle 2, s runs backwards, so 0.5 becomes 1.5 for sRange 2.
    // The rotated lower halves of discs and spheres rely on this to line up with the upper ones.
    if (tCircle2 > tCircle1) sCoord = sRange - sCoord;
    const float x2 = radius2 * c, y2 = radius2 * s;
    const float x1 = radius1 * c, y1 = radius1 * s;
    // Normal, colour and texture coordinate come before each vertex, because glVertex takes
    // whatever values are current.
    if (perVertex) GLSetNormalXYZ1(x2, y2, z2);
    if (colours) glColor3f(colour2.r, colour2.g, colour2.b);
    if (textured) glTexCoord2f(sCoord, tCircle2);
    glVertex3f(x2, y2, z2);
    if (perVertex) GLSetNormalXYZ1(x1, y1, z1);
    if (colours) glColor3f(colour1.r, colour1.g, colour1.b);
    if (textured) glTexCoord2f(sCoord, tCircle1);
    glVertex3f(x1, y1, z1);
  }
  glEnd();
  delete tables;
}

// The circle family's one fan; texture coordinates when textured.
void CircleFan(float radius, float zCentre, float zRim, std::int32_t slices, bool textured, float texScale) {
  glFrontFace(GL_CCW);
  const std::int32_t n = slices < 0 ? 0 : slices;
  const bool cone = zCentre != zRim;
  // The tables serve the chord normals of a cone. A flat circle keeps the one upward normal set
  // below.
  CircleTables* tables = cone ? new CircleTables(n) : nullptr;
  const float dz = zRim - zCentre;
  glBegin(GL_TRIANGLE_FAN);
  glNormal3f(0.0f, 0.0f, 1.0f);
  if (textured) glTexCoord2f(texScale / 2.0f, texScale / 2.0f);
  glVertex3f(0.0f, 0.0f, zCentre);
  for (std::int32_t i = 0; i <= n; ++i) {
    float c, s;
    if (tables != nullptr) {
      c = tables->C(i);
      s = tables->S(i);
      ChordNormal(*tables, i, radius, dz);
    } else {
      SliceCosSin(n, i, c, s);
    }
    // Moves cosine and sine from -1 .. 1 into 0 .. texScale. With texScale 2 the centre lies at
    // (1, 1) and the rim at angle 0 at (2, 1).
    if (textured) glTexCoord2f(texScale * (c / 2.0f + 0.5f), texScale * (s / 2.0f + 0.5f));
    glVertex3f(radius * c, radius * s, zRim);
  }
  glEnd();
  delete tables;
}

// The latitude bands of a hemisphere (or a zone of it): band i runs from
// the previous circle to the latitude from + step × i.
template <typename Band>
void HalfSphereBands(float radius, std::int32_t slices, float fromAngle, float fromHeight, float span, Band band) {
  // A quarter of the slices gives the number of bands, rounded down: 18 slices make 4 bands, and
  // fewer than 4 slices draw nothing.
  const std::int32_t q = slices / 4;
  if (q < 1) return;
  float r0 = radius * Cos(fromAngle);
  float z0 = fromHeight;
  for (std::int32_t i = 1; i <= q; ++i) {
    const float phi = span / static_cast<float>(q) * static_cast<float>(i) + fromAngle;
    const float r1 = radius * Cos(phi);
    const float z1 = radius * Sin(phi);
    // The new, higher circle is passed first and the previous one second, which is the order
    // RingStrip needs for an outward front.
    band(i, r1, z1, r0, z0);
    // The next band starts from exactly these values, so neighbouring bands meet without gaps.
    r0 = r1;
    z0 = z1;
  }
}

}  // namespace

float SliceAngle(std::int32_t slices, std::int32_t i) {
  // With 8 slices, slice 2 lies at a quarter turn. slices must not be 0.
  return kFullTurn / static_cast<float>(slices) * static_cast<float>(i);
}

void GLDisableTexturing() {
  if (glviewext::glviewext_GL_ARB_multitexture && glviewext::glActiveTextureARB != nullptr) {
    // Counting down to 0 leaves unit 0 active, which is what code unaware of multitexturing
    // expects.
    for (int unit = kTextureUnits - 1; unit >= 0; --unit) {
      glviewext::glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
      glDisable(GL_TEXTURE_2D);
    }
  }
  // This covers contexts without multitexturing, where the loop does not run.
  glDisable(GL_TEXTURE_2D);
}

void GLSetNormalXYZ1(float x, float y, float z) {
  const float len = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
  // A zero vector has no direction, and very large components can make the squared sum overflow.
  // Both cases fall back to straight up; otherwise (3, 0, 4) becomes (0.6, 0, 0.8).
  if (len == 0.0f || !std::isfinite(len)) {
    glNormal3f(0.0f, 0.0f, 1.0f);
    return;
  }
  glNormal3f(x / len, y / len, z / len);
}

// Sets the direction of the cross product a × b: (1, 0, 0) and (0, 1, 0) give (0, 0, 1). Parallel
// vectors give zero and so end in the fallback of GLSetNormalXYZ1.
void GLSetNormalXYZ2(float ax, float ay, float az, float bx, float by, float bz) {
  GLSetNormalXYZ1(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}

// The normal of a triangle from its corners, pointing to the side from which they run
// counter-clockwise.
void GLSetNormalXYZ3(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3) {
  GLSetNormalXYZ2(x2 - x1, y2 - y1, z2 - z1, x3 - x1, y3 - y1, z3 - z1);
}

void GLColoredRing(float radius1, float z1, float radius2, float z2, std::int32_t slices, qk::BOOLEAN precompute,
                   TRGB colour1, TRGB colour2, qk::BOOLEAN useColours) {
  RingStrip(RingKind::kColoured, radius1, z1, radius2, z2, slices, precompute, colour1, colour2, useColours, 0.0f,
            0.0f, 0.0f);
}

void GLRing(float radius1, float z1, float radius2, float z2, std::int32_t slices, qk::BOOLEAN precompute) {
  GLColoredRing(radius1, z1, radius2, z2, slices, precompute, kWhite, kWhite, 0);
}

void GLTexturedRing(float radius1, float z1, float radius2, float z2, std::int32_t slices, qk::BOOLEAN precompute,
                    float tCircle2, float tCircle1, float sRange) {
  RingStrip(RingKind::kTextured, radius1, z1, radius2, z2, slices, precompute, kWhite, kWhite, 0, tCircle2,
            tCircle1, sRange);
}

void GLNamedRing(float radius1, float z1, float radius2, float z2, std::int32_t slices, std::uint32_t firstName) {
  glFrontFace(GL_CW);
  float c0 = 1.0f, s0 = 0.0f;
  for (std::int32_t i = 1; i <= slices; ++i) {
    float c, s;
    SliceCosSin(slices, i, c, s);
    // glLoadName is not allowed between glBegin and glEnd, so each slice is a primitive of its
    // own. With firstName 10, slices 1 to 3 get 10 to 12. The name stack must not be empty when
    // this is called.
    glLoadName(firstName + static_cast<std::uint32_t>(i - 1));
    glBegin(GL_QUADS);
    glVertex3f(radius2 * c0, radius2 * s0, z2);
    glVertex3f(radius1 * c0, radius1 * s0, z1);
    glVertex3f(radius1 * c, radius1 * s, z1);
    glVertex3f(radius2 * c, radius2 * s, z2);
    glEnd();
    c0 = c;
    s0 = s;
  }
  // Keeps whatever is drawn next from being counted as the last slice.
  glLoadName(0);
}

void GLColoredQuadsPipe(float radius, float z1, float z2, std::int32_t slices, TRGB colour1, TRGB colour2,
                        qk::BOOLEAN useColours) {
  glFrontFace(GL_CW);
  glBegin(GL_QUADS);
  float c0 = 1.0f, s0 = 0.0f;
  for (std::int32_t i = 1; i <= slices; ++i) {
    float c, s;
    SliceCosSin(slices, i, c, s);
    if (useColours) glColor3f(colour2.r, colour2.g, colour2.b);
    // The normal changes within each quad, from one edge's direction to the next, so the separate
    // quads still shade as a round pipe.
    glNormal3f(c0, s0, 0.0f);
    glVertex3f(radius * c0, radius * s0, z2);
    if (useColours) glColor3f(colour1.r, colour1.g, colour1.b);
    glVertex3f(radius * c0, radius * s0, z1);
    glNormal3f(c, s, 0.0f);
    glVertex3f(radius * c, radius * s, z1);
    if (useColours) glColor3f(colour2.r, colour2.g, colour2.b);
    glVertex3f(radius * c, radius * s, z2);
    c0 = c;
    s0 = s;
  }
  glEnd();
}

void GLCircle(float radius, float zCentre, float zRim, std::int32_t slices) {
  CircleFan(radius, zCentre, zRim, slices, false, 0.0f);
}

void GLTexturedCircle(float radius, float zCentre, float zRim, std::int32_t slices, float texScale) {
  CircleFan(radius, zCentre, zRim, slices, true, texScale);
}

// Names the slices as GLNamedRing does. It leaves glFrontFace alone, so face culling follows the
// setting in force.
void GLNamedCircle(float radius, float zCentre, float zRim, std::int32_t slices, std::uint32_t firstName) {
  float c0 = 1.0f, s0 = 0.0f;
  for (std::int32_t i = 1; i <= slices; ++i) {
    float c, s;
    SliceCosSin(slices, i, c, s);
    glLoadName(firstName + static_cast<std::uint32_t>(i - 1));
    glBegin(GL_TRIANGLES);
    glVertex3f(0.0f, 0.0f, zCentre);
    glVertex3f(radius * c0, radius * s0, zRim);
    glVertex3f(radius * c, radius * s, zRim);
    glEnd();
    c0 = c;
    s0 = s;
  }
  glLoadName(0);
}

// The bevel drops by as much as it widens, which is 45 degrees. With faceRadius 8, outerRadius 10
// and thickness 6, it runs from height 3 to 1, and the rim from 1 to -1.
void GLDisc(float faceRadius, float outerRadius, float thickness, std::int32_t slices) {
  const float h = thickness / 2.0f;
  const float d = outerRadius - faceRadius;
  glPushMatrix();
  // Half a turn about x draws the lower face and bevel with the same calls as the upper ones, with
  // normals and winding still facing outwards.
  glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
  GLCircle(faceRadius, h, h, slices);
  GLRing(faceRadius, h, outerRadius, h - d, slices, 1);
  glPopMatrix();
  GLCircle(faceRadius, h, h, slices);
  GLRing(faceRadius, h, outerRadius, h - d, slices, 1);
  GLRing(outerRadius, h - d, outerRadius, -(h - d), slices, 1);
}

void GLTexturedDisc(float faceRadius, float outerRadius, float thickness, std::int32_t slices, float sRange,
                    float tRange) {
  const float h = thickness / 2.0f;
  const float d = outerRadius - faceRadius;
  glPushMatrix();
  glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
  GLTexturedCircle(faceRadius, h, h, slices, sRange);
  // The edge texture runs on in t from part to part: the lower bevel starts at 0, the rim covers
  // the middle between the two coin constants, and the upper bevel ends at tRange. The half turn
  // reverses the direction round the disc, and the mirrored s in RingStrip makes up for it.
  GLTexturedRing(faceRadius, h, outerRadius, h - d, slices, 1, kCoinThird * tRange, 0.0f, sRange);
  glPopMatrix();
  GLTexturedCircle(faceRadius, h, h, slices, sRange);
  GLTexturedRing(faceRadius, h, outerRadius, h - d, slices, 1, kCoinTwoThirds * tRange, tRange, sRange);
  GLTexturedRing(outerRadius, h - d, outerRadius, -(h - d), slices, 1, kCoinThird * tRange, kCoinTwoThirds * tRange,
                 sRange);
}

void GLHalfSphere(float radius, std::int32_t slices) {
  // Precomputing is off in these calls, so RingStrip uses the vertex positions as normals.
  HalfSphereBands(radius, slices, 0.0f, 0.0f, kQuarterTurn,
                  [&](std::int32_t, float r1, float z1, float r0, float z0) { GLRing(r1, z1, r0, z0, slices, 0); });
}

// The zone is given by the sines of its latitudes, which must lie within -1 .. 1 for asin. With
// radius 10, sines 0 and 0.5 cut out the zone from height 0 to 5, still divided into slices / 4
// bands.
void GLHalfSphereCut(float radius, std::int32_t slices, float sinFrom, float sinTo) {
  const float from = static_cast<float>(std::asin(static_cast<double>(sinFrom)));
  const float to = static_cast<float>(std::asin(static_cast<double>(sinTo)));
  HalfSphereBands(radius, slices, from, radius * sinFrom, to - from,
                  [&](std::int32_t, float r1, float z1, float r0, float z0) { GLRing(r1, z1, r0, z0, slices, 0); });
}

void GLTexturedHalfSphere(float radius, std::int32_t slices, float tFrom, float tTo, float sRange) {
  const std::int32_t q = slices / 4;
  // HalfSphereBands makes the same test, but the division for tStep comes before that call. q must
  // stay equal to its number of bands, or t would not end at tTo.
  if (q < 1) return;
  const float tStep = (tTo - tFrom) / static_cast<float>(q);
  float t = tFrom;
  HalfSphereBands(radius, slices, 0.0f, 0.0f, kQuarterTurn,
                  [&](std::int32_t, float r1, float z1, float r0, float z0) {
                    GLTexturedRing(r1, z1, r0, z0, slices, 0, t, t + tStep, sRange);
                    t += tStep;
                  });
}

void GLSphere(float radius, std::int32_t slices) {
  glPushMatrix();
  glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
  GLHalfSphere(radius, slices);
  glPopMatrix();
  GLHalfSphere(radius, slices);
}

void GLTexturedSphere(float radius, std::int32_t slices, float sRange, float tRange) {
  glPushMatrix();
  glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
  // The lower half runs from the middle of the texture down to 0. This falling t makes RingStrip
  // mirror s, which cancels the reversal caused by the half turn, so both halves meet at the
  // equator.
  GLTexturedHalfSphere(radius, slices, tRange / 2.0f, 0.0f, sRange);
  glPopMatrix();
  GLTexturedHalfSphere(radius, slices, tRange / 2.0f, tRange, sRange);
}

namespace {

// The box's faces: a normal and four corners each, corners as choices of
// the plus (1) or minus (0) side of x, y and z.
struct BoxFace {
  float nx, ny, nz;
  std::uint8_t corner[4][3];
};
// Each face lists its corners counter-clockwise as seen from outside, to match the GL_CCW set in
// BoxQuads. A changed order would turn the face inside out for culling.
constexpr BoxFace kBoxFaces[6] = {
    {0, 0, -1, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
    {-1, 0, 0, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
    {1, 0, 0, {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}},
    {0, 1, 0, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
    {0, -1, 0, {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}}},
    {0, 0, 1, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
};

void BoxQuads(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus, bool textured,
              float sMax, float tMax) {
  // Index 0 is the minus side and index 1 the plus side, the same coding as in kBoxFaces.
  const float x[2] = {xMinus, xPlus}, y[2] = {yMinus, yPlus}, z[2] = {zMinus, zPlus};
  // Goes with the corner number, not the position, so each face shows the same 0 .. sMax by 0 ..
  // tMax section of the texture.
  const float st[4][2] = {{0, 0}, {sMax, 0}, {sMax, tMax}, {0, tMax}};
  glFrontFace(GL_CCW);
  glBegin(GL_QUADS);
  for (const BoxFace& f : kBoxFaces) {
    glNormal3f(f.nx, f.ny, f.nz);
    for (int k = 0; k < 4; ++k) {
      if (textured) glTexCoord2f(st[k][0], st[k][1]);
      glVertex3f(x[f.corner[k][0]], y[f.corner[k][1]], z[f.corner[k][2]]);
    }
  }
  glEnd();
}

}  // namespace

void GLBox(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus) {
  BoxQuads(xPlus, xMinus, yPlus, yMinus, zPlus, zMinus, false, 0.0f, 0.0f);
}

void GLTexturedBox(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus, float sMax,
                   float tMax) {
  BoxQuads(xPlus, xMinus, yPlus, yMinus, zPlus, zMinus, true, sMax, tMax);
}

void GLWiredBox(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus) {
  // Sets the blend function without enabling blending; that is up to the caller. The function
  // stays set afterwards.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glNormal3f(0.0f, 0.0f, 1.0f);
  // Two closed outlines of four edges each, plus the four connecting lines below, make the twelve
  // edges of the box.
  for (float y : {yMinus, yPlus}) {
    glBegin(GL_LINE_STRIP);
    glVertex3f(xMinus, y, zMinus);
    glVertex3f(xMinus, y, zPlus);
    glVertex3f(xPlus, y, zPlus);
    glVertex3f(xPlus, y, zMinus);
    glVertex3f(xMinus, y, zMinus);
    glEnd();
  }
  const float corners[4][2] = {{xMinus, zMinus}, {xMinus, zPlus}, {xPlus, zPlus}, {xPlus, zMinus}};
  glBegin(GL_LINES);
  for (const auto& c : corners) {
    glVertex3f(c[0], yMinus, c[1]);
    glVertex3f(c[0], yPlus, c[1]);
  }
  glEnd();
}

void GL2DPartialDisc(float radius1, float radius2, float z, float startAngle, float sweepAngle,
                     std::int32_t slices) {
  glFrontFace(GL_CCW);
  glBegin(GL_TRIANGLE_STRIP);
  glNormal3f(0.0f, 0.0f, 1.0f);
  for (std::int32_t i = 0; i <= slices; ++i) {
    // The test for 0 avoids a division by zero when slices is 0. A sweep of 2 in 4 slices advances
    // the angle by 0.5 per step, and the last step lands on the end angle.
    const float a = i == 0 ? startAngle : startAngle + sweepAngle / static_cast<float>(slices) * static_cast<float>(i);
    const float c = Cos(a), s = Sin(a);
    glVertex3f(radius2 * c, radius2 * s, z);
    glVertex3f(radius1 * c, radius1 * s, z);
  }
  glEnd();
}

namespace {

void RectangleQuad(float xPlus, float xMinus, float yPlus, float yMinus, float z, bool textured, float sMax,
                   float tMax) {
  glFrontFace(GL_CCW);
  glBegin(GL_QUADS);
  glNormal3f(0.0f, 0.0f, 1.0f);
  // The lower edge uses kRectangleLowT for t, while s starts at 0, so the two axes do not begin at
  // the same kind of value.
  if (textured) glTexCoord2f(0.0f, kRectangleLowT);
  glVertex3f(xMinus, yMinus, z);
  if (textured) glTexCoord2f(sMax, kRectangleLowT);
  glVertex3f(xPlus, yMinus, z);
  if (textured) glTexCoord2f(sMax, tMax);
  glVertex3f(xPlus, yPlus, z);
  if (textured) glTexCoord2f(0.0f, tMax);
  glVertex3f(xMinus, yPlus, z);
  glEnd();
}

}  // namespace

void GLRectangle(float xPlus, float xMinus, float yPlus, float yMinus, float z) {
  RectangleQuad(xPlus, xMinus, yPlus, yMinus, z, false, 0.0f, 0.0f);
}

void GLTexturedRectangle(float xPlus, float xMinus, float yPlus, float yMinus, float z, float sMax, float tMax) {
  RectangleQuad(xPlus, xMinus, yPlus, yMinus, z, true, sMax, tMax);
}

}  // namespace glview
