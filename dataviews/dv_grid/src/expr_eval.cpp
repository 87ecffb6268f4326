// Formula evaluation: a tree evaluated by its type (number, boolean, string,
// any, matrix) node by node, the numeric functions of the second table,
// element-wise matrix operations, procedure calls, and the floating-point
// protection that ends an evaluation with an error value.
#include <cfenv>
#include <cmath>
#include <cstring>

#include "dv_grid/expr_engine.h"
#include "dv_grid/texts.h"
#include "expr_tables.h"
#include "rtbase/fpu.h"
#include "rtbase/random.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace sw_expr {

// Ends an evaluation: a floating-point fault or an integer conversion out
// of range.
struct TFloatFault {};

// The state of one evaluation: where messages go, and the argument buffer that CallProcedure grows
// and reuses from call to call.
struct TEvalContext {
  CTableExprEngine& e;
  std::uint32_t msgHigh;
  char* msg;
  TValue* args = nullptr;
  std::int32_t capacity = 0;

  ~TEvalContext() {
    // Goes through the whole capacity, not just the arguments last used. CallProcedure constructs
    // every slot it adds, so unused ones hold a plain empty value.
    for (std::int32_t i = 0; i < capacity; ++i) FreeValueString(args[i]);
    if (args) rtbase::StorageFree(args);
  }
};

namespace {

// FE_INEXACT is left out on purpose, since ordinary rounding raises it: 1.0 / 3 would already end
// the evaluation.
constexpr int kFaults = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW;

// The flags are sticky, so one test after a calculation also catches a fault raised several steps
// earlier. The throw is caught in EvaluateAnyExpression.
void FpCheck() {
  if (std::fetestexcept(kFaults)) throw TFloatFault{};
}

// The same for a value that owns a string or a matrix: freed first.
void FpCheck(TValue& v) {
  if (!std::fetestexcept(kFaults)) return;
  if (v.type == vtMatrix) CTableExprEngine::DonePMatrix(v.matrix);
  FreeValueString(v);
  throw TFloatFault{};
}

}  // namespace

std::int32_t Trunc32(double x) {
  // The bounds allow for the cut toward zero: 2147483647.9 still gives 2147483647 and
  // -2147483648.5 gives -2147483648. The test is negated so that a NaN, which fails each
  // comparison, throws too.
  if (!(x > -2147483649.0 && x < 2147483648.0)) throw TFloatFault{};
  return static_cast<std::int32_t>(x);
}

// Codes without a case of their own share the general expression text.
const char* ErrorText(std::uint32_t code) {
  switch (code) {
    case ecNA: return dv_grid_::_ErrorNA;
    case ecValue: return dv_grid_::_ErrorValue;
    case ecRef: return dv_grid_::_ErrorRef;
    case ecDiv: return dv_grid_::_ErrorDiv;
    case ecNum: return dv_grid_::_ErrorNum;
    case ecAddr: return dv_grid_::_ErrorAddr;
    default: return dv_grid_::_ErrorExpr;
  }
}

// --- Numeric functions of the second table --------------------------------------------------------

bool IsUnaryNumeric(std::uint32_t c) {
  // Must name the same codes as the cases of UnaryNumeric. A code accepted here without a case
  // there would silently evaluate to 0.
  return (c >= 16 && c <= 29) || (c >= 41 && c <= 44) || c == 47 || (c >= 49 && c <= 54) || c == 57;
}
// Relies on ncAdd to ncDiv and ncPow to 40 being unbroken runs of codes that BinaryNumeric
// handles.
bool IsBinaryNumeric(std::uint32_t c) {
  return (c >= ncAdd && c <= ncDiv) || (c >= ncPow && c <= 40) || c == ncRound2;
}

