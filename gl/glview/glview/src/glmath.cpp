// The geometry toolkit: scalar and degree functions, vertex and matrix
// algebra, and the welding of vertex arrays through a spatial hash.
#include "glview/glmath.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "rtbase/math.h"
#include "rtbase/random.h"
#include "rtbase/storage.h"

namespace glview {
namespace {

// Computes with small vertex and matrix records, in float and in double. Matrices of 16 elements
// are stored by columns, element 4 * column + row, as OpenGL expects, and vertices are multiplied
// from the right. The templates below hold the algebra once for both precisions, and the public
// functions pick the type. Many come in pairs: the _v form takes pointers, the other takes copies,
// which matters when the output is also an input. Translation and scaling multiply onto the given
// matrix, while the rotations overwrite elements of it.
constexpr qk::BOOLEAN kTrue = 1;
constexpr qk::BOOLEAN kFalse = 0;
// A scaled value the rounding through a signed 64-bit integer holds.
constexpr double kRoundLimit = 9.223372036854775807e18;

// Removes rounding residue around the exact values -1, 0 and 1, so that a rotation by a right
// angle yields exact matrix elements. Other values, NaN included, pass unchanged.
double Snap(double v) {
  if (std::fabs(v - 1.0) < kDegSnap) return 1.0;
  if (std::fabs(v) < kDegSnap) return 0.0;
  if (std::fabs(v + 1.0) < kDegSnap) return -1.0;
  return v;
}

float DegToRad(float deg) { return deg / 180.0f * kPiF; }

// Gauss–Jordan on n rows of n consecutive elements (either element order).
template <class T, int N>
bool GaussJordan(const T* source, T* d) {
  // Reduces a working copy to the identity while applying the same row steps to d, which starts as
  // the identity and ends as the inverse. Each source element is read before the d element at its
  // index is written, so both may be the same array.
  T w[N * N];
  for (int i = 0; i < N * N; ++i) {
    w[i] = source[i];
    d[i] = (i / N == i % N) ? T(1) : T(0);
  }
  for (int q = 0; q < N; ++q) {
    int p = q;
    for (int r = q + 1; r < N; ++r)
      if (std::fabs(w[r * N + q]) > std::fabs(w[q * N + q])) p = r;  // the last such row wins
    // The swap must be made in both arrays, or d would no longer match the steps done on w.
    if (p != q)
      for (int c = 0; c < N; ++c) {
        std::swap(w[p * N + c], w[q * N + c]);
        std::swap(d[p * N + c], d[q * N + c]);
      }
    const T pivot = w[q * N + q];
    // No usable pivot means the matrix is singular. d is then left half reduced and must not be
    // used. The test is for exact zero, so a nearly singular matrix still goes through.
    if (pivot == T(0)) return false;
    for (int c = 0; c < N; ++c) {
      // The pivot was copied beforehand, because this loop overwrites the element it came from.
      w[q * N + c] /= pivot;
      d[q * N + c] /= pivot;
    }
    for (int r = 0; r < N; ++r) {
      if (r == q) continue;
      // Copied for the same reason: the loop below turns this element into zero while the factor
      // is still needed.
      const T f = w[r * N + q];
      for (int c = 0; c < N; ++c) {
        w[r * N + c] -= f * w[q * N + c];
        d[r * N + c] -= f * d[q * N + c];
      }
    }
  }
  return true;
}

template <class M>
void Identity(M* m) {
  // Elements 0, 5, 10 and 15 are the diagonal.
  for (int i = 0; i < 16; ++i) m->e[i] = (i % 5 == 0) ? 1 : 0;
}

template <class M, class T>
qk::BOOLEAN Equal(const M* a, const M* b, T tolerance) {
  // Written as a negated comparison so that a NaN makes the matrices unequal. A difference of
  // exactly the tolerance still counts as equal, unlike in the vertex comparisons.
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(b->e[i] - a->e[i]) <= tolerance)) return kFalse;
  return kTrue;
}

template <class M, class T, class S>
qk::BOOLEAN RotationEqual(const M* a, const M* b, T tolerance, S sgn) {
  for (int i = 0; i < 16; ++i) {
    // With different signs the sum replaces the difference, so just magnitudes are compared: 0.5
    // and -0.5 match, 0.5 and 0.3 differ by 0.2. A matrix and its negative are thus equal.
    const T d = sgn(a->e[i]) == sgn(b->e[i]) ? std::fabs(b->e[i] - a->e[i]) : std::fabs(b->e[i] + a->e[i]);
    if (!(d <= tolerance)) return kFalse;
  }
  return kTrue;
}

