// Special matrices and orientation conversions, with the decomposition's
// trace of TeX lines on the debug output.
#include "glview/glspecial.h"

// Has to be defined before the GL header is read, since the header tests it while declaring
// functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "ipclink/dbgout.h"
#include "rtbase/convert.h"
#include "rtbase/math.h"

namespace glview {
namespace {

constexpr GLenum kModelviewMatrixQuery = 0x0BA6;
// The floating-point faults the checks look for (all but inexact).
constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;
// Per-element tolerance of the decomposition's verification.
constexpr double kVerifyTolerance = 0.01;
// AddAxAyAzToAXYZ takes a composition this close to the identity for none.
constexpr double kIdentityTolerance = 1e-4;

void Line(const std::string& s) { vwthread::DbgOutSA(static_cast<qk::DWORD>(s.size()), s.c_str()); }

// A failed consistency check is reported with its expression, as assertions are.
void Check(bool holds, const char* expression) {
  // Only reports; the calculation carries on after a failed check, and the expression is plain
  // text that is never evaluated.
  if (!holds) Line(std::string("Assertion failed in module glview: ") + expression);
}
// The fault flags are sticky: once a step raises one, each later check in the same run reports it
// again until the flags are cleared.
void CheckFloat() { Check(std::fetestexcept(kFaults) == 0, "::_statusfp() >> 1 == 0"); }

// The double-precision snapping of a rotation's elements to 1, 0 and −1.
void SnapLongMatrix(TLongMatrix* m) {
  // Removes residues such as the 6e-17 that cos 90° yields in doubles, before the matrix enters
  // further products.
  for (double& e : m->e) e = LongValueCorrect(e, 1.0, kDegSnap);
  for (double& e : m->e) e = LongValueCorrect(e, 0.0, kDegSnap);
  for (double& e : m->e) e = LongValueCorrect(e, -1.0, kDegSnap);
}

void DumpMatrix(const char* label, const TLongMatrix& m) {
  Line("\\noindent{\\bf ");
  Line(label);
  Line("}\\par");
  Line("$$\\pmatrix{");
  // Elements are stored column by column, so row r is m[r], m[4 + r], m[8 + r]; only the rotation
  // part is printed.
  for (int r = 0; r < 3; ++r) {
    Line(TexNumber(m[r]));
    Line("&");
    Line(TexNumber(m[4 + r]));
    Line("&");
    Line(TexNumber(m[8 + r]));
    Line("\\cr");
  }
  Line("}$$");
}

// Each label opens TeX math with a dollar sign and the separator closes it, so the caller's end
// text must close the last one.
void TexItems(std::initializer_list<std::pair<const char*, double>> items, const char* end) {
  Line("\\noindent");
  std::size_t i = 0;
  for (const auto& [name, value] : items) {
    Line(name);
    Line(TexNumber(value));
    Line(++i == items.size() ? end : "$, ");
  }
}

}  // namespace

std::string TexNumber(double x) {
  char text[64] = {};
  bool ok = true;
  rtbase::LngRealToStr(15, false, x, sizeof text - 1, text, ok);
  std::string s(text);
  const std::size_t e = s.find('E');
  if (e != std::string::npos) {
    s[e] = '{';
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(e), '^');
    s += '}';
  }
  // A bare # is TeX's parameter character and would break the typeset trace.
  for (char& c : s)
    if (c == '#') c = '!';
  return s;
}