// One unary function; status 7 for an argument outside its domain. In a
// matrix, LOG, LN, ASIN and ACOS test nothing themselves.
double UnaryNumeric(std::uint32_t code, double x, std::uint8_t& status, bool matrix) {
  status = 0;
  double r = 0;
  switch (code) {
    case 16: if (x < 0) { status = ecNum; return 0; } r = std::sqrt(x); break;
    case 17: r = x * x; break;
    case 18: r = std::sin(x); break;
    case 19: r = std::cos(x); break;
    case 20: r = std::tan(x); break;
    case 21: case 22:
      // With matrix set, an argument such as 2 reaches the library call, which raises FE_INVALID.
      // FpCheck then ends the whole evaluation instead of marking one element.
      if (!matrix && (x < -1 || x > 1)) { status = ecNum; return 0; }
      r = code == 21 ? std::asin(x) : std::acos(x);
      break;
    case 23: r = std::atan(x); break;
    case 24: r = std::sinh(x); break;
    case 25: r = std::cosh(x); break;
    case 26: r = std::tanh(x); break;
    case 27: r = std::log(x + std::sqrt(x * x + 1)); break;
    case 28: if (x < 1) { status = ecNum; return 0; } r = std::log(x + std::sqrt(x * x - 1)); break;
    case 29: if (std::fabs(x) >= 1) { status = ecNum; return 0; } r = std::log((1 + x) / (1 - x)) / 2; break;
    case 41: case 42:
      if (!matrix && x <= 0) { status = ecNum; return 0; }
      r = code == 41 ? std::log10(x) : std::log(x);
      break;
    case 43: r = std::exp(x); break;
    case 44: r = std::fabs(x); break;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A result beyond 32 bits throws.
    case 47: r = x < 0 ? Trunc32(x - 0.5) : Trunc32(x + 0.5); break;
    // The fraction keeps the sign: -2.75 gives -0.75.
    case 49: r = x - Trunc32(x); break;
    case 50: r = x * 180 / 3.141592653589793; break;
    case 51: r = x * 3.141592653589793 / 180; break;
    case 52: {
      // 170! is the largest factorial a double can hold. The negated test also turns away a NaN,
      // and a fraction is cut, so 4.9 gives 4! = 24.
      if (!(x >= 0 && x <= 170)) { status = ecNum; return 0; }
      r = 1;
      for (std::int32_t i = 2, n = Trunc32(x); i <= n; ++i) r *= i;
      break;
    }
    case 53: {
      const std::int32_t t = Trunc32(x);
      // Rounds down, while Trunc32 cuts toward zero. For -2.5, t is -2 and differs from x, so the
      // result is -3; for -2 they agree and -2 stays.
      r = x >= 0 || t == x ? t : t - 1.0;
      break;
    }
    case 54: r = x < 0 ? -1 : x == 0 ? 0 : 1; break;
    case 57: r = Trunc32(x); break;
    default: return 0;
  }
  FpCheck();
  return r;
}

// One binary operation; status 6 for a division by zero.
double BinaryNumeric(std::uint32_t code, double a, double b, std::uint8_t& status) {
  status = 0;
  double r = 0;
  switch (code) {
    case ncAdd: r = a + b; break;
    case ncSub: r = a - b; break;
    case ncMul: r = a * b; break;
    case ncDiv: if (b == 0) { status = ecDiv; return 0; } r = a / b; break;
    case 36: r = std::pow(a, b); break;
    // The first operand is x and the second y, the reverse of std::atan2: 0 and 1 give atan2(1,
    // 0), a quarter turn.
    case 37: r = std::atan2(b, a); break;
    case 38: r = a <= b ? a : b; break;
    case 39: r = a <= b ? b : a; break;
    // A zero divisor here ends the evaluation by a fault, while ncDiv reports it through the
    // status.
    case 40: if (b == 0) throw TFloatFault{}; r = std::fmod(a, b); break;
    case ncRound2: {
      // -1.25 to one place: p is 10, 12.5 + 0.5 is cut to 13, 13 / 10 is 1.3, and the sign is put
      // back for -1.3. The scaled number must fit in 32 bits, so 30000000 to two places throws.
      const double p = std::pow(10.0, Trunc32(b));
      r = Trunc32(std::fabs(a) * p + 0.5) / p;
      if (a < 0) r = -r;
      break;
    }
    default: return 0;
  }
  FpCheck();
  return r;
}

// Reads the cell whose address is computed by the formula. On success v may own a string, which
// the caller has to free if it does not pass it on.
bool CTableExprEngine::CellCallValue(TExprTreeRecord* n, TValue& v) {
  std::int32_t l, r, col;
  bool ok = false;
  GetAddr(n, l, r, col, ok);
  if (!ok) {
    SetError(ecAddr, n->pos);
    SetValueError(v, ecAddr);
    return false;
  }
  // The computed row and column count from 1 and ReadValue counts from 0; the layer is passed
  // unchanged.
  v = ReadValue(l, r - 1, col - 1);
  return true;
}

// --- Number ---------------------------------------------------------------------------------------