template <class M>
void Mul(const M* a, const M* b, M* out) {
  // Forms a * b, so a vertex transformed by out goes through b first and then a. Elements of out
  // are written while a and b are still being read, so out must be neither of them.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      auto sum = a->e[r] * b->e[4 * c];
      for (int k = 1; k < 4; ++k) sum += a->e[4 * k + r] * b->e[4 * c + k];
      out->e[4 * c + r] = sum;
    }
}

template <class M, class T>
void Translate(T x, T y, T z, M* m) {
  // Multiplies the translation from the right, so the offset is taken along the matrix's own axes.
  // In a matrix that scales by 2, moving by x = 3 adds 6 to element 12. Row 3 is included, which
  // keeps projective matrices correct.
  for (int i = 0; i < 4; ++i) m->e[12 + i] += m->e[i] * x + m->e[4 + i] * y + m->e[8 + i] * z;
}

template <class M, class T>
void Rotate(T c, T s, T x, T y, T z, M* m) {
  // Overwrites the upper left 3x3 part and leaves the remaining elements alone, so an earlier
  // rotation or scale is lost and a translation stays. The axis must have length 1, since it is
  // not normalized here.
  const T t = 1 - c;
  m->e[0] = c + x * x * t;
  m->e[1] = t * y * x + s * z;
  m->e[2] = t * x * z - s * y;
  m->e[4] = t * x * y - s * z;
  m->e[5] = c + t * y * y;
  m->e[6] = t * y * z + s * x;
  m->e[8] = t * x * z + s * y;
  m->e[9] = t * y * z - s * x;
  m->e[10] = c + t * z * z;
}

template <class M, class T>
void RotateX(T c, T s, M* m) {
  // Sets four elements and expects the others to hold what the caller wants, normally the
  // identity. At 90 degrees c is 0 and s is 1, and the y axis turns to z.
  m->e[5] = c;
  m->e[6] = s;
  m->e[9] = -s;
  m->e[10] = c;
}
template <class M, class T>
void RotateY(T c, T s, M* m) {
  // The sign of s sits the other way round than for x and z, so that 90 degrees turn the z axis to
  // x.
  m->e[0] = c;
  m->e[2] = -s;
  m->e[8] = s;
  m->e[10] = c;
}
template <class M, class T>
void RotateZ(T c, T s, M* m) {
  // At 90 degrees the x axis turns to y.
  m->e[0] = c;
  m->e[1] = s;
  m->e[4] = -s;
  m->e[5] = c;
}

template <class M, class V>
void Transform(const M* m, const V* v, V* out) {
  // Takes w as 1 and ignores row 3, so there is no perspective division. out->x is written before
  // v->x is read for the next row; out must therefore not be v.
  out->x = m->e[0] * v->x + m->e[4] * v->y + m->e[8] * v->z + m->e[12];
  out->y = m->e[1] * v->x + m->e[5] * v->y + m->e[9] * v->z + m->e[13];
  out->z = m->e[2] * v->x + m->e[6] * v->y + m->e[10] * v->z + m->e[14];
}

