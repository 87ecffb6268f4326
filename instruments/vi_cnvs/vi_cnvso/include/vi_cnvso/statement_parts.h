// Pieces every drawing object shares outside its attribute record: the
// mouse-shape table of the object block, the 2D affine matrix of the
// polyline family, the receiver of inspector rows and the drawing editor's
// checks of expression texts.
//
// Ownership: the table is static; matrices and sinks belong to the
// caller; the expression checks free what they compile. Threads: any (no
// shared state), the expression checks the instrument's. Errors: lookups
// answer false for unknown names and indexes; the matrix functions do
// nothing for a null matrix; the expression checks answer false with the
// compiler's message in the caller's buffer.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace qk_vinst {
class CInstrument;
}

namespace vi_cnvso {

using qk::DWORD;

// --- Mouse shapes ---------------------------------------------------------------

// One shape: its source name, the stock cursor code and the index the
// drawing stream stores.
struct TMouseShape {
  const char* Name;
  DWORD Code;
};
inline constexpr TMouseShape kMouseShapes[] = {
    {"arrow", 0}, {"help", 3}, {"finger", 4}, {"menu_arrow", 5}, {"xcross", 7}, {"cross", 8}, {"prohibit", 9},
};
inline constexpr DWORD kMouseShapeCount = sizeof kMouseShapes / sizeof kMouseShapes[0];
// Code 0: the object has no cursor of its own.
inline constexpr DWORD kNoMouseShape = 0;

// The code of a shape name (exact comparison).
bool FindMouseShapeName(const char* name, DWORD& code);
// The stream index of a code; false for a code not in the table.
bool MouseShapeIndex(DWORD code, DWORD& index);
// The name of a code, or null.
const char* MouseShapeName(DWORD code);

// --- Affine matrix ----------------------------------------------------------------

// Maps (x, y) to (x·m0 + y·m2 + m4, x·m1 + y·m3 + m5).
struct TAffineMatrix {
  float M[6] = {1, 0, 0, 1, 0, 0};
};

// Each operation transforms the matrix's result: translate then rotate
// rotates the translated points.
void MatrixIdentity(TAffineMatrix* m);
void MatrixTranslate(TAffineMatrix* m, float tx, float ty);
void MatrixRotate(TAffineMatrix* m, float angle);  // radians
void MatrixScale(TAffineMatrix* m, float sx, float sy);
void MatrixShear(TAffineMatrix* m, float shx, float shy);
// An integer point, computed in 32-bit reals and truncated toward zero.
void MatrixApplyPoint(std::int32_t& x, std::int32_t& y, const TAffineMatrix* m);
void MatrixApplyRealPoint(float& x, float& y, const TAffineMatrix* m);

// --- Inspector rows ---------------------------------------------------------------

// Receives the rows an object describes; this base does nothing with
// them. Texts come as their length and characters.
class CPropertyRowSink {
 public:
  void* Link = nullptr;
  virtual ~CPropertyRowSink() = default;
  virtual void AddRow(DWORD rowId, DWORD valueKind, void* value, DWORD reserved, DWORD captionLength,
                      const char* caption, DWORD hintLength, const char* hint);
};

// --- Expression texts of the editor --------------------------------------------

// The longest message the checks leave.
inline constexpr DWORD kCheckMessageHigh = 511;

// Whether the text is an expression of the instrument; type in: the type
// wanted (13 any), out: the type it has.
bool CheckExpressionText(qk_vinst::CInstrument* instrument, DWORD high, const char* text, DWORD& type, DWORD errHigh,
                         char* err);
// The compiler's information bits of the text's expression; with
// constantRequired only a constant expression passes.
bool ReadExpressionInfo(qk_vinst::CInstrument* instrument, DWORD high, const char* text, bool constantRequired,
                        DWORD& info, DWORD errHigh, char* err);

}  // namespace vi_cnvso