double CTableExprEngine::EvalReal(TEvalContext& c, TExprTreeRecord* n) {
  // Once an error is set, every further node returns 0 without being evaluated. A 0 from an
  // operand is therefore only meaningful while evalError is clear, which is why the callers below
  // test it before using one.
  if (evalError || !n) return 0;
  switch (n->code) {
    case ncLiteral: case ncConst:
      return n->value.type == vtReal ? n->value.real : n->value.type == vtBoolean ? (n->value.byte ? 1 : 0) : 0;
    case ncVar:
      return n->var->type == vtReal ? n->var->real : n->var->type == vtBoolean ? (n->var->byte ? 1 : 0) : 0;
    case ncArrayElem: {
      // The index is cut, so 2.9 addresses element 2.
      const std::int32_t i = Trunc32(EvalReal(c, n->op[0]));
      if (evalError) return 0;
      if (i < n->low || i > n->high) {
        SetError(ecIndex, n->op[0]->pos);
        return 0;
      }
      // The storage begins at the declared low bound: with low 5, index 7 is the third element, at
      // offset 2.
      if (n->type == vtReal) return static_cast<double*>(n->storage)[i - n->low];
      if (n->type == vtBoolean) return static_cast<std::uint8_t*>(n->storage)[i - n->low] ? 1 : 0;
      return 0;
    }
    case ncArea: {
      bool ok = false;
      return EvalRealOperator(n->separator, n->op[0], n->op[1], ok);
    }
    case ncCell: return EvalRealValue(n->index);
    case ncFunction: {
      bool ok = true;
      double r = 0;
      if (n->type == vtReal || n->type == vtMatrix) r = EvalRealFunction(n->index, n->count, n->args, ok);
      else if (n->type == vtBoolean) r = EvalBoolFunction(n->index, n->count, n->args, ok) ? 1 : 0;
      else if (n->type == vtAny) {
        TValue v;
        EvalUndefFunction(v, n->index, n->count, n->args, ok);
        // A result of unknown type may own a string or a matrix, so it goes through the check that
        // frees it before throwing.
        FpCheck(v);
        if (ok && v.type == vtReal) r = v.real;
        else if (ok) {
          // The value is of no use as a number, so what it owns is released before the error is
          // set.
          if (v.type == vtMatrix) DonePMatrix(v.matrix);
          FreeValueString(v);
          SetError(ecValue, n->pos);
        }
      }
      FpCheck();
      return ok ? r : 0;
    }
    case ncProcedure: {
      TValue v;
      if (!CallProcedure(c, n, v)) return 0;
      if (n->type == vtBoolean) return v.type == vtBoolean ? (v.byte ? 1 : 0) : 0;
      return v.type == vtReal ? v.real : 0;
    }
    case ncAdd: case ncSub: {
      const double a = EvalReal(c, n->op[0]);
      // A missing second operand marks the unary sign.
      if (!n->op[1]) return n->code == ncSub ? -a : a;
      const double b = EvalReal(c, n->op[1]);
      std::uint8_t st;
      return BinaryNumeric(n->code, a, b, st);
    }
    case ncMul: {
      const double a = EvalReal(c, n->op[0]);
      const double b = EvalReal(c, n->op[1]);
      std::uint8_t st;
      return BinaryNumeric(n->code, a, b, st);
    }
    case ncDiv: {
      // The divisor is evaluated first: when it is zero the error is placed on it and the dividend
      // is not evaluated at all.
      const double b = EvalReal(c, n->op[1]);
      if (evalError) return 0;
      if (b == 0) {
        SetError(ecDiv, n->op[1]->pos);
        return 0;
      }
      const double a = EvalReal(c, n->op[0]);
      std::uint8_t st;
      return BinaryNumeric(n->code, a, b, st);
    }
    case ncRand: return rtbase::RandomReal();
    case ncToday: return TodayValue();
    case ncCellCall: {
      TValue v;
      if (!CellCallValue(n, v)) return 0;
      if (v.type == vtReal) return v.real;
      FreeValueString(v);
      SetError(ecNum, n->pos);
      return 0;
    }
    default: break;
  }
  if (IsTextNumber(n->code)) {
    // POS reads the searched text first.
    TStr255 t;
    if (n->code == ncPos) t = EvalStr(c, n->op[1]);
    const TStr255 s = EvalStr(c, n->op[0]);
    // Only code 56 has a number as its second operand; for the others op[1] is not read as one.
    const double base = n->code == 56 ? EvalReal(c, n->op[1]) : 0;
    if (evalError) return 0;
    return TextNumber(n->code, s.s, t.s, base);
  }
  if (IsUnaryNumeric(n->code)) {
    const double x = EvalReal(c, n->op[0]);
    if (evalError) return 0;
    std::uint8_t st;
    // The argument error is reported at the operand, not at the function.
    const double r = UnaryNumeric(n->code, x, st, false);
    if (st) SetError(st, n->op[0]->pos);
    return st ? 0 : r;
  }
  if (IsDateAddition(n->code)) {
    const double date = EvalReal(c, n->op[0]);
    const double k = EvalReal(c, n->op[1]);
    if (evalError) return 0;
    const double r = DateAddition(n->code, date, k);
    FpCheck();
    return r;
  }
  if (IsBinaryNumeric(n->code)) {
    // POW and ATAN2 read their second argument first.
    const bool secondFirst = n->code == ncPow || n->code == 37;
    double a = 0, b = 0;
    if (secondFirst) {
      // The order shows when both operands fail: the first error stops the evaluation of the other
      // operand and is the one reported.
      b = EvalReal(c, n->op[1]);
      a = EvalReal(c, n->op[0]);
    } else {
      a = EvalReal(c, n->op[0]);
      b = EvalReal(c, n->op[1]);
    }
    if (evalError) return 0;
    std::uint8_t st;
    // The status can be ignored, since only ncDiv sets one and that code has its own case above.
    return BinaryNumeric(n->code, a, b, st);
  }
  return 0;
}