// Keeps NaN and infinite vertices out of the weld tables, where they could be neither placed in a
// cell nor compared.
bool Finite(const TVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct CellKey {
  std::int64_t x, y, z;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  // Spreads neighbouring cells over the table. Unsigned arithmetic is used because it wraps on
  // overflow. Keys that collide are still told apart by the comparison in CellKey, so a collision
  // costs just time.
  std::size_t operator()(const CellKey& k) const {
    std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

// The common frame of both welds: checks the count, allocates the result
// and runs find(i, kept) -> index of the first kept vertex equal to
// input[i], or -1 (then the vertex is kept and keep(i, n) is told).
template <class Find, class Keep>
TVertex* Weld(TVertex* array, std::int32_t* count, Find find, Keep keep) {
  // A rejected call returns null and changes neither the array nor the count.
  if (count == nullptr || *count <= 0 || *count > kMaxWeldCount || array == nullptr) return nullptr;
  const std::int32_t total = *count;
  void* block = nullptr;
  // Sized for the case that nothing matches. The caller owns the block; after a weld just the
  // first *count vertices count, and the slots behind them still hold copied input.
  rtbase::StorageAllocate(block, static_cast<std::size_t>(total) * sizeof(TVertex));
  rtbase::MoveBytes(array, block, static_cast<qk::DWORD>(static_cast<std::size_t>(total) * sizeof(TVertex)));
  auto* result = static_cast<TVertex*>(block);
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < total; ++i) {
    // A vertex that is not finite is kept on its own, even if the same one came before.
    std::int32_t j = Finite(array[i]) ? find(array[i], result) : -1;
    if (j < 0) {
      result[n] = array[i];
      // The vertex is already in result when its index is announced, so later searches can compare
      // against it.
      if (Finite(array[i])) keep(array[i], n);
      j = n++;
    }
    // Replaces x by the index of the kept vertex, which lets the caller renumber its faces; y and
    // z stay. Input A, B, A gives result A, B, x values 0, 1, 0 and count 2. It has to come last,
    // because the search and keep read the original x.
    array[i].x = static_cast<float>(j);
  }
  *count = n;
  return result;
}

}  // namespace

// --- Record builders ------------------------------------------------------------------
TVertex InitVertex(float x, float y, float z) { return {x, y, z}; }
THVertex InitHVertex(float x, float y, float z, float w) { return {x, y, z, w}; }
TLongVertex InitLongVertex(double x, double y, double z) { return {x, y, z}; }
TCardVertex InitCardVertex(std::uint32_t a, std::uint32_t b, std::uint32_t c) { return {a, b, c}; }
T4GLfloat Init4GLfloat(float a, float b, float c, float d) { return {{a, b, c, d}}; }
void InitTriangle(TTriangle* t) { std::memset(t->w, 0, sizeof t->w); }
TLongVertex VertexToLongVertex(TVertex v) { return {v.x, v.y, v.z}; }
TVertex LongVertexToVertex(TLongVertex v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// --- Scalars --------------------------------------------------------------------------
float Random(float low, float high) { return low + static_cast<float>(rtbase::RandomReal()) * (high - low); }

double RoundedFloatToLongreal(float x, std::int32_t places) {
  const double scale = std::pow(10.0, places);
  // Adds half a unit away from zero, and the cast below drops the fraction: 1.26 to one place is
  // 12.6 + 0.5 = 13.1, then 13, then 1.3. Negative values mirror this.
  const double v = static_cast<double>(x) * scale + (x >= 0 ? 0.5 : -0.5);
  // A NaN or a value too large for the integer cast is returned unrounded.
  if (!(std::fabs(v) < kRoundLimit)) return x;
  return static_cast<double>(static_cast<std::int64_t>(v)) / scale;
}

float MinFloat(float a, float b) { return a < b ? a : b; }
float MaxFloat(float a, float b) { return a > b ? a : b; }
// Differs from MaxFloat when the values do not compare: with a NaN on either side this gives a,
// MaxFloat gives b.
float Max(float a, float b) { return b > a ? b : a; }
float Abs(float x) { return x < 0 ? -x : x; }
// Zero counts as positive, so the result is never 0.
float Sgn(float x) { return x < 0 ? -1.0f : 1.0f; }
double LongSgn(double x) { return x < 0 ? -1.0 : 1.0; }
// Returns target for a value strictly closer than tolerance; a tolerance of 0 changes nothing.
float ValueCorrect(float value, float target, float tolerance) {
  return std::fabs(value - target) < tolerance ? target : value;
}
double LongValueCorrect(double value, double target, double tolerance) {
  return std::fabs(value - target) < tolerance ? target : value;
}

// --- Trigonometry -----------------------------------------------------------------
float DegRSin(float deg) { return static_cast<float>(rtbase::Sin(DegToRad(deg))); }
float DegRCos(float deg) { return static_cast<float>(rtbase::Cos(DegToRad(deg))); }
float DegRTan(float deg) { return static_cast<float>(rtbase::Tan(DegToRad(deg))); }
// Unlike the float versions, the double sine and cosine are snapped: the sine of 180 degrees comes
// out near 1.2e-16, which is below any sensible threshold, and becomes 0.
double DegSin(double deg) { return Snap(rtbase::Sin(kPi * deg / 180.0)); }
double DegCos(double deg) { return Snap(rtbase::Cos(kPi * deg / 180.0)); }
double DegTan(double deg) { return rtbase::Tan(deg / 180.0 * kPi); }
float DegRASin(float x) { return static_cast<float>(rtbase::ArcSin(x)) * 180.0f / kPiF; }
float DegRACos(float x) { return static_cast<float>(rtbase::ArcCos(x)) * 180.0f / kPiF; }
float DegRATan(float x) { return static_cast<float>(rtbase::ArcTan(x)) * 180.0f / kPiF; }
double DegASin(double x) { return rtbase::ArcSin(x) * 180.0 / kPi; }
double DegACos(double x) { return rtbase::ArcCos(x) * 180.0 / kPi; }
double DegATan(double x) { return rtbase::ArcTan(x) * 180.0 / kPi; }

// --- Vertices -----------------------------------------------------------------------
void VertexCorrect_v(TVertex* v, float target, float tolerance) {
  v->x = ValueCorrect(v->x, target, tolerance);
  v->y = ValueCorrect(v->y, target, tolerance);
  v->z = ValueCorrect(v->z, target, tolerance);
}
void VertexCorrect(TVertex* v, float target, float tolerance) { VertexCorrect_v(v, target, tolerance); }
void LongVertexCorrect_v(TLongVertex* v, double target, double tolerance) {
  v->x = LongValueCorrect(v->x, target, tolerance);
  v->y = LongValueCorrect(v->y, target, tolerance);
  v->z = LongValueCorrect(v->z, target, tolerance);
}
void LongVertexCorrect(TLongVertex* v, double target, double tolerance) { LongVertexCorrect_v(v, target, tolerance); }

float VertexLength(TVertex a) { return VertexLength_v(&a); }

void LongVertexCross_v(const TLongVertex* a, const TLongVertex* b, TLongVertex* out) {
  // Each component needs two components of both inputs, so out must be neither a nor b. The
  // by-value version below works on copies and allows it.
  out->x = a->y * b->z - a->z * b->y;
  out->y = a->z * b->x - a->x * b->z;
  out->z = a->x * b->y - a->y * b->x;
}
void LongVertexCross(TLongVertex a, TLongVertex b, TLongVertex* out) { LongVertexCross_v(&a, &b, out); }

void VertexNormalize(TVertex* v) { VertexNormalize_v(v); }
void LongVertexNormalize_v(TLongVertex* v) {
  const double l = rtbase::Sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
  // A zero vector has no direction and stays as it is; the negated test catches a NaN length too.
  if (!(l > 0)) return;
  const double k = 1.0 / l;
  v->x *= k;
  v->y *= k;
  v->z *= k;
}
void LongVertexNormalize(TLongVertex* v) { LongVertexNormalize_v(v); }

void VertexNormal_v(const TVertex* p1, const TVertex* p2, const TVertex* p3, TVertex* out) {
  // The edges are computed into locals before out is written, so out may be one of the corners.
  // Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1): the normal points to the side from
  // which they run counter-clockwise.
  TVertex u, w;
  VertexSub_v(p2, p1, &u);
  VertexSub_v(p3, p1, &w);
  VertexCross_v(&u, &w, out);
  VertexNormalize_v(out);
}
void VertexNormal(TVertex p1, TVertex p2, TVertex p3, TVertex* out) { VertexNormal_v(&p1, &p2, &p3, out); }

qk::BOOLEAN VertexEqual_v(const TVertex* a, const TVertex* b, float tolerance) {
  // Compares each axis separately, so the region of equality is a cube and not a sphere. The
  // comparison is strict: with tolerance 0 even identical vertices are unequal.
  return std::fabs(a->x - b->x) < tolerance && std::fabs(a->y - b->y) < tolerance &&
                 std::fabs(a->z - b->z) < tolerance
             ? kTrue
             : kFalse;
}
qk::BOOLEAN VertexEqual(TVertex a, TVertex b, float tolerance) { return VertexEqual_v(&a, &b, tolerance); }
qk::BOOLEAN LongVertexEqual_v(const TLongVertex* a, const TLongVertex* b, double tolerance) {
  return std::fabs(a->x - b->x) < tolerance && std::fabs(a->y - b->y) < tolerance &&
                 std::fabs(a->z - b->z) < tolerance
             ? kTrue
             : kFalse;
}
qk::BOOLEAN LongVertexEqual(TLongVertex a, TLongVertex b, double tolerance) {
  return LongVertexEqual_v(&a, &b, tolerance);
}
qk::BOOLEAN QuadFloatEqual_v(const T4GLfloat* a, const T4GLfloat* b, float tolerance) {
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(a->v[i] - b->v[i]) < tolerance)) return kFalse;
  return kTrue;
}
qk::BOOLEAN QuadFloatEqual(T4GLfloat a, T4GLfloat b, float tolerance) { return QuadFloatEqual_v(&a, &b, tolerance); }

