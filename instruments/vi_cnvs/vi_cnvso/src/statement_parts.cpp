// The mouse-shape table, the affine matrix, the base row sink and the
// editor's checks of expression texts.
#include "vi_cnvso/statement_parts.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_tool/expressions.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "vi_cnvse/expressions.h"

namespace vi_cnvso {

// Gathers helpers for drawing statements: lookups between mouse-shape names, codes and table
// positions, operations on a six-number affine matrix, and checks of expression texts. The matrix
// operations change the matrix in place and ignore a null one, and each acts after the transforms
// already stored, so call order matters. The expression checks hand the text to qk_tool and, when
// it is rejected, copy the error message into the caller's buffer through one shared helper.
bool FindMouseShapeName(const char* name, DWORD& code) {
  for (const TMouseShape& s : kMouseShapes) {
    // The comparison is case-sensitive, and code stays untouched when no name matches.
    if (std::strcmp(s.Name, name) == 0) {
      code = s.Code;
      return true;
    }
  }
  return false;
}

// Gives the first position with this code and leaves index unchanged when there is none.
bool MouseShapeIndex(DWORD code, DWORD& index) {
  for (DWORD i = 0; i < kMouseShapeCount; ++i) {
    if (kMouseShapes[i].Code == code) {
      index = i;
      return true;
    }
  }
  return false;
}

// Returns nullptr for a code that is not in the table, so callers must test the result.
const char* MouseShapeName(DWORD code) {
  DWORD i = 0;
  return MouseShapeIndex(code, i) ? kMouseShapes[i].Name : nullptr;
}

namespace {

// Applies (u, v) -> f(u, v) to the three column pairs of the matrix.
template <typename F>
void EachPair(TAffineMatrix* m, F f) {
  // The last pair, M[4] and M[5], is the shift, so it is transformed too: a shift of 10 followed
  // by a scale of 2 becomes 20, while scaling first leaves it at 10.
  for (int i = 0; i < 6; i += 2) f(m->M[i], m->M[i + 1]);
}

}  // namespace

void MatrixIdentity(TAffineMatrix* m) {
  // Relies on the default values of TAffineMatrix being the identity.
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
    // Kept aside because the next line still needs the old u. With c = 0 and s = 1, the pair (1,
    // 0) becomes (0, 1).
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
    // Both results use the old pair: with both shears 1, (1, 2) becomes (3, 3), whereas using the
    // new u would give 5 for v.
    const float nu = u + shx * v;
    v = v + shy * u;
    u = nu;
  });
}

void MatrixApplyRealPoint(float& x, float& y, const TAffineMatrix* m) {
  if (!m) return;
  // The new x waits in nx because the y formula reads the original x.
  const float nx = x * m->M[0] + y * m->M[2] + m->M[4];
  y = x * m->M[1] + y * m->M[3] + m->M[5];
  x = nx;
}

void MatrixApplyPoint(std::int32_t& x, std::int32_t& y, const TAffineMatrix* m) {
  if (!m) return;
  float fx = float(x);
  float fy = float(y);
  MatrixApplyRealPoint(fx, fy, m);
  // The conversion cuts the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
  x = std::int32_t(fx);
  y = std::int32_t(fy);
}

void CPropertyRowSink::AddRow(DWORD, DWORD, void*, DWORD, DWORD, const char*, DWORD, const char*) {}

// --- Expression texts of the editor --------------------------------------------

namespace {

const char* const kExpectedConstant = "Očekáván konstatní výraz"_cz;

// Limits the text to the smaller of the caller's bound and kCheckMessageHigh. Returns false so
// that a failing check can report and return in one statement.
bool Message(DWORD errHigh, char* err, const char* text) {
  const DWORD high = errHigh < kCheckMessageHigh ? errHigh : kCheckMessageHigh;
  rtbase::StrAssign(high, err, DWORD(std::strlen(text)), text);
  return false;
}

}  // namespace

bool CheckExpressionText(qk_vinst::CInstrument* instrument, DWORD high, const char* text, DWORD& type, DWORD errHigh,
                         char* err) {
  // Without an instrument the check fails and err is left as it was.
  if (!instrument) return false;
  qk_vinst::TErrorRecord error;
  if (qk_tool::CheckExpressionString(high, text, type, instrument, error)) return true;
  return Message(errHigh, err, error.Message);
}

bool ReadExpressionInfo(qk_vinst::CInstrument* instrument, DWORD high, const char* text, bool constantRequired,
                        DWORD& info, DWORD errHigh, char* err) {
  info = 0;
  if (!instrument || !instrument->PCompiler) return false;
  qk_expr::TExprTreeRecord* tree = nullptr;
  DWORD type = qk_tool::kAnyExpressionType;
  qk_vinst::TErrorRecord error;
  if (!qk_tool::ReadExpressionString(high, text, instrument, instrument->PCompiler, tree, type, error)) {
    // A failed read may still have produced a tree, which has to be released here.
    if (tree) instrument->FreeExpression(tree);
    return Message(errHigh, err, error.Message);
  }
  if (!tree) return false;
  instrument->PCompiler->GetExpressionInfo(tree, info, instrument);
  // Must be asked before the tree is freed. By now info is filled, so it holds a value even when
  // the constant check below fails.
  const bool constant = instrument->PCompiler->IsConstantExpression(tree);
  instrument->FreeExpression(tree);
  if (constantRequired && !constant) return Message(errHigh, err, kExpectedConstant);
  return true;
}

}  // namespace vi_cnvso