// --- Boolean --------------------------------------------------------------------------------------

bool CTableExprEngine::EvalBool(TEvalContext& c, TExprTreeRecord* n) {
  if (evalError || !n) return false;
  switch (n->code) {
    case ncLiteral:
      return n->value.type == vtBoolean ? n->value.byte != 0 : n->value.type == vtReal ? n->value.real != 0 : false;
    // Unlike a literal, a named constant has to be a boolean; a number counts as false here.
    case ncConst: return n->value.type == vtBoolean && n->value.byte != 0;
    case ncVar: return n->var->type == vtBoolean && n->var->byte != 0;
    case ncArrayElem: {
      const std::int32_t i = Trunc32(EvalReal(c, n->op[0]));
      if (evalError) return false;
      if (i < n->low || i > n->high) {
        SetError(ecIndex, n->op[0]->pos);
        return false;
      }
      return n->type == vtBoolean && static_cast<std::uint8_t*>(n->storage)[i - n->low] != 0;
    }
    case ncArea: {
      bool ok = false;
      const bool v = EvalBoolOperator(n->separator, n->op[0], n->op[1], ok);
      return ok && v;
    }
    case ncCell: return EvalBoolValue(n->index);
    case ncFunction: {
      bool ok = true;
      bool r = false;
      if (n->type == vtReal) r = EvalRealFunction(n->index, n->count, n->args, ok) != 0;
      else if (n->type == vtBoolean) r = EvalBoolFunction(n->index, n->count, n->args, ok);
      else if (n->type == vtAny) {
        TValue v;
        EvalUndefFunction(v, n->index, n->count, n->args, ok);
        FpCheck(v);
        // A function that failed takes the else branch too, so its result is released and ecValue
        // is set.
        if (ok && v.type == vtBoolean) r = v.byte != 0;
        else {
          if (v.type == vtMatrix) DonePMatrix(v.matrix);
          FreeValueString(v);
          SetError(ecValue, n->pos);
          return false;
        }
      }
      FpCheck();
      return ok && r;
    }
    case ncProcedure: {
      TValue v;
      if (!CallProcedure(c, n, v)) return false;
      if (n->type == vtReal) return v.type == vtReal && v.real != 0;
      return v.type == vtBoolean && v.byte != 0;
    }
    case ncEq: case ncNe: case ncGt: case ncLt: case ncGe: case ncLe: {
      int cmp;
      // On a comparison node the type is that of the operands, not of the boolean result.
      if (n->type == vtString) {
        const TStr255 a = EvalStr(c, n->op[0]);
        const TStr255 b = EvalStr(c, n->op[1]);
        if (evalError) return false;
        cmp = rtbase::StrCompare(kStringHigh, a.s, kStringHigh, b.s);
        // Equality is decided byte for byte, so texts that differ only in case are unequal
        // whatever order StrCompare gives them.
        if (n->code == ncEq || n->code == ncNe) cmp = std::strcmp(a.s, b.s);
      } else {
        const double a = EvalReal(c, n->op[0]);
        const double b = EvalReal(c, n->op[1]);
        if (evalError) return false;
        cmp = a < b ? -1 : a > b ? 1 : 0;
      }
      switch (n->code) {
        case ncEq: return cmp == 0;
        case ncNe: return cmp != 0;
        case ncGt: return cmp > 0;
        case ncLt: return cmp < 0;
        case ncGe: return cmp >= 0;
        default: return cmp <= 0;
      }
    }
    // The right side is not evaluated when the left is false, so an error in it, such as a
    // division by zero, does not surface.
    case ncAnd: return EvalBool(c, n->op[0]) && EvalBool(c, n->op[1]);
    // If the left side fails it yields false, and the right side then returns false at once
    // because evalError is set.
    case ncOr: return EvalBool(c, n->op[0]) || EvalBool(c, n->op[1]);
    // A failed operand yields false, which the negation would turn into true; the second test
    // prevents that. It must stand after the call that may set the error.
    case ncNot: return !EvalBool(c, n->op[0]) && !evalError;
    case ncXor: {
      const bool a = EvalBool(c, n->op[0]);
      const bool b = EvalBool(c, n->op[1]);
      return a != b;
    }
    case ncTrue: return true;
    case ncFalse: return false;
    case ncInInterval: {
      const double x = EvalReal(c, n->op[0]);
      const double low = EvalReal(c, n->op[1]);
      // The upper bound is evaluated only when x has passed the lower one. Both ends belong to the
      // interval: 1 to 5 includes 1 and 5.
      if (evalError || !(low <= x)) return false;
      const double high = EvalReal(c, n->op[2]);
      return !evalError && x <= high;
    }
    case ncCellCall: {
      TValue v;
      if (!CellCallValue(n, v)) return false;
      if (v.type == vtBoolean) return v.byte != 0;
      FreeValueString(v);
      SetError(ecValue, n->pos);
      return false;
    }
    default: return false;
  }
}