void VertexAdd_v(const TVertex* a, const TVertex* b, TVertex* out) {
  *out = {a->x + b->x, a->y + b->y, a->z + b->z};
}
void VertexAdd(TVertex a, TVertex b, TVertex* out) { VertexAdd_v(&a, &b, out); }
void VertexSub_v(const TVertex* a, const TVertex* b, TVertex* out) {
  *out = {a->x - b->x, a->y - b->y, a->z - b->z};
}
void VertexSub(TVertex a, TVertex b, TVertex* out) { VertexSub_v(&a, &b, out); }
void VertexMul_v(const TVertex* a, const TVertex* b, TVertex* out) {
  *out = {a->x * b->x, a->y * b->y, a->z * b->z};
}
void VertexMul(TVertex a, TVertex b, TVertex* out) { VertexMul_v(&a, &b, out); }
void VertexDiv_v(const TVertex* a, const TVertex* b, TVertex* out) {
  *out = {a->x / b->x, a->y / b->y, a->z / b->z};
}
void VertexDiv(TVertex a, TVertex b, TVertex* out) { VertexDiv_v(&a, &b, out); }
void VertexMulNumber_v(TVertex* v, float k) {
  v->x *= k;
  v->y *= k;
  v->z *= k;
}
void VertexMulNumber(TVertex* v, float k) { VertexMulNumber_v(v, k); }
void VertexScale_v(TVertex* v, float k) { VertexMulNumber_v(v, k); }
void VertexScale(TVertex* v, float k) { VertexMulNumber_v(v, k); }
// Multiplies by the reciprocal, so the last digit can differ from a true division; k must not be
// 0.
void VertexDivNumber_v(TVertex* v, float k) { VertexMulNumber_v(v, 1.0f / k); }
void VertexDivNumber(TVertex* v, float k) { VertexDivNumber_v(v, k); }