// Recovers axis and angle from a rotation matrix and returns 1 only if rebuilding the rotation
// reproduces m. The identity must be filtered out beforehand: its differences are all zero, so it
// would be taken for a half turn and fail the verification.
qk::BOOLEAN FindAXYZFromMatrix(TLongMatrix m, TLongVertex* axis, double* angle) {
  std::feclearexcept(FE_ALL_EXCEPT);
  // For a unit axis (x, y, z) and angle a, s1 = 2xy(1 - cos a), while d1, d2 and d3 are 2z sin a,
  // 2y sin a and 2x sin a. All three differences vanish only when sin a is 0.
  const double s1 = m[1] + m[4], s2 = m[8] + m[2], s3 = m[6] + m[9];
  const double d1 = m[1] - m[4], d2 = m[8] - m[2], d3 = m[6] - m[9];
  double vx = 1, vy = 1, vz = 1, cosa = 0;
  bool fx = false, fy = false, fz = false;
  if (d1 == 0 && d2 == 0 && d3 == 0) {
    if (m[0] == -1 && m[5] == -1 && m[10] == -1) {
      Line("FALSE");
      return 0;
    }
    cosa = -1;
    auto half = [](double element, double& v, bool& flag) {
      if (element == -1) {
        v = 0;
      } else {
        // In a half turn a diagonal element is 2v² - 1, which gives the size of v but not its
        // sign; the flag marks the sign as open.
        v = rtbase::Sqrt((element + 1) * 0.5);
        flag = true;
      }
    };
    half(m[0], vx, fx);
    half(m[5], vy, fy);
    half(m[10], vz, fz);
  } else {
    // The sine is nonzero in this branch, so a zero difference means a zero axis component. A
    // component left at 1 is a marker for "still to be computed" below.
    if (d1 == 0) vz = 0;
    if (d2 == 0) vy = 0;
    if (d3 == 0) vx = 0;
    if (vx == 0) {
      // With x = 0 the element x²(1 - cos a) + cos a is the cosine itself; the next two cases do
      // the same for y and z.
      cosa = m[0];
    } else if (vy == 0) {
      cosa = m[5];
    } else if (vz == 0) {
      cosa = m[10];
    } else {
      Check(s1 != 0, "s1 != 0.00000000000000000000");
      // d2 * d3 / s1 equals 2(1 + cos a), hence the halving and the -1.
      cosa = d2 * d3 / s1 / 2 - 1;
      CheckFloat();
    }
    Check(cosa != 1, "cosa != 1.0000000000000000000");
    // ArcCos gives 0 to 180 degrees, so the sine is not negative and the axis carries the sense of
    // rotation: -90° about z gives d1 = -2, sin2 = 2 and vz = -1 with angle 90.
    const double sin2 = 2 * rtbase::Sin(rtbase::ArcCos(cosa));
    Check(sin2 != 0, "sina2 != 0.00000000000000000000");
    CheckFloat();
    if (vx == 1) vx = d3 / sin2;
    if (vy == 1) vy = d2 / sin2;
    if (vz == 1) vz = d1 / sin2;
    CheckFloat();
  }
  *angle = rtbase::ArcCos(cosa) / kPi * 180;
  TLongVertex n{vx, vy, vz};
  LongVertexNormalize(&n);
  *axis = n;
  CheckFloat();

  TLongMatrix r;
  if (fx || fy || fz) {
    // The bits of k choose which open signs to flip. A half turn about (0.6, -0.8, 0) yields (0.6,
    // 0.8, 0) first and matches at k = 2, where y is negated.
    for (int k = 0; k < 8; ++k) {
      const TLongVertex c{(k & 4) && fx ? -n.x : n.x, (k & 2) && fy ? -n.y : n.y, (k & 1) && fz ? -n.z : n.z};
      LongMatrixIdentity(&r);
      LongMatrixRotate(*angle, c, &r);
      if (LongMatrixEqual(r, m, kVerifyTolerance)) {
        if (k > 0) {
          const char* text = "found sgn index: ";
          vwthread::DbgOutSHA(static_cast<qk::DWORD>(std::char_traits<char>::length(text)), text,
                              static_cast<qk::DWORD>(k));
        }
        *axis = c;
        return 1;
      }
    }
  } else {
    LongMatrixIdentity(&r);
    LongMatrixRotate(*angle, n, &r);
    if (LongMatrixEqual(r, m, kVerifyTolerance)) return 1;
  }
  TexItems({{"$s_1 = ", s1}, {"$s_2 = ", s2}, {"$s_3 = ", s3}}, "$\\par");
  TexItems({{"$d_1 = ", d1}, {"$d_2 = ", d2}, {"$d_3 = ", d3}}, "$\\par");
  TexItems({{"$\\cos\\alpha = ", cosa}, {"$v_x = ", vx}, {"$v_y = ", vy}, {"$v_z = ", vz}}, "$\\par");
  return 0;
}

