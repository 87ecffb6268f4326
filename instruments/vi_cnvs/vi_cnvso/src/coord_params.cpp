// Coordinate parameters and the name and attribute block of the object
// statements.
#include "vi_cnvso/coord_params.h"

#include <cstdio>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/colors.h"
#include "vi_cnvso/statement_parts.h"

namespace vi_cnvso {

namespace {

const char* const kBraceExpected = "Očekáváno }"_cz;
const char* const kNotSelectable = "Objekt nemůže být označován"_cz;
constexpr char kRelative[] = "relative";
constexpr char kSelectable[] = "selectable";
constexpr char kMouseShape[] = "mouse_shape";

// Only reports the error and does not stop the reading; the callers go on so that further errors
// in the same text can be found.
void CompileError(vi_cnvs::CDrawHost* owner, const char* text) {
  owner->AddCompileError(-1, DWORD(std::strlen(text)), text);
}

// The next token; false at the end of the text.
bool Peek(vi_cnvs::CDrawHost* owner, DWORD high, char* err, vtape::TToken& t) {
  // The token stays in the input, and the next Peek or Take sees it again.
  return owner->ReadToken(high, err, t, true) && t.Kind != vtape::tkEnd;
}
// Unlike Peek, this does not treat the end of the text as a failure, so callers must test the
// kind.
bool Take(vi_cnvs::CDrawHost* owner, DWORD high, char* err, vtape::TToken& t) {
  return owner->ReadToken(high, err, t, false);
}

// A real expression into the table; its failure is a compile error.
void ReadBoundExpression(vi_cnvs::CDrawHost* owner, DWORD high, char* err, TCoordParam& param) {
  // A missing table, a failed read and a read that gives no entry are all reported alike.
  if (!owner->Expressions ||
      !owner->Expressions->ReadExpression(high, err, param.Expression, qk_def::vtLongReal) || !param.Expression)
    CompileError(owner, qk_err_::_Expression_expected);
}

}  // namespace

// --- Parameters ---------------------------------------------------------------------------------

void ReleaseCoordParam(vi_cnvs::CDrawHost* owner, TCoordParam& param) {
  // Constant and Screen keep their values. Without a table the reference is dropped without a
  // Release.
  param.Value = 0;
  if (param.Expression && owner && owner->Expressions) owner->Expressions->Release(param.Expression);
  param.Expression = nullptr;
  param.Flags = 0;
}

bool ReadCoordParam(vi_cnvs::CDrawHost* owner, DWORD high, char* err, TCoordParam& param) {
  if (!owner) return false;
  // The old reference must be given back first, since reading an expression overwrites the
  // pointer.
  ReleaseCoordParam(owner, param);
  INT value = 0;
  // A value that does not come from a literal gives only a warning and is still used.
  DWORD ref = qk_vinst::kLiteralConst;
  if (!owner->ReadInteger(high, err, true, value, ref)) {
    CompileError(owner, err);
  } else if (ref != qk_vinst::kLiteralConst) {
    owner->AddCompileWarning(DWORD(std::strlen(qk_err_::_Constant_is_not_allowed)), qk_err_::_Constant_is_not_allowed);
  }
  bool relative = false;
  vtape::TToken t;
  if (!Peek(owner, high, err, t)) return false;
  // Three forms carry an expression: "4 : e", "4 {e}" and "4 relative {e}". The one with the colon
  // cannot be relative.
  if (t.Kind == vtape::tkColon) {
    Take(owner, high, err, t);
    ReadBoundExpression(owner, high, err, param);
  } else {
    if (t.Kind == vtape::tkIdentifier) {
      if (std::strcmp(t.Text, kRelative) == 0)
        relative = true;
      else
        CompileError(owner, qk_err_::_Unknown_identifier);
      // The word is taken even if it is unknown, so that the reading can go on with the brace
      // behind it.
      Take(owner, high, err, t);
      if (!Peek(owner, high, err, t)) return false;
    }
    if (t.Kind == vtape::tkLBrace) {
      Take(owner, high, err, t);
      ReadBoundExpression(owner, high, err, param);
      if (!Take(owner, high, err, t)) return false;
      if (t.Kind != vtape::tkRBrace) CompileError(owner, kBraceExpected);
    }
  }
  // Value is replaced by later evaluations, while Constant keeps the number from the source as the
  // base of a relative parameter.
  param.Value = param.Constant = value;
  param.Flags = relative ? kCoordRelative : 0;
  return true;
}

bool ReadParamComma(vi_cnvs::CDrawHost* owner, DWORD high, char* err) {
  vtape::TToken t;
  if (!owner || !Take(owner, high, err, t)) return false;
  // The token is consumed in either case; if it is no comma, err gets the message.
  return t.Kind == vtape::tkComma || FailWith(high, err, qk_err_::_Expected_comma);
}

void WriteCoordParam(vi_cnvs::CDrawHost* owner, DWORD high, char* line, const TCoordParam& param) {
  // Room for "-2147483648", eleven characters and the terminator.
  char number[16];
  std::snprintf(number, sizeof number, "%d", int(param.Value));
  AppendText(high, line, number);
  // Without an expression the number is the whole text. An expression read in the colon form is
  // written back in braces.
  if (!param.Expression || !owner || !owner->Expressions) return;
  if (param.Flags & kCoordRelative) AppendText(high, line, " relative");
  char text[vi_cnvse::kExpressionTextHigh + 1];
  owner->Expressions->GetExpressionText(param.Expression, vi_cnvse::kExpressionTextHigh, text);
  AppendText(high, line, " {");
  AppendText(high, line, text);
  AppendText(high, line, "}");
}

void CopyCoordParam(vi_cnvs::CDrawHost* owner, TCoordParam& target, const TCoordParam& source) {
  target.Value = source.Value;
  target.Flags = source.Flags;
  // The constant is the parameter's own (the "4" of "4 relative {e}"): a
  // copy without it would evaluate to another place than its original.
  target.Constant = source.Constant;
  // The screen position is not taken over; the copy starts with 0.
  target.Screen = 0;
  // The copy gets a reference of its own to release. Without a table it becomes a plain number.
  target.Expression = source.Expression && owner && owner->Expressions
                          ? owner->Expressions->CloneReference(source.Expression)
                          : nullptr;
}

// True means that the value has changed. If the evaluation fails, the last value stays and the
// result is false.
bool EvaluateCoordParam(TCoordParam& param, vi_cnvse::CDrawExpressions* table, bool invalidate) {
  if (!param.Expression || !table) return false;
  if (invalidate && !param.Expression->Keep) param.Expression->Valid = 0;
  std::int32_t v = 0;
  if (!table->EvaluateInt(param.Expression, v)) return false;
  // The base is Constant and not Value, which would grow with each call: with constant 4 and
  // expression 10 the result is 14 every time. The unsigned sum wraps around, where a signed
  // overflow would be undefined.
  if (param.Flags & kCoordRelative) v = std::int32_t(std::uint32_t(v) + std::uint32_t(param.Constant));
  const bool changed = v != param.Value;
  param.Value = v;
  return changed;
}

bool EvaluatePointParams(TCoordParam* first, vi_cnvse::CDrawExpressions* table, bool invalidate) {
  // Both are evaluated before the results are joined; written directly in the ||, a change in x
  // would skip y.
  const bool x = EvaluateCoordParam(first[0], table, invalidate);
  const bool y = EvaluateCoordParam(first[1], table, invalidate);
  return x || y;
}

// --- Name and attribute block ----------------------------------------------------------------

void FreeObjectName(char*& name) {
  // The pointer is cleared as well, so a second call does nothing.
  if (name) rtbase::StorageFree(name);
  name = nullptr;
}

bool ReadNameBlock(vi_cnvs::CDrawHost* owner, DWORD high, char* err, char*& name, DWORD& flags, DWORD& mouseShape) {
  if (!owner) return false;
  vtape::TToken t;
  // Name and block are both optional, so the end of the text is no error here.
  if (!Peek(owner, high, err, t)) return true;
  if (t.Kind == vtape::tkIdentifier) {
    // An existing buffer is used again, so a name passed in must have room for kObjectNameHigh + 1
    // characters.
    if (!name) {
      void* p = nullptr;
      rtbase::StorageAllocate(p, kObjectNameHigh + 1);
      name = static_cast<char*>(p);
    }
    rtbase::StrAssign(kObjectNameHigh, name, t.Length, t.Text);
    Take(owner, high, err, t);
    if (!Peek(owner, high, err, t)) return true;
  }
  // The token belongs to what follows the block and stays in the input.
  if (t.Kind != vtape::tkLBrace) return true;
  Take(owner, high, err, t);
  for (;;) {
    if (!Take(owner, high, err, t)) return false;
    // Every way out of the block leads through here, so "{}" and a semicolon before the closing
    // brace are accepted too.
    if (t.Kind == vtape::tkRBrace) return true;
    if (t.Kind != vtape::tkIdentifier) return FailWith(high, err, qk_err_::_Expected_identifier);
    if (std::strcmp(t.Text, kSelectable) == 0) {
      if (flags & kObjectNeverSelectable)
        CompileError(owner, kNotSelectable);
      else
        flags |= kObjectSelectable;
    } else if (std::strcmp(t.Text, kMouseShape) == 0) {
      if (!Peek(owner, high, err, t)) return false;
      if (t.Kind == vtape::tkEqual)
        Take(owner, high, err, t);
      else
        CompileError(owner, qk_err_::_Expected_equ);  // the token is taken as the shape's name
      if (!Take(owner, high, err, t)) return false;
      if (t.Kind != vtape::tkIdentifier) return FailWith(high, err, qk_err_::_Expected_identifier);
      DWORD code = 0;
      // An unknown shape ends the reading, and mouseShape keeps its old value.
      if (!FindMouseShapeName(t.Text, code)) return FailWith(high, err, qk_err_::_Unknown_keyword);
      mouseShape = code;
    } else {
      return FailWith(high, err, qk_err_::_Unknown_keyword);
    }
    if (!Peek(owner, high, err, t)) return false;
    // The brace was only looked at; the top of the loop takes it and returns.
    if (t.Kind == vtape::tkRBrace) continue;
    Take(owner, high, err, t);
    if (t.Kind != vtape::tkSemicolon) CompileError(owner, qk_err_::_Expected_semicolon);  // the token is dropped
  }
}

void WriteNameBlock(DWORD high, char* line, const char* name, DWORD flags, DWORD mouseShape) {
  if (name && name[0]) {
    AppendText(high, line, name);
    AppendText(high, line, " ");
  }
  const bool selectable = (flags & kObjectSelectable) != 0;
  const char* shape = mouseShape != kNoMouseShape ? MouseShapeName(mouseShape) : nullptr;
  // With no attribute to write, the braces are left out altogether.
  if (!selectable && !shape) return;
  AppendText(high, line, "{");
  if (selectable) AppendText(high, line, kSelectable);
  if (selectable && shape) AppendText(high, line, "; ");
  if (shape) {
    AppendText(high, line, kMouseShape);
    AppendText(high, line, " = ");
    AppendText(high, line, shape);
  }
  // The closing space lets the caller append the next part directly, as in "name {selectable;
  // mouse_shape = shape} ".
  AppendText(high, line, "} ");
}

}  // namespace vi_cnvso