// Merges each vertex into the kept vertex of lowest index that lies within the tolerance on all
// axes. Merged vertices are not compared against, so matches do not chain: with tolerance 0.1 the
// x values 0, 0.08 and 0.16 leave 0 and 0.16.
TVertex* WeldVectors(TVertex* array, std::int32_t* count, float tolerance) {
  // Cells a little larger than the tolerance, so that rounding in the
  // division never puts two matching vertices more than one cell apart.
  const double cell = static_cast<double>(tolerance) * (1.0 + 1.0 / (1 << 20));
  // A tolerance of 0 or less matches nothing under the strict comparison, so no table is built and
  // each vertex is kept.
  const bool hashed = tolerance > 0 && std::isfinite(cell) && cell > 0;
  auto cellOf = [cell](float c) {
    // Rounds down rather than towards zero, so the cells on both sides of zero have the same
    // width: with cells of 0.1 the value 0.25 falls into cell 2 and -0.05 into cell -1.
    const double q = std::floor(static_cast<double>(c) / cell);
    constexpr double kLimit = 4.0e18;  // clamped, which keeps neighbours neighbours
    // The cast of a value outside the integer's range would be undefined. The limit also leaves
    // room for the steps of one cell made in the search.
    return static_cast<std::int64_t>(q < -kLimit ? -kLimit : q > kLimit ? kLimit : q);
  };
  // Maps a cell to the indices of the kept vertices in it. Indices are handed out in rising order,
  // so each list is sorted without further work.
  std::unordered_map<CellKey, std::vector<std::int32_t>, CellHash> cells;
  return Weld(
      array, count,
      [&](const TVertex& v, const TVertex* kept) -> std::int32_t {
        if (!hashed) return -1;
        const CellKey k{cellOf(v.x), cellOf(v.y), cellOf(v.z)};
        std::int32_t best = -1;
        // Two vertices within the tolerance can lie on either side of a cell border, so the 27
        // cells around the vertex are searched. They come in spatial order, not by index; the
        // search therefore goes on after a match, looking for a lower one.
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
              auto it = cells.find({k.x + dx, k.y + dy, k.z + dz});
              if (it == cells.end()) continue;
              for (std::int32_t j : it->second) {
                if (best >= 0 && j >= best) break;  // each list ascends
                if (VertexEqual_v(&v, &kept[j], tolerance)) {
                  best = j;
                  break;
                }
              }
            }
        return best;
      },
      [&](const TVertex& v, std::int32_t n) {
        if (hashed) cells[{cellOf(v.x), cellOf(v.y), cellOf(v.z)}].push_back(n);
      });
}