// --- String ---------------------------------------------------------------------------------------

TStr255 CTableExprEngine::EvalStr(TEvalContext& c, TExprTreeRecord* n) {
  TStr255 s;
  if (evalError || !n) return s;
  auto put = [&](const char* text) {
    // Text is limited to kStringHigh characters, and a null string leaves s empty.
    if (text) PutText(kStringHigh, s.s, text);
  };
  switch (n->code) {
    case ncLiteral: case ncConst:
      if (n->value.type == vtString) put(n->value.str);
      return s;
    case ncVar:
      if (n->var->type == vtString) put(n->var->str);
      return s;
    case ncArrayElem: {
      const std::int32_t i = Trunc32(EvalReal(c, n->op[0]));
      if (evalError) return s;
      if (i < n->low || i > n->high) {
        SetError(ecIndex, n->op[0]->pos);
        return s;
      }
      if (n->type == vtString) put(static_cast<char**>(n->storage)[i - n->low]);
      return s;
    }
    case ncArea: {
      bool ok = false;
      s = EvalStrOperator(n->separator, n->op[0], n->op[1], ok);
      return ok ? s : TStr255();
    }
    case ncCell: return EvalStrValue(n->index);
    case ncFunction: {
      bool ok = true;
      EvalStrFunction(s, n->index, n->count, n->args, ok);
      return ok ? s : TStr255();
    }
    case ncProcedure: {
      TValue v;
      if (CallProcedure(c, n, v) && v.type == vtString) put(v.str);
      // put has copied the text into s, so the procedure's string can go. After a failed call the
      // value is already cleared.
      FreeValueString(v);
      return s;
    }
    case ncCellCall: {
      TValue v;
      if (!CellCallValue(n, v)) return s;
      if (v.type == vtString) put(v.str);
      else SetError(ecValue, n->pos);
      FreeValueString(v);
      return s;
    }
    default: break;
  }
  if (!IsSecondTableString(n->code)) return s;
  // The mask tells which operands the function has. They lie in op in the order text, second text,
  // number, second number, and next skips those that are absent.
  const std::uint32_t ops = StringOperands(n->code);
  TStr255 a, t;
  double x = 0, y = 0;
  std::int32_t next = 0;
  if (ops & kOpString) a = EvalStr(c, n->op[next++]);
  if (ops & kOpText) t = EvalStr(c, n->op[next++]);
  if (ops & kOpPadding) {
    // The wanted length is read before the fill text, which is evaluated only if the first text
    // really needs padding. An error in an unneeded fill text thus stays unnoticed.
    x = EvalReal(c, n->op[2]);
    if (!evalError && Padding(a.s, x) > 0) t = EvalStr(c, n->op[1]);
  } else {
    if (ops & kOpNumber) x = EvalReal(c, n->op[next++]);
    if (ops & kOpNumber2) y = EvalReal(c, n->op[next++]);
  }
  if (evalError) return s;
  return SecondTableString(n->code, a.s, t.s, x, y);
}

// --- Any type -------------------------------------------------------------------------------------

