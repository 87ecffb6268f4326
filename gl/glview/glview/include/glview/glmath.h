// The geometry toolkit of the scene library: records of vertices, points,
// four-float values, texture coordinates, triangles and matrices, and the
// free functions over them (scalars, trigonometry in degrees, vertex and
// 4x4 / 3x3 matrix algebra, welding of vertex arrays).
//
// Conventions, shared by every library that calls these:
// - A 4x4 matrix stores element (row r, column c) at index 4c + r, the order
//   of glLoadMatrixf; the translation is at 12, 13, 14. A 3x3 matrix stores
//   (r, c) at 3c + r. Vertices are column vectors: M·v, and M·N applies N
//   first.
// - Functions named Long work in doubles, the others in floats.
// - A function ending in _v takes every record by pointer; its twin without
//   the suffix takes its inputs by value (so its output may be one of the
//   caller's inputs) and writes its result through a pointer. A _v function
//   marked "distinct output" must not be given an output that overlaps an
//   input.
// - Booleans are bytes (0 false, 1 true); angles are in degrees.
//
// Nothing here keeps state or touches OpenGL; every function may be called
// from any thread. The weld functions allocate their result with
// rtbase::StorageAllocate; the caller releases it with rtbase::StorageFree.
// No function reports errors: zero divisors give infinities or NaN.
#pragma once

#include <cmath>
#include <cstdint>

#include "qk/types.h"