// Merges vertices whose coordinates are exactly equal, using their bits as key. One table lookup
// per vertex replaces the search through neighbouring cells.
TVertex* WeldIdenticalVectors(TVertex* array, std::int32_t* count) {
  // -0 and 0 are equal: both key as 0.
  auto key = [](const TVertex& v) {
    auto bits = [](float f) {
      std::uint32_t u;
      f = f == 0 ? 0.0f : f;
      std::memcpy(&u, &f, sizeof u);
      return static_cast<std::int64_t>(u);
    };
    return CellKey{bits(v.x), bits(v.y), bits(v.z)};
  };
  std::unordered_map<CellKey, std::int32_t, CellHash> seen;
  // Runs before Weld checks its arguments, so the count is tested here as well.
  if (count != nullptr && *count > 0 && *count <= kMaxWeldCount) seen.reserve(static_cast<std::size_t>(*count));
  return Weld(
      array, count,
      [&](const TVertex& v, const TVertex*) -> std::int32_t {
        auto it = seen.find(key(v));
        return it == seen.end() ? -1 : it->second;
      },
      [&](const TVertex& v, std::int32_t n) { seen.emplace(key(v), n); });
}

// --- 4x4 matrices -------------------------------------------------------------------
void MatrixCopy_v(const TMatrix* source, TMatrix* destination) { *destination = *source; }
void MatrixCopy(TMatrix source, TMatrix* destination) { *destination = source; }
void MatrixCorrect_v(TMatrix* m, float target, float tolerance) {
  for (float& e : m->e) e = ValueCorrect(e, target, tolerance);
}
void MatrixCorrect(TMatrix* m, float target, float tolerance) { MatrixCorrect_v(m, target, tolerance); }
qk::BOOLEAN MatrixEqual_v(const TMatrix* a, const TMatrix* b, float tolerance) { return Equal(a, b, tolerance); }
qk::BOOLEAN MatrixEqual(TMatrix a, TMatrix b, float tolerance) { return Equal(&a, &b, tolerance); }
qk::BOOLEAN LongMatrixEqual_v(const TLongMatrix* a, const TLongMatrix* b, double tolerance) {
  return Equal(a, b, tolerance);
}
qk::BOOLEAN LongMatrixEqual(TLongMatrix a, TLongMatrix b, double tolerance) { return Equal(&a, &b, tolerance); }
qk::BOOLEAN MatrixRotationEqual_v(const TMatrix* a, const TMatrix* b, float tolerance) {
  return RotationEqual(a, b, tolerance, Sgn);
}
qk::BOOLEAN MatrixRotationEqual(TMatrix a, TMatrix b, float tolerance) { return MatrixRotationEqual_v(&a, &b, tolerance); }
qk::BOOLEAN LongMatrixRotationEqual_v(const TLongMatrix* a, const TLongMatrix* b, double tolerance) {
  return RotationEqual(a, b, tolerance, LongSgn);
}
qk::BOOLEAN LongMatrixRotationEqual(TLongMatrix a, TLongMatrix b, double tolerance) {
  return LongMatrixRotationEqual_v(&a, &b, tolerance);
}
void MatrixIdentity_v(TMatrix* m) { Identity(m); }
void MatrixIdentity(TMatrix* m) { Identity(m); }
void LongMatrixIdentity_v(TLongMatrix* m) { Identity(m); }
void LongMatrixIdentity(TLongMatrix* m) { Identity(m); }
void MatrixTranspose_v(const TMatrix* source, TMatrix* destination) {
  // source is read while destination is written, so the two must differ; the by-value version
  // below can transpose in place.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) destination->e[4 * c + r] = source->e[4 * r + c];
}
void MatrixTranspose(TMatrix source, TMatrix* destination) { MatrixTranspose_v(&source, destination); }
qk::BOOLEAN MatrixInverse_v(const TMatrix* source, TMatrix* destination) {
  // Returns 0 for a singular matrix and leaves destination unusable. Source and destination may be
  // the same matrix.
  return GaussJordan<float, 4>(source->e, destination->e) ? kTrue : kFalse;
}
// Drops the result, so a caller that may meet a singular matrix should use the _v form.
void MatrixInverse(TMatrix source, TMatrix* destination) { MatrixInverse_v(&source, destination); }
void MatrixAdd_v(const TMatrix* a, const TMatrix* b, TMatrix* out) {
  for (int i = 0; i < 16; ++i) out->e[i] = a->e[i] + b->e[i];
}
void MatrixAdd(TMatrix a, TMatrix b, TMatrix* out) { MatrixAdd_v(&a, &b, out); }
void MatrixSub_v(const TMatrix* a, const TMatrix* b, TMatrix* out) {
  for (int i = 0; i < 16; ++i) out->e[i] = a->e[i] - b->e[i];
}
void MatrixSub(TMatrix a, TMatrix b, TMatrix* out) { MatrixSub_v(&a, &b, out); }
void MatrixMul_v(const TMatrix* a, const TMatrix* b, TMatrix* out) { Mul(a, b, out); }
// a and b are copies here, so out may point to either of the caller's matrices.
void MatrixMul(TMatrix a, TMatrix b, TMatrix* out) { Mul(&a, &b, out); }
void LongMatrixMul_v(const TLongMatrix* a, const TLongMatrix* b, TLongMatrix* out) { Mul(a, b, out); }
void LongMatrixMul(TLongMatrix a, TLongMatrix b, TLongMatrix* out) { Mul(&a, &b, out); }