// Composes the given rotation with turns about X, Y and Z, in that order, and writes the result
// back as one axis and angle in degrees. The order matters because rotations do not commute.
void AddAxAyAzToAXYZ(float* angle, TVertex* axis, float ax, float ay, float az) {
  TLongVertex n = VertexToLongVertex(*axis);
  LongVertexNormalize(&n);
  const double alpha = *angle;
  TLongMatrix r0, x, y, z, r1, r2, r3, id;
  LongMatrixIdentity(&r0);
  LongMatrixRotate(alpha, n, &r0);
  SnapLongMatrix(&r0);
  LongMatrixIdentity(&x);
  LongMatrixRotateX(ax, &x);
  LongMatrixIdentity(&y);
  LongMatrixRotateY(ay, &y);
  LongMatrixIdentity(&z);
  LongMatrixRotateZ(az, &z);
  LongMatrixMul(r0, x, &r1);
  LongMatrixMul(r1, y, &r2);
  LongMatrixMul(r2, z, &r3);
  LongMatrixIdentity(&id);
  // The identity has no axis of its own, so a fixed one is stored: 90° about x followed by ax =
  // -90 ends here with (0, 0, 1) and 0.
  if (LongMatrixEqual(r3, id, kIdentityTolerance)) {
    *axis = {0, 0, 1};
    *angle = 0;
    return;
  }
  TLongVertex axisD{};
  double angleD = 0;
  // Failure is only traced, and the assignments below still run. The inputs are overwritten after
  // the trace, so it can print their original values.
  if (!FindAXYZFromMatrix(r3, &axisD, &angleD)) {
    TexItems({{"$a_x = ", axis->x}, {"$a_y = ", axis->y}, {"$a_z = ", axis->z}, {"$\\alpha = ", *angle}}, "$\\par");
    TexItems({{"$\\phi_x = ", ax}, {"$\\phi_y = ", ay}, {"$\\phi_z = ", az}}, "$\\par");
    DumpMatrix("Initial", r0);
    DumpMatrix("po X", r1);
    DumpMatrix("po Y", r2);
    DumpMatrix("po Z", r3);
    DumpMatrix("Result", r3);
  }
  *axis = LongVertexToVertex(axisD);
  *angle = static_cast<float>(angleD);
}

// Limit of the usual perspective matrix as the far plane recedes: (f + n)/(n - f) tends to -1 and
// 2fn/(n - f) to -2n. With zNear = 1, a point at z = -1 gets depth -1 and one at z = -1000 gets
// 0.998. fovy is in degrees.
void ProjectionMatrixFarAtInfinity(TMatrix* m, float fovy, float aspect, float zNear) {
  const float h = fovy * 0.5f;
  const float k = 1.0f / DegRTan(h);
  for (float& e : m->e) e = 0;
  m->e[0] = k / aspect;
  m->e[5] = k;
  m->e[10] = -1;
  m->e[11] = -1;
  m->e[14] = -2 * zNear;
}

void ComputePlaneEquation(T4GLfloat* plane, TVertex p1, TVertex p2, TVertex p3, qk::BOOLEAN normalise) {
  TVertex u, v, c;
  VertexSub(p2, p1, &u);
  VertexSub(p3, p1, &v);
  VertexCross_v(&u, &v, &c);
  float d = -(p1.x * c.x + p1.y * c.y + p1.z * c.z);
  if (normalise) {
    const float l = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    // Collinear points give a zero normal, which is left unscaled to avoid dividing by zero. d is
    // scaled along with the normal so that the plane stays the same: (0, 0, 6, -12) becomes (0, 0,
    // 1, -2).
    if (l > 0) {
      const float k = 1.0f / l;
      c.x *= k;
      c.y *= k;
      c.z *= k;
      d *= k;
    }
  }
  *plane = Init4GLfloat(c.x, c.y, c.z, d);
}

// n must have unit length. For p = (0, 0, 3) and n = (0, 0, 1), z maps to 6 - z, so 5 goes to 1.
void ComputeMirrorMatrix(TMatrix* m, TVertex p, TVertex n) {
  const float d = VertexDot(p, n);
  const float nv[3] = {n.x, n.y, n.z};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m->e[4 * c + r] = (r == c ? 1.0f : 0.0f) - 2 * nv[r] * nv[c];
  m->e[12] = 2 * d * n.x;
  m->e[13] = 2 * d * n.y;
  m->e[14] = 2 * d * n.z;
  m->e[3] = m->e[7] = m->e[11] = 0;
  m->e[15] = 1;
}