TValue CTableExprEngine::EvalAny(TEvalContext& c, TExprTreeRecord* n) {
  TValue v;
  v.type = vtError;
  if (evalError || !n) return v;
  // For such a node the type is known only once it is evaluated. Nodes of a known type skip the
  // switch and go to the typed evaluators below.
  if (TestUndef(n)) {
    switch (n->code) {
      // Of an area only the first operand is evaluated.
      case ncArea: return EvalAny(c, n->op[0]);
      case ncCell: {
        std::int32_t l, r, col;
        bool al, ar, ac;
        values.GetValue(n->index, l, r, col, al, ar, ac);
        // The stored position is already in the form ReadValue takes, without the subtraction
        // CellCallValue needs. The three flags are not used.
        return ReadValue(l, r, col);
      }
      case ncCellCall: {
        TValue out;
        // The result needs no test: on failure CellCallValue has already put the address error
        // into out.
        CellCallValue(n, out);
        return out;
      }
      case ncProcedure: {
        TValue out;
        if (!CallProcedure(c, n, out)) return v;
        return out;
      }
      case ncVar: {
        TValue out;
        CopyTValue(out, *n->var);
        return out;
      }
      case ncFunction: {
        bool ok = true;
        TValue out;
        EvalUndefFunction(out, n->index, n->count, n->args, ok);
        FpCheck(out);
        if (!ok) {
          FreeValueString(out);
          return v;
        }
        return out;
      }
      default: return v;
    }
  }
  if (TestBool(n, 0, nullptr)) SetValueBoolean(v, EvalBool(c, n) ? 1 : 0);
  else if (TestReal(n, 0, nullptr)) SetValueLongReal(v, EvalReal(c, n));
  else if (TestString(n, 0, nullptr)) SetValuePString(v, kStringHigh, EvalStr(c, n).s);
  return v;
}

// --- Procedure calls ------------------------------------------------------------------------------

bool CTableExprEngine::CallProcedure(TEvalContext& c, TExprTreeRecord* n, TValue& out) {
  // Clears without freeing, so out must not own anything when it is passed in.
  ClearValue(out);
  if (n->count > c.capacity) {
    // Rounds up to a whole number of steps: with a step of 8, nine parameters would make room for
    // 16.
    const std::int32_t cap = (n->count + kParameterStep - 1) / kParameterStep * kParameterStep;
    void* p = c.args;
    rtbase::StorageReallocate(p, sizeof(TValue) * std::size_t(cap));
    c.args = static_cast<TValue*>(p);
    // Only the added slots are constructed. The earlier ones moved with the block and may still
    // own strings, which the context frees at its end.
    for (std::int32_t i = c.capacity; i < cap; ++i) new (&c.args[i]) TValue();
    c.capacity = cap;
  }
  const bool ok = host && host->EvalAndCall(static_cast<std::int32_t>(n->second), n->index, c.args, n->params,
                                           n->count, &out, host->RunningFlags() & 0x30, c.msgHigh, c.msg);
  // A declared result type must be met exactly; only vtAny accepts whatever the procedure
  // returned.
  const bool typed = n->type == vtAny || out.type == n->type;
  if (!ok || !typed) {
    FreeValueString(out);
    ClearValue(out);
    SetError(ecExpr, n->pos);
    return false;
  }
  return true;
}

// Leaves v as a vtError that owns nothing, so discarding it a second time does no harm.
void Discard(TValue& v) {
  if (v.type == vtMatrix) CTableExprEngine::DonePMatrix(v.matrix);
  FreeValueString(v);
  v = TValue();
  v.type = vtError;
}

// --- Matrices -------------------------------------------------------------------------------------

namespace {

TValue Number(double x) {
  TValue v;
  v.type = vtReal;
  v.real = x;
  return v;
}

TValue MatrixValue(TMatrix* m) {
  TValue v;
  v.type = vtMatrix;
  v.matrix = m;
  return v;
}


// A value that is discarded when its scope ends (a fault unwinding
// through the evaluation included), unless it is handed on.
struct THeld {
  TValue v;
  ~THeld() { Discard(v); }
  TValue Release() {
    TValue out = v;
    // Ownership leaves with out. The held value is emptied so that the destructor does not free
    // what the caller now has.
    v = TValue();
    return out;
  }
};

}  // namespace

