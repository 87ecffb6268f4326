// The mouse-shape table, the affine matrix and the base row sink.
#include "vi_cnvso/statement_parts.h"

#include <cstring>

#include "vi_cnvse/expressions.h"

namespace vi_cnvso {

bool FindMouseShapeName(const char* name, DWORD& code) {
  for (const TMouseShape& s : kMouseShapes) {
    if (std::strcmp(s.Name, name) == 0) {
      code = s.Code;
      return true;
    }
  }
  return false;
}

bool MouseShapeIndex(DWORD code, DWORD& index) {
  for (DWORD i = 0; i < kMouseShapeCount; ++i) {
    if (kMouseShapes[i].Code == code) {
      index = i;
      return true;
    }
  }
  return false;
}

const char* MouseShapeName(DWORD code) {
  DWORD i = 0;
  return MouseShapeIndex(code, i) ? kMouseShapes[i].Name : nullptr;
}

namespace {

// Applies (u, v) -> f(u, v) to the three column pairs of the matrix.
template <typename F>
void EachPair(TAffineMatrix* m, F f) {
  for (int i = 0; i < 6; i += 2) f(m->M[i], m->M[i + 1]);
}

}  // namespace

void MatrixIdentity(TAffineMatrix* m) {
  if (m) *m = TAffineMatrix{};
}

void MatrixTranslate(TAffineMatrix* m, float tx, float ty) {
  if (!m) return;
  m->M[4] += tx;
  m->M[5] += ty;
}

void MatrixRotate(TAffineMatrix* m, float angle) {
  if (!m) return;
  const float c = float(vi_cnvse::CosF(angle));
  const float s = float(vi_cnvse::SinF(angle));
  EachPair(m, [&](float& u, float& v) {
    const float nu = c * u - s * v;
    v = s * u + c * v;
    u = nu;
  });
}

void MatrixScale(TAffineMatrix* m, float sx, float sy) {
  if (!m) return;
  EachPair(m, [&](float& u, float& v) {
    u *= sx;
    v *= sy;
  });
}

void MatrixShear(TAffineMatrix* m, float shx, float shy) {
  if (!m) return;
  EachPair(m, [&](float& u, float& v) {
    const float nu = u + shx * v;
    v = v + shy * u;
    u = nu;
  });
}

void MatrixApplyRealPoint(float& x, float& y, const TAffineMatrix* m) {
  if (!m) return;
  const float nx = x * m->M[0] + y * m->M[2] + m->M[4];
  y = x * m->M[1] + y * m->M[3] + m->M[5];
  x = nx;
}

void MatrixApplyPoint(std::int32_t& x, std::int32_t& y, const TAffineMatrix* m) {
  if (!m) return;
  float fx = float(x);
  float fy = float(y);
  MatrixApplyRealPoint(fx, fy, m);
  x = std::int32_t(fx);
  y = std::int32_t(fy);
}

void CPropertyRowSink::AddRow(DWORD, DWORD, void*, DWORD, DWORD, const char*, DWORD, const char*) {}

}  // namespace vi_cnvso