void MatrixScaleXYZ_v(float x, float y, float z, TMatrix* m) {
  // Scales the first three columns, which applies the scale before the existing transform; the
  // translation in elements 12 to 14 stays unchanged.
  for (int i = 0; i < 4; ++i) {
    m->e[i] *= x;
    m->e[4 + i] *= y;
    m->e[8 + i] *= z;
  }
}
void MatrixScaleXYZ(float x, float y, float z, TMatrix* m) { MatrixScaleXYZ_v(x, y, z, m); }
void MatrixScale_v(const TVertex* s, TMatrix* m) { MatrixScaleXYZ_v(s->x, s->y, s->z, m); }
void MatrixScale(TVertex s, TMatrix* m) { MatrixScaleXYZ_v(s.x, s.y, s.z, m); }
void MatrixTranslate_v(const TVertex* t, TMatrix* m) { Translate(t->x, t->y, t->z, m); }
void MatrixTranslate(TVertex t, TMatrix* m) { Translate(t.x, t.y, t.z, m); }
void LongMatrixTranslate_v(const TLongVertex* t, TLongMatrix* m) { Translate(t->x, t->y, t->z, m); }
void LongMatrixTranslate(TLongVertex t, TLongMatrix* m) { Translate(t.x, t.y, t.z, m); }
void MatrixTranslateXYZ_v(float x, float y, float z, TMatrix* m) { Translate(x, y, z, m); }
void MatrixTranslateXYZ(float x, float y, float z, TMatrix* m) { Translate(x, y, z, m); }
void LongMatrixTranslateXYZ_v(double x, double y, double z, TLongMatrix* m) { Translate(x, y, z, m); }
void LongMatrixTranslateXYZ(double x, double y, double z, TLongMatrix* m) { Translate(x, y, z, m); }