// Yields a number, a matrix the caller has to free, or vtError. A fault of a single number sets
// evalError and stops the evaluation, while a fault in a matrix element is kept in that element's
// status and the others go on.
TValue CTableExprEngine::EvalMatrix(TEvalContext& c, TExprTreeRecord* n) {
  TValue err;
  err.type = vtError;
  if (evalError || !n) return err;
  const std::uint32_t code = n->code;
  switch (code) {
    case ncLiteral: case ncConst:
      return Number(n->value.type == vtReal ? n->value.real : n->value.type == vtBoolean ? (n->value.byte ? 1 : 0) : 0);
    case ncArea: {
      bool ok = false;
      return EvalPMatrixOperator(n->separator, n->op[0], n->op[1], ok);
    }
    case ncCell: return EvalPMatrixValue(n->index);
    case ncFunction: {
      bool ok = true;
      TValue v;
      if (n->type == vtReal) v = Number(EvalRealFunction(n->index, n->count, n->args, ok));
      else if (n->type == vtBoolean) v = Number(EvalBoolFunction(n->index, n->count, n->args, ok) ? 1 : 0);
      else {
        EvalUndefFunction(v, n->index, n->count, n->args, ok);
        // Only a number or a matrix can take part in the operations below; a string or boolean is
        // released and refused.
        if (ok && v.type != vtReal && v.type != vtMatrix) {
          Discard(v);
          SetError(ecValue, n->pos);
          return err;
        }
      }
      FpCheck(v);
      if (!ok) {
        Discard(v);
        return err;
      }
      return v;
    }
    case ncPos: case ncLength: SetError(ecValue, n->pos); return Number(0);
    default: break;
  }
  if ((code == ncAdd || code == ncSub) && !n->op[1]) {
    TValue v = EvalMatrix(c, n->op[0]);
    // Plus hands the operand on as it is. Minus negates a number here and a matrix below; a
    // vtError passes through unchanged.
    if (code == ncAdd || v.type != vtMatrix) return v.type == vtReal && code == ncSub ? Number(-v.real) : v;
    TMatrix* m = v.matrix;
    // The matrix is changed in place. An element with an error keeps its status and gets the value
    // 0.
    for (std::int32_t i = 0; i < m->rows * m->cols; ++i) m->values[i] = m->status[i] ? 0 : -m->values[i];
    return v;
  }
  if (IsBinaryNumeric(code)) {
    // Both operands are held because BinaryNumeric can throw, and a matrix in a plain value would
    // then be lost.
    THeld a{EvalMatrix(c, n->op[0])};
    THeld b{EvalMatrix(c, n->op[1])};
    std::uint8_t st = 0;
    const std::uint32_t ta = a.v.type, tb = b.v.type;
    if (ta == vtReal && tb == vtReal) {
      const double r = BinaryNumeric(code, a.v.real, b.v.real, st);
      if (st) {
        SetError(st, n->op[1]->pos);
        return Number(0);
      }
      return Number(r);
    }
    if ((ta == vtMatrix && tb == vtReal) || (ta == vtReal && tb == vtMatrix)) {
      const bool matrixLeft = ta == vtMatrix;
      THeld& held = matrixLeft ? a : b;
      // The matrix operand itself becomes the result, so no second one is allocated. The side it
      // stood on still matters for operations such as ncSub and ncDiv.
      TMatrix* m = held.v.matrix;
      const double x = matrixLeft ? b.v.real : a.v.real;
      for (std::int32_t i = 0; i < m->rows * m->cols; ++i) {
        if (m->status[i]) {
          m->values[i] = 0;
          continue;
        }
        m->values[i] = matrixLeft ? BinaryNumeric(code, m->values[i], x, st) : BinaryNumeric(code, x, m->values[i], st);
        // 12 divided by the elements 3 and 0 gives 4 with status 0, then 0 with status ecDiv.
        m->status[i] = st;
      }
      return held.Release();
    }
    if (ta == vtMatrix && tb == vtMatrix) {
      // The result covers only the part both have: 3 by 2 with 2 by 5 gives 2 by 2.
      THeld r{MatrixValue(AllocPMatrix(std::min(a.v.matrix->rows, b.v.matrix->rows),
                                       std::min(a.v.matrix->cols, b.v.matrix->cols)))};
      for (std::int32_t i = 0; i < r.v.matrix->rows; ++i)
        for (std::int32_t j = 0; j < r.v.matrix->cols; ++j) {
          const TMatrixElem x = GetPMatrixElem(a.v.matrix, i, j);
          const TMatrixElem y = GetPMatrixElem(b.v.matrix, i, j);
          TMatrixElem z;
          // An element that already failed is not calculated. When both sides have an error the
          // left one is kept.
          if (x.status) z = TMatrixElem{x.status, 0};
          else if (y.status) z = y;
          else {
            z.value = BinaryNumeric(code, x.value, y.value, st);
            z.status = st;
          }
          SetPMatrixElem(r.v.matrix, i, j, z);
        }
      return r.Release();
    }
    return err;
  }
  if (IsUnaryNumeric(code)) {
    THeld v{EvalMatrix(c, n->op[0])};
    std::uint8_t st = 0;
    if (v.v.type == vtReal) {
      // The matrix rule holds for a single number here too, so the logarithm of -1 ends in a fault
      // rather than in ecNum.
      const double r = UnaryNumeric(code, v.v.real, st, true);
      if (st) {
        SetError(st, n->op[0]->pos);
        return Number(0);
      }
      return Number(r);
    }
    if (v.v.type != vtMatrix) return err;
    TMatrix* m = v.v.matrix;
    for (std::int32_t i = 0; i < m->rows * m->cols; ++i) {
      if (m->status[i]) {
        m->values[i] = 0;
        continue;
      }
      m->values[i] = UnaryNumeric(code, m->values[i], st, true);
      // A square root over 4 and -1 gives 2 with status 0, then 0 with status ecNum.
      m->status[i] = st;
    }
    return v.Release();
  }
  return Number(0);
}