namespace glview {

struct TVertex {
  float x, y, z;
};
using TVertex_v = TVertex;
struct TLongVertex {
  double x, y, z;
};
using TLongVertex_v = TLongVertex;
struct THVertex {
  float x, y, z, w;
};
struct TCardVertex {
  std::uint32_t a, b, c;
};
struct T4GLfloat {
  float v[4];
  float& operator[](int i) { return v[i]; }
  float operator[](int i) const { return v[i]; }
};
struct T3GLfloat {
  float v[3];
  float& operator[](int i) { return v[i]; }
  float operator[](int i) const { return v[i]; }
};
struct TVec2 {
  float s, t;
};
struct TMatrix {
  float e[16];
  float& operator[](int i) { return e[i]; }
  float operator[](int i) const { return e[i]; }
};
struct TLongMatrix {
  double e[16];
  double& operator[](int i) { return e[i]; }
  double operator[](int i) const { return e[i]; }
};
struct TMatrix3x3 {
  float e[9];
  float& operator[](int i) { return e[i]; }
  float operator[](int i) const { return e[i]; }
};
struct TLongMatrix3x3 {
  double e[9];
  double& operator[](int i) { return e[i]; }
  double operator[](int i) const { return e[i]; }
};
// Words 0-2 index the corners' positions, 3-5 their normals, 6-8 their
// texture coordinates, 9 the facet normal; material indexes the mesh's
// materials (-1: none).
struct TTriangle {
  std::uint32_t w[10];
  std::int32_t material;
};
// A packed array of vertices of three floats each.
using TGLfloatArray = float;

static_assert(sizeof(TVertex) == 12 && sizeof(TLongVertex) == 24 && sizeof(TMatrix) == 64 &&
              sizeof(TLongMatrix) == 128 && sizeof(TTriangle) == 44 && sizeof(T4GLfloat) == 16 &&
              sizeof(T3GLfloat) == 12);

// π in the float and the double functions.
inline constexpr float kPiF = 3.1415927f;
inline constexpr double kPi = 3.141592653589793;
// DegSin and DegCos snap results this close to 1, 0 and -1.
inline constexpr double kDegSnap = 1e-15;
// The weld functions refuse arrays longer than this: the old-to-new map is
// written into the x coordinates, which hold whole numbers exactly up to it.
inline constexpr std::int32_t kMaxWeldCount = 1 << 24;

// --- Record builders and conversions -----------------------------------------------
TVertex InitVertex(float x, float y, float z);
THVertex InitHVertex(float x, float y, float z, float w);
TLongVertex InitLongVertex(double x, double y, double z);
TCardVertex InitCardVertex(std::uint32_t a, std::uint32_t b, std::uint32_t c);
T4GLfloat Init4GLfloat(float a, float b, float c, float d);
// The ten indices to 0; the material is left as it is.
void InitTriangle(TTriangle* t);
TLongVertex VertexToLongVertex(TVertex v);
TVertex LongVertexToVertex(TLongVertex v);

// --- Scalars --------------------------------------------------------------------------
// low + r·(high − low) with r from rtbase::RandomReal.
float Random(float low, float high);
// x rounded to places decimals, halves away from zero, as a double; a value
// too large for the rounding (beyond 2^63 once scaled) is x unrounded.
double RoundedFloatToLongreal(float x, std::int32_t places);
float MinFloat(float a, float b);
float MaxFloat(float a, float b);
float Max(float a, float b);
float Abs(float x);
float Sgn(float x);       // -1 below 0, else +1 (zero gives +1)
double LongSgn(double x);
// target when abs(value − target) < tolerance (strictly), else value.
float ValueCorrect(float value, float target, float tolerance);
double LongValueCorrect(double value, double target, double tolerance);

// --- Trigonometry in degrees -------------------------------------------------------
float DegRSin(float deg);
float DegRCos(float deg);
float DegRTan(float deg);
double DegSin(double deg);  // snapped to exactly 1, 0, -1 within kDegSnap
double DegCos(double deg);
double DegTan(double deg);
// The arc functions give degrees.
float DegRASin(float x);
float DegRACos(float x);
float DegRATan(float x);
double DegASin(double x);
double DegACos(double x);
double DegATan(double x);

// --- Vertices -----------------------------------------------------------------------
// In place: each coordinate within tolerance (strictly) of target becomes target.
void VertexCorrect_v(TVertex* v, float target, float tolerance);
void VertexCorrect(TVertex* v, float target, float tolerance);
void LongVertexCorrect_v(TLongVertex* v, double target, double tolerance);
void LongVertexCorrect(TLongVertex* v, double target, double tolerance);
// The vector operations of the inner loops are inline.
inline float VertexLength_v(const TVertex* a) { return std::sqrt(a->x * a->x + a->y * a->y + a->z * a->z); }
float VertexLength(TVertex a);
inline float VertexDot_v(const TVertex* a, const TVertex* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
inline float VertexDot(TVertex a, TVertex b) { return VertexDot_v(&a, &b); }
// Distinct output.
inline void VertexCross_v(const TVertex* a, const TVertex* b, TVertex* out) {
  out->x = a->y * b->z - a->z * b->y;
  out->y = a->z * b->x - a->x * b->z;
  out->z = a->x * b->y - a->y * b->x;
}
inline void VertexCross(TVertex a, TVertex b, TVertex* out) { VertexCross_v(&a, &b, out); }
void LongVertexCross_v(const TLongVertex* a, const TLongVertex* b, TLongVertex* out);  // distinct output
void LongVertexCross(TLongVertex a, TLongVertex b, TLongVertex* out);
// In place; a vertex of length 0 is left as it is.
inline void VertexNormalize_v(TVertex* v) {
  const float l = VertexLength_v(v);
  if (!(l > 0)) return;
  const float k = 1.0f / l;
  v->x *= k;
  v->y *= k;
  v->z *= k;
}
void VertexNormalize(TVertex* v);
void LongVertexNormalize_v(TLongVertex* v);
void LongVertexNormalize(TLongVertex* v);
void VertexNormal_v(const TVertex* p1, const TVertex* p2, const TVertex* p3, TVertex* out);
void VertexNormal(TVertex p1, TVertex p2, TVertex p3, TVertex* out);
// Every coordinate difference below tolerance (strictly), tested x, y, z.
qk::BOOLEAN VertexEqual_v(const TVertex* a, const TVertex* b, float tolerance);
qk::BOOLEAN VertexEqual(TVertex a, TVertex b, float tolerance);
qk::BOOLEAN LongVertexEqual_v(const TLongVertex* a, const TLongVertex* b, double tolerance);
qk::BOOLEAN LongVertexEqual(TLongVertex a, TLongVertex b, double tolerance);
qk::BOOLEAN QuadFloatEqual_v(const T4GLfloat* a, const T4GLfloat* b, float tolerance);
qk::BOOLEAN QuadFloatEqual(T4GLfloat a, T4GLfloat b, float tolerance);
void VertexAdd_v(const TVertex* a, const TVertex* b, TVertex* out);
void VertexAdd(TVertex a, TVertex b, TVertex* out);
void VertexSub_v(const TVertex* a, const TVertex* b, TVertex* out);
void VertexSub(TVertex a, TVertex b, TVertex* out);
void VertexMul_v(const TVertex* a, const TVertex* b, TVertex* out);
void VertexMul(TVertex a, TVertex b, TVertex* out);
void VertexDiv_v(const TVertex* a, const TVertex* b, TVertex* out);
void VertexDiv(TVertex a, TVertex b, TVertex* out);
void VertexMulNumber_v(TVertex* v, float k);
void VertexMulNumber(TVertex* v, float k);
void VertexScale_v(TVertex* v, float k);
void VertexScale(TVertex* v, float k);
// Multiplies by 1 / k rounded to a float.
void VertexDivNumber_v(TVertex* v, float k);
void VertexDivNumber(TVertex* v, float k);
// Merges the vertices of array[0 .. *count) that are equal within the
// tolerance (VertexEqual_v), or exactly equal (WeldIdenticalVectors; -0 and
// 0 are equal). Gives a new array whose first n entries are the kept
// vertices in order of first occurrence (the rest keeps the copied input),
// sets *count to n and writes each old vertex's new index, as a float, into
// its x coordinate in array. A vertex with a non-finite coordinate matches
// nothing. Null for count 0, and for a count above kMaxWeldCount or below 0
// (then nothing is changed).
TVertex* WeldVectors(TVertex* array, std::int32_t* count, float tolerance);
TVertex* WeldIdenticalVectors(TVertex* array, std::int32_t* count);

// --- 4x4 matrices -------------------------------------------------------------------
void MatrixCopy_v(const TMatrix* source, TMatrix* destination);
void MatrixCopy(TMatrix source, TMatrix* destination);
void MatrixCorrect_v(TMatrix* m, float target, float tolerance);
void MatrixCorrect(TMatrix* m, float target, float tolerance);
// Every element difference at most tolerance (a difference equal to it counts).
qk::BOOLEAN MatrixEqual_v(const TMatrix* a, const TMatrix* b, float tolerance);
qk::BOOLEAN MatrixEqual(TMatrix a, TMatrix b, float tolerance);
qk::BOOLEAN LongMatrixEqual_v(const TLongMatrix* a, const TLongMatrix* b, double tolerance);
qk::BOOLEAN LongMatrixEqual(TLongMatrix a, TLongMatrix b, double tolerance);
// As MatrixEqual, comparing b[i] with −a[i] where their signs (Sgn) differ.
qk::BOOLEAN MatrixRotationEqual_v(const TMatrix* a, const TMatrix* b, float tolerance);
qk::BOOLEAN MatrixRotationEqual(TMatrix a, TMatrix b, float tolerance);
qk::BOOLEAN LongMatrixRotationEqual_v(const TLongMatrix* a, const TLongMatrix* b, double tolerance);
qk::BOOLEAN LongMatrixRotationEqual(TLongMatrix a, TLongMatrix b, double tolerance);
void MatrixIdentity_v(TMatrix* m);
void MatrixIdentity(TMatrix* m);
void LongMatrixIdentity_v(TLongMatrix* m);
void LongMatrixIdentity(TLongMatrix* m);
void MatrixTranspose_v(const TMatrix* source, TMatrix* destination);  // distinct output
void MatrixTranspose(TMatrix source, TMatrix* destination);
// Gauss–Jordan; false when a zero pivot remains (destination then partial).
qk::BOOLEAN MatrixInverse_v(const TMatrix* source, TMatrix* destination);
void MatrixInverse(TMatrix source, TMatrix* destination);
void MatrixAdd_v(const TMatrix* a, const TMatrix* b, TMatrix* out);
void MatrixAdd(TMatrix a, TMatrix b, TMatrix* out);
void MatrixSub_v(const TMatrix* a, const TMatrix* b, TMatrix* out);
void MatrixSub(TMatrix a, TMatrix b, TMatrix* out);
void MatrixMul_v(const TMatrix* a, const TMatrix* b, TMatrix* out);  // distinct output
void MatrixMul(TMatrix a, TMatrix b, TMatrix* out);
void LongMatrixMul_v(const TLongMatrix* a, const TLongMatrix* b, TLongMatrix* out);  // distinct output
void LongMatrixMul(TLongMatrix a, TLongMatrix b, TLongMatrix* out);
// In place, m ← m·S and m ← m·T.
void MatrixScale_v(const TVertex* s, TMatrix* m);
void MatrixScale(TVertex s, TMatrix* m);
void MatrixScaleXYZ_v(float x, float y, float z, TMatrix* m);
void MatrixScaleXYZ(float x, float y, float z, TMatrix* m);
void MatrixTranslate_v(const TVertex* t, TMatrix* m);
void MatrixTranslate(TVertex t, TMatrix* m);
void LongMatrixTranslate_v(const TLongVertex* t, TLongMatrix* m);
void LongMatrixTranslate(TLongVertex t, TLongMatrix* m);
void MatrixTranslateXYZ_v(float x, float y, float z, TMatrix* m);
void MatrixTranslateXYZ(float x, float y, float z, TMatrix* m);
void LongMatrixTranslateXYZ_v(double x, double y, double z, TLongMatrix* m);
void LongMatrixTranslateXYZ(double x, double y, double z, TLongMatrix* m);
// The rotation writers set only their elements (applied to an identity they
// build the rotation); the axis is used as given (a unit vector).
void MatrixRotate_v(float angle, const TVertex* axis, TMatrix* m);
void MatrixRotate(float angle, TVertex axis, TMatrix* m);
void LongMatrixRotate_v(double angle, const TLongVertex* axis, TLongMatrix* m);
void LongMatrixRotate(double angle, TLongVertex axis, TLongMatrix* m);
void MatrixRotateXYZ_v(float angle, float x, float y, float z, TMatrix* m);
void MatrixRotateXYZ(float angle, float x, float y, float z, TMatrix* m);
void MatrixRotateX_v(float angle, TMatrix* m);
void MatrixRotateX(float angle, TMatrix* m);
void LongMatrixRotateX_v(double angle, TLongMatrix* m);
void LongMatrixRotateX(double angle, TLongMatrix* m);
void MatrixRotateY_v(float angle, TMatrix* m);
void MatrixRotateY(float angle, TMatrix* m);
void LongMatrixRotateY_v(double angle, TLongMatrix* m);
void LongMatrixRotateY(double angle, TLongMatrix* m);
void MatrixRotateZ_v(float angle, TMatrix* m);
void MatrixRotateZ(float angle, TMatrix* m);
void LongMatrixRotateZ_v(double angle, TLongMatrix* m);
void LongMatrixRotateZ(double angle, TLongMatrix* m);
// out = M·(v, 1), no division by w. Defined here, so that the per-vertex
// loops of the callers inline it (the library exports it as well).
inline void VertexTransform_v(const TMatrix* m, const TVertex* v, TVertex* out) {  // distinct output
  const float x = v->x, y = v->y, z = v->z;
  const float* e = m->e;
  *out = {e[0] * x + e[4] * y + e[8] * z + e[12], e[1] * x + e[5] * y + e[9] * z + e[13],
          e[2] * x + e[6] * y + e[10] * z + e[14]};
}
inline void VertexTransform(TMatrix m, TVertex v, TVertex* out) { VertexTransform_v(&m, &v, out); }
void LongVertexTransform_v(const TLongMatrix* m, const TLongVertex* v, TLongVertex* out);  // distinct output
void LongVertexTransform(TLongMatrix m, TLongVertex v, TLongVertex* out);

// --- 3x3 matrices -------------------------------------------------------------------
void Matrix3x3Clear(TMatrix3x3* m);
void LongMatrix3x3Clear(TLongMatrix3x3* m);
void Matrix3x3Identity(TMatrix3x3* m);
float Matrix3x3Determinant(const TMatrix3x3* m);
double LongMatrix3x3Determinant(const TLongMatrix3x3* m);
qk::BOOLEAN Matrix3x3Inverse(const TMatrix3x3* source, TMatrix3x3* destination);
void VertexTransform3x3(const TMatrix3x3* m, const TVertex* v, TVertex* out);  // distinct output

}  // namespace glview