void MatrixRotate_v(float angle, const TVertex* axis, TMatrix* m) {
  // The angle is in degrees. The matrix is not multiplied: its 3x3 part is replaced, so start from
  // the identity or multiply the result on separately.
  Rotate(DegRCos(angle), DegRSin(angle), axis->x, axis->y, axis->z, m);
}
void MatrixRotate(float angle, TVertex axis, TMatrix* m) { MatrixRotate_v(angle, &axis, m); }
void LongMatrixRotate_v(double angle, const TLongVertex* axis, TLongMatrix* m) {
  // Uses the snapped sine and cosine, so right angles give exact elements.
  Rotate(DegCos(angle), DegSin(angle), axis->x, axis->y, axis->z, m);
}
void LongMatrixRotate(double angle, TLongVertex axis, TLongMatrix* m) { LongMatrixRotate_v(angle, &axis, m); }
void MatrixRotateXYZ_v(float angle, float x, float y, float z, TMatrix* m) {
  const TVertex axis{x, y, z};
  MatrixRotate_v(angle, &axis, m);
}
void MatrixRotateXYZ(float angle, float x, float y, float z, TMatrix* m) { MatrixRotateXYZ_v(angle, x, y, z, m); }
void MatrixRotateX_v(float angle, TMatrix* m) { RotateX(DegRCos(angle), DegRSin(angle), m); }
void MatrixRotateX(float angle, TMatrix* m) { MatrixRotateX_v(angle, m); }
void LongMatrixRotateX_v(double angle, TLongMatrix* m) { RotateX(DegCos(angle), DegSin(angle), m); }
void LongMatrixRotateX(double angle, TLongMatrix* m) { LongMatrixRotateX_v(angle, m); }
void MatrixRotateY_v(float angle, TMatrix* m) { RotateY(DegRCos(angle), DegRSin(angle), m); }
void MatrixRotateY(float angle, TMatrix* m) { MatrixRotateY_v(angle, m); }
void LongMatrixRotateY_v(double angle, TLongMatrix* m) { RotateY(DegCos(angle), DegSin(angle), m); }
void LongMatrixRotateY(double angle, TLongMatrix* m) { LongMatrixRotateY_v(angle, m); }
void MatrixRotateZ_v(float angle, TMatrix* m) { RotateZ(DegRCos(angle), DegRSin(angle), m); }
void MatrixRotateZ(float angle, TMatrix* m) { MatrixRotateZ_v(angle, m); }
void LongMatrixRotateZ_v(double angle, TLongMatrix* m) { RotateZ(DegCos(angle), DegSin(angle), m); }
void LongMatrixRotateZ(double angle, TLongMatrix* m) { LongMatrixRotateZ_v(angle, m); }

// The inline transforms of the header, emitted and exported here too.
extern void (*const kExportedTransforms[])(TMatrix, TVertex, TVertex*);
// Taking the address of an inline function makes the compiler emit a body for it. The extern
// declaration before it gives the const array external linkage, which it would not have by
// default.
void (*const kExportedTransforms[])(TMatrix, TVertex, TVertex*) = {VertexTransform};
extern void (*const kExportedTransformsV[])(const TMatrix*, const TVertex*, TVertex*);
void (*const kExportedTransformsV[])(const TMatrix*, const TVertex*, TVertex*) = {VertexTransform_v};
void LongVertexTransform_v(const TLongMatrix* m, const TLongVertex* v, TLongVertex* out) { Transform(m, v, out); }
void LongVertexTransform(TLongMatrix m, TLongVertex v, TLongVertex* out) { Transform(&m, &v, out); }

// --- 3x3 matrices -------------------------------------------------------------------
void Matrix3x3Clear(TMatrix3x3* m) {
  for (float& e : m->e) e = 0;
}
void LongMatrix3x3Clear(TLongMatrix3x3* m) {
  for (double& e : m->e) e = 0;
}
void Matrix3x3Identity(TMatrix3x3* m) {
  // Elements 0, 4 and 8 are the diagonal.
  for (int i = 0; i < 9; ++i) m->e[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}
float Matrix3x3Determinant(const TMatrix3x3* p) {
  const float* m = p->e;
  // Sum of the six signed products, the same for row and column order; a diagonal of 2, 3, 4 gives
  // 24.
  return m[0] * m[4] * m[8] - m[0] * m[7] * m[5] + m[7] * m[3] * m[2] - m[8] * m[3] * m[1] + m[5] * m[1] * m[6] -
         m[2] * m[4] * m[6];
}
double LongMatrix3x3Determinant(const TLongMatrix3x3* p) {
  const double* m = p->e;
  return m[0] * m[4] * m[8] - m[0] * m[7] * m[5] + m[7] * m[3] * m[2] - m[8] * m[3] * m[1] + m[5] * m[1] * m[6] -
         m[2] * m[4] * m[6];
}
qk::BOOLEAN Matrix3x3Inverse(const TMatrix3x3* source, TMatrix3x3* destination) {
  // Returns 0 for a singular matrix, with destination left half reduced.
  return GaussJordan<float, 3>(source->e, destination->e) ? kTrue : kFalse;
}
void VertexTransform3x3(const TMatrix3x3* m, const TVertex* v, TVertex* out) {
  // Columns are three elements apart here. out must not be v, because v->x is still needed after
  // out->x is written.
  out->x = v->x * m->e[0] + v->y * m->e[3] + v->z * m->e[6];
  out->y = v->x * m->e[1] + v->y * m->e[4] + v->z * m->e[7];
  out->z = v->x * m->e[2] + v->y * m->e[5] + v->z * m->e[8];
}

}  // namespace glview