// --- Entry points ---------------------------------------------------------------------------------

void CTableExprEngine::EvaluateAnyExpression(TExprTreeRecord* tree, TValue* result, std::uint32_t msgHigh,
                                             char* msg) {
  // Stands in when the caller wants no message. With the highest index 0 a text can take up no
  // more than this.
  char dummy[2];
  TEvalContext c{*this, msg ? msgHigh : 0, msg ? msg : dummy};
  c.msg[0] = 0;
  TValue r;
  // Only the outermost evaluation clears the error; a nested one, started while another is
  // running, must not wipe out what that one has found.
  if (evalDepth_ == 0) evalError = 0;
  // Undoes the floating-point setting and the depth on every way out, exceptions included.
  struct TScope {
    CTableExprEngine& e;
    std::uint32_t word;
    ~TScope() {
      rtbase::RestoreFloatExceptions(word);
      --e.evalDepth_;
    }
  } scope{*this, rtbase::EnableFloatExceptions()};
  ++evalDepth_;
  try {
    // The first test that accepts the tree decides the evaluator. The matrix test comes first,
    // since a tree with matrix operands needs EvalMatrix even if its result is a number.
    if (TestPMatrix(tree)) {
      r = EvalMatrix(c, tree);
      // After an error the evaluators return placeholders such as 0 or an empty text, so each
      // branch replaces them by vtError.
      if (evalError) Discard(r);
    } else if (TestUndef(tree)) {
      r = EvalAny(c, tree);
    } else if (TestBool(tree, c.msgHigh, c.msg)) {
      const bool b = EvalBool(c, tree);
      if (evalError) r.type = vtError;
      else SetValueBoolean(r, b ? 1 : 0);
    } else if (TestReal(tree, c.msgHigh, c.msg)) {
      const double d = EvalReal(c, tree);
      if (evalError) r.type = vtError;
      else SetValueLongReal(r, d);
    } else if (TestString(tree, c.msgHigh, c.msg)) {
      const TStr255 s = EvalStr(c, tree);
      if (evalError) r.type = vtError;
      else SetValuePString(r, kStringHigh, s.s);
    } else {
      r.type = vtError;
      evalError = ecExpr;
    }
  } catch (const TFloatFault&) {
    if (r.type == vtMatrix) DonePMatrix(r.matrix);
    FreeValueString(r);
    r.type = vtError;
    // The sticky flags have to be cleared, or the next FpCheck would throw again for this old
    // fault. evalError is not set on this path; the vtError type carries the failure.
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  // Ownership passes to the caller. The old content of result is overwritten without being freed.
  if (result) *result = r;
  else Discard(r);
  // Outside procedure mode the outcome is noted in the formula's element, where 0 clears an
  // earlier error.
  if (!(options & kOptProcedureMode) && current) current->error = evalError;
}

void CTableExprEngine::EvaluateExpression(TExprTreeRecord* tree, std::uint32_t type, TValue* result,
                                          std::uint32_t msgHigh, char* msg) {
  // Overwritten, not freed, so result must not own a string or matrix at the call.
  if (result) *result = TValue();
  if (!tree) {
    if (result) SetValueError(*result, ecExpr);
    return;
  }
  TValue v;
  EvaluateAnyExpression(tree, &v, msgHigh, msg);
  // A plain number is accepted where a matrix is wanted; otherwise the type must match exactly.
  const bool fits = type == vtAny || v.type == type || (type == vtMatrix && v.type == vtReal);
  // An evaluation error takes precedence over a mismatch of type, so its own code reaches the
  // caller instead of ecType. In both cases the value is released before the error replaces it.
  if (evalError) {
    Discard(v);
    SetValueError(v, evalError);
  } else if (!fits) {
    Discard(v);
    SetValueError(v, ecType);
  }
  if (result) *result = v;
  else Discard(v);
}

}  // namespace sw_expr