// Plane (0, 1, 0, 0) and light (0, 4, 0, 1), without negate, send the point (1, 2, 0, 1) to (4, 0,
// 0, 2), which is x = 2 on the plane after the division by w.
void ComputePlanarShadowMatrix(TMatrix* m, T4GLfloat plane, T4GLfloat light, qk::BOOLEAN negate) {
  float d = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
  if (negate) d = -d;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m->e[4 * c + r] = (r == c ? d : 0.0f) - light[r] * plane[c];
}

// Needs a current GL context on the calling thread, as the matrix is read back from it.
void GLTransformVertexByActualModelviewMatrix(TVertex* v) {
  TMatrix modelview;
  glGetFloatv(kModelviewMatrixQuery, modelview.e);
  VertexTransform(modelview, *v, v);
}

void ApplyMatrixOnLightPosition(T4GLfloat* light, const TMatrix* m) {
  T4GLfloat& l = *light;
  // Brings a positional light to w = 1 before the transform: (2, 4, 6, 2) becomes (1, 2, 3, 1).
  if (l[3] != 0) {
    l[0] /= l[3];
    l[1] /= l[3];
    l[2] /= l[3];
    l[3] = 1;
  }
  TVertex out;
  VertexTransform(*m, InitVertex(l[0], l[1], l[2]), &out);
  l[0] = out.x;
  l[1] = out.y;
  l[2] = out.z;
}

void CalculateAuxiliaryTangentsFromTriangle(TVertex* t1, TVertex* t2, TVertex* t3, TVertex* b1, TVertex* b2,
                                            TVertex* b3, const TVertex* p1, const TVertex* p2, const TVertex* p3,
                                            const TVec2* uv1, const TVec2* uv2, const TVec2* uv3) {
  const float x1 = p2->x - p1->x, y1 = p2->y - p1->y, z1 = p2->z - p1->z;
  const float x2 = p3->x - p1->x, y2 = p3->y - p1->y, z2 = p3->z - p1->z;
  const float s1 = uv2->s - uv1->s, s2 = uv3->s - uv1->s;
  const float tt1 = uv2->t - uv1->t, tt2 = uv3->t - uv1->t;
  // Inverse determinant of the system that expresses both edges through the s and t directions;
  // the triangle must have a nonzero area in texture space.
  const float r = 1.0f / (s1 * tt2 - s2 * tt1);
  const TVertex sdir{(tt2 * x1 - tt1 * x2) * r, (tt2 * y1 - tt1 * y2) * r, (tt2 * z1 - tt1 * z2) * r};
  const TVertex tdir{(s1 * x2 - s2 * x1) * r, (s1 * y2 - s2 * y1) * r, (s1 * z2 - s2 * z1) * r};
  // Adds to what the vertices already hold, so that shared vertices gather contributions from
  // several triangles; the sums must be zeroed before the first one.
  for (TVertex* t : {t1, t2, t3}) VertexAdd(*t, sdir, t);
  for (TVertex* b : {b1, b2, b3}) VertexAdd(*b, tdir, b);
}

void CalculateTangentAndBinormal(TVertex* tangent, TVertex* binormal, const TVertex* sSum, const TVertex* tSum,
                                 const TVertex* n) {
  // Subtracting the part of sSum along n leaves the tangent perpendicular to n; this holds only
  // for a unit n.
  const float k = VertexDot_v(n, sSum);
  *tangent = {sSum->x - n->x * k, sSum->y - n->y * k, sSum->z - n->z * k};
  VertexNormalize(tangent);
  TVertex c;
  VertexCross_v(n, sSum, &c);
  // For mirrored texture coordinates the tangent is flipped before the binormal is derived from
  // it. With n = (0, 0, 1), sSum = (1, 0, 0) and tSum = (0, -1, 0), the tangent becomes (-1, 0, 0)
  // and the binormal (0, -1, 0), on the side of tSum.
  if (VertexDot_v(&c, tSum) < 0) VertexMulNumber(tangent, -1.0f);
  VertexCross(*n, *tangent, binormal);
}

}  // namespace glview
