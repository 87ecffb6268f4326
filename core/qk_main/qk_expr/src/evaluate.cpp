// Evaluation of expression trees: the real, boolean and string walks, the
// floating-point fault handler with the substitutes of the evaluation
// policy, procedure calls, and the frame that every failure leaves to.
//
// Faults are read from the floating-point status flags after each checked
// operation (the processor keeps every fault masked), so nothing here may
// be compiled with value-changing floating-point optimisation.
#include <cfenv>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/messages.h"
#include "qk_main/log.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/fpu.h"
#include "rtbase/random.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "utilkit/dstring.h"

namespace qk_expr {

namespace {

constexpr DWORD kStringStackGrowth = 16;
constexpr DWORD kArgGrowthStep = 16;
// The "High" constants are last valid indexes, so buffers are declared one larger: high 255 goes
// with 256 characters.
constexpr DWORD kErrorTextHigh = 255;
constexpr DWORD kNumberTextHigh = 31;
constexpr DWORD kMaskHigh = 127;
// The first double above the signed 64-bit range. The range tests are strict on both sides and are
// also false for not-a-number, so such a value never reaches an integer conversion through them.
constexpr double kTwoTo63 = 9223372036854775808.0;
// Inexact is left out because ordinary results such as 1/3 raise it.
constexpr int kCheckedFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID;
constexpr DWORD kLogError = 1;
constexpr double kLowestBase = 2;
constexpr double kHighestBase = 36;

using utilkit::TDStringA;

// The checked faults raised since they were last cleared. Reals are
// computed in the SSE unit here, whose status word holds the flags in the
// layout of the FE_ bits; elsewhere the C library is asked.
int RaisedFaults() {
#if defined(__x86_64__) && defined(__SSE2__)
  // The mask is applied straight to the SSE status word, so this must fail to compile wherever the
  // FE_ values differ from the hardware bits.
  static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08 && FE_UNDERFLOW == 0x10);
  return int(_mm_getcsr()) & kCheckedFaults;
#else
  return std::fetestexcept(kCheckedFaults);
#endif
}

// Clears the status flags when a checked fault is among them (inexact
// alone is never looked at).
void ClearFaults() {
  if (RaisedFaults() != 0) std::feclearexcept(FE_ALL_EXCEPT);
}

// A null text pointer becomes an empty string, as std::string must not be built from null.
std::string DText(const TDStringA* s) {
  const char* chars = nullptr;
  DWORD len = 0;
  utilkit::DStrGet(s, chars, len);
  return std::string(chars ? chars : "", len);
}

void Log(const std::string& text) {
  // The logger takes the index of the last character, so empty text has to be skipped: size 0
  // minus 1 would wrap to a huge index.
  if (!text.empty()) qk_main::AddLogError(kLogError, DWORD(text.size() - 1), text.c_str());
}

// The terminating zero is dropped so that records can be joined into one message.
template <std::size_t N>
std::string Text(const char (&record)[N]) {
  return std::string(record, N - 1);
}

// x truncated toward zero when it lies within ±2^63, else unchanged.
double Truncated(double x) { return (x > -kTwoTo63 && x < kTwoTo63) ? std::trunc(x) : x; }

// The low 32 bits of x truncated to a 64-bit integer (0 outside that range).
DWORD Bits(double x) {
  // The negated test sends not-a-number to 0 as well. Negative values wrap: -1 becomes 4294967295,
  // and 4294967298 keeps its low bits, 2.
  if (!(x > -kTwoTo63 && x < kTwoTo63)) return 0;
  return DWORD(std::uint64_t(std::int64_t(x)));
}

}  // namespace

// One evaluation: its context, the walks and the fault handler.
class CEvaluator {
 public:
  // The object lives for one EvaluateExpression call. The string stack belongs to the engine and
  // is shared with nested evaluations, while the argument arrays belong to this object.
  CEvaluator(CExpressionEngine& e, void* caller, void* procedure, DWORD savedError)
      : e_(e), caller_(caller), procedure_(procedure), savedError_(savedError) {}
  // Argument values are kept between calls and released here, up to the full capacity. Slots that
  // were never used are still zero-initialised values.
  ~CEvaluator() {
    for (DWORD i = 0; i < argCount_; ++i) qk_def::DoneValue(&args_[i]);
    delete[] args_;
    delete[] indexes_;
  }

  double Real(TExprTreeRecord* n);
  bool Boolean(TExprTreeRecord* n);
  DWORD String(TExprTreeRecord* n);
  // The reference points into the engine's array and dangles once NewEntry grows it. Hold on to
  // the index and call Entry again after evaluating another operand.
  TDStringA*& Entry(DWORD i) { return e_.StringStack[i]; }

 private:
  // The result checked against the status flags; the handler's value.
  double Checked(double x, TExprTreeRecord* n = nullptr, double operand = 0);
  double Fault(int status, double x, bool sqrtNegative);
  DWORD NewEntry();
  void Call(TExprTreeRecord* n, qk_def::TValue& result);
  double Element(TExprTreeRecord* n);
  bool ElementBoolean(TExprTreeRecord* n);
  void ElementString(TExprTreeRecord* n, TDStringA*& out);
  double Range(TExprTreeRecord* n);
  void WriteBack(const TParameter& param, const qk_def::TValue& value, INT index);
  double Val(TExprTreeRecord* n);
  // Runs a real-valued string function and puts the stack depth back.
  template <typename F>
  double OnStrings(F f) {
    // Every string pushed by f is dropped at once, so f must return a plain number and no index.
    // If f throws, this line's partner is skipped and TRestore in EvaluateExpression resets the
    // depth instead.
    const DWORD depth = e_.StringStackDepth;
    const double x = f();
    e_.StringStackDepth = depth;
    return x;
  }

  CExpressionEngine& e_;
  void* caller_;
  void* procedure_;
  // The EvaluateError of the evaluation before this one, which is what etLast_error returns.
  DWORD savedError_;
  qk_def::TValue* args_ = nullptr;
  INT* indexes_ = nullptr;
  // Capacity of both arrays, not the number of arguments in the current call.
  DWORD argCount_ = 0;
};

// Turns a fault into an error code and then either a substitute value or a throw, as the
// ExpressionExceptions bits decide. The order of the tests matters, since several flags can be up
// at once. Paths ending in RaiseEvaluateFailure have no return value and depend on that call
// throwing.
double CEvaluator::Fault(int status, double x, bool sqrtNegative) {
  // The flags are cleared first because the evaluation may go on with a substitute, and the next
  // check must not see this fault again.
  ClearFaults();
  const std::string prefix = Text(qk_expr_::_Error_evaluating_expression);
  // The substitute keeps the sign of the infinity: -1/0 gives -DBL_MAX and 1/0 gives DBL_MAX. Any
  // result that is not negative infinity selects the positive limit.
  const double largest = std::signbit(x) && std::isinf(x) ? -DBL_MAX : DBL_MAX;
  // There is no policy bit for this case: the square root of a negative number ends the evaluation
  // whatever ExpressionExceptions holds.
  if (sqrtNegative) {
    Log(prefix + Text(qk_err_::_ecFloatSqrtOfNegative));
    e_.EvaluateError = qk_err::ecFloatSqrtOfNegative;
    e_.RaiseEvaluateFailure(efcFloatFault);
  }
  // A pole counts as well as a plain division: ln(0) raises this flag with negative infinity, so
  // the substitute is -DBL_MAX. 0/0 raises invalid instead and falls through to the end.
  if ((status & FE_DIVBYZERO) != 0) {
    Log(prefix + Text(qk_err_::_ecFloatDivisionByZero));
    e_.EvaluateError = qk_err::ecFloatDivisionByZero;
    if ((e_.ExpressionExceptions & xeDivideByZero) != 0) return largest;
    e_.RaiseEvaluateFailure(efcFloatFault);
  }
  // Underflow never stops an evaluation and is not logged. 1e-200 * 1e-200 yields 0 and leaves
  // only the code in EvaluateError.
  if ((status & FE_UNDERFLOW) != 0 && (status & FE_INVALID) == 0) {
    e_.EvaluateError = qk_err::ecFloatUnderflow;
    return 0;
  }
  if ((status & FE_OVERFLOW) != 0) {
    Log(prefix + Text(qk_err_::_ecFloatOverflow));
    e_.EvaluateError = qk_err::ecFloatOverflow;
    if ((e_.ExpressionExceptions & xeOverflow) != 0) return largest;
    e_.RaiseEvaluateFailure(efcFloatFault);
  }
  Log(prefix + Text(qk_err_::_ecFloatInvalidOperation));
  e_.EvaluateError = qk_err::ecFloatInvalidOperation;
  if ((e_.ExpressionExceptions & xeInvalidOperation) != 0) return 0;
  e_.RaiseEvaluateFailure(efcFloatFault);
}

// The node and operand are passed only for etSqrt, whose caller has already replaced a negative
// operand by 0, so no status flag would reveal it.
double CEvaluator::Checked(double x, TExprTreeRecord* n, double operand) {
  const bool sqrtNegative = n != nullptr && n->Kind == etSqrt && operand < 0;
  // A normal result comes from no fault (faults give infinities, not-a-
  // number values, zeros and subnormal values); the status word is read
  // only for the others.
  if (std::isnormal(x) && !sqrtNegative) return x;
  const int status = RaisedFaults();
  // An exact zero such as 2 - 2 arrives here with no flag raised and is returned as it is. The
  // same goes for infinities and not-a-number values that are merely passed along.
  if (status == 0 && !sqrtNegative) return x;
  return Fault(status, x, sqrtNegative);
}

// Returns the index of a slot that may still hold text from an earlier use, so the caller assigns
// it before reading.
DWORD CEvaluator::NewEntry() {
  if (e_.StringStackDepth >= e_.StringStackSize) {
    const DWORD size = e_.StringStackSize + kStringStackGrowth;
    // The trailing parentheses null the new slots, which DStrAssign and the engine's destructor
    // rely on. The old slots move over by pointer, so their strings change neither owner nor
    // place.
    auto** grown = new TDStringA*[size]();
    std::copy(e_.StringStack, e_.StringStack + e_.StringStackSize, grown);
    delete[] e_.StringStack;
    e_.StringStack = grown;
    e_.StringStackSize = size;
  }
  return e_.StringStackDepth++;
}

// Runs a procedure and leaves its result in class terms. The argument arrays are enlarged first,
// then EvalAndCall fills them, then reference arguments are written back to their elements.
void CEvaluator::Call(TExprTreeRecord* n, qk_def::TValue& result) {
  const DWORD count = Word(n, 4);
  if (count > argCount_) {
    // Rounds up to a multiple of 16, so 17 arguments allocate 32 slots and later calls in the same
    // evaluation can reuse them.
    const DWORD size = (count + kArgGrowthStep - 1) / kArgGrowthStep * kArgGrowthStep;
    auto* values = new qk_def::TValue[size]();
    auto* indexes = new INT[size]();
    std::copy(args_, args_ + argCount_, values);
    std::copy(indexes_, indexes_ + argCount_, indexes);
    delete[] args_;
    delete[] indexes_;
    args_ = values;
    indexes_ = indexes;
    argCount_ = size;
  }
  char err[kErrorTextHigh + 1] = {};
  auto* params = reinterpret_cast<TParameterArray>(n->W[4]);
  qk_def::InitValue(&result);
  if (!e_.EvalAndCall(Word(n, 1), Word(n, 2), args_, params, indexes_, count, result, caller_, procedure_,
                      kErrorTextHigh, err)) {
    // The message is logged and the partial result released before the throw, because the handler
    // in EvaluateExpression neither logs this code nor knows about the result.
    Log(err);
    qk_def::DoneValue(&result);
    e_.RaiseEvaluateFailure(efcCallFailed);
  }
  // Write-back happens only after a successful call. A failed one has already thrown, so it leaves
  // the referenced elements unwritten by this loop.
  for (DWORD i = 0; i < count; ++i)
    if (params[i].Flag == pfRefDataElement) WriteBack(params[i], args_[i], indexes_[i]);
  // Has to come last: the walks compare the result's type with the ec classes as soon as this
  // method returns.
  EncodeValue(&result);
}

// Converts text to a number: base 10 accepts a real, bases 2 to 36 an unsigned whole number, and
// other bases fail. The base is truncated first, so 10.9 selects base 10. The caller wraps this in
// OnStrings, which drops the pushed text.
double CEvaluator::Val(TExprTreeRecord* n) {
  const DWORD s = String(Sub(n, 1));
  const double b = Truncated(Real(Sub(n, 2)));
  std::string text = DText(Entry(s));
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t from = 0;
  while (from < text.size() && blank(text[from])) ++from;
  text.erase(0, from);
  // Text that is empty after trimming counts as a failed conversion; this also keeps size() - 1
  // below from wrapping.
  bool ok = !text.empty();
  double x = 0;
  if (ok) {
    const DWORD high = DWORD(text.size() - 1);
    if (b == 10) x = rtbase::StrToReal(high, text.c_str(), ok);
    else if (b >= kLowestBase && b <= kHighestBase) x = rtbase::StrToCard(high, text.c_str(), DWORD(b), ok);
    else ok = false;
  }
  // The conversion routines may leave flags behind, which the next checked operation would
  // otherwise report as its own.
  ClearFaults();
  if (ok) return x;
  Log(Text(qk_expr_::_Error_evaluating_expression) + Text(qk_err_::_ecStrToNumFailed));
  e_.EvaluateError = qk_err::ecStrToNumFailed;
  if ((e_.ExpressionExceptions & xeStringConversion) != 0) return 0;
  e_.RaiseEvaluateFailure(efcStringToReal);
}

// Walks a tree of real class. Operands that are procedure calls can have side effects, so the
// order of evaluation in each case is part of its behaviour; named locals fix it where C++ would
// leave it open.
double CEvaluator::Real(TExprTreeRecord* n) {
  const DWORD k = n->Kind;
  switch (k) {
    case etConst: return n->Value.LongReal;
    case etConstElement: return n->Held.Value.LongReal;
    case etElement:
    case etAttribute: return Element(n);
    case etCall: {
      qk_def::TValue r{};
      Call(n, r);
      // The type is known only after the call. A result of another class may own storage, so it is
      // released before the throw.
      if (r.Type != ecReal) {
        qk_def::DoneValue(&r);
        Log(Text(qk_err_::_Expected_real_type));
        e_.RaiseEvaluateFailure(efcCallFailed);
      }
      return r.LongReal;
    }
    case etAdd:
    case etSub: {
      // A missing second operand marks the unary sign. Negation cannot fault, so it is not
      // checked.
      if (Sub(n, 2) == nullptr) {
        const double x = Real(Sub(n, 1));
        return k == etSub ? -x : x;
      }
      const double l = Real(Sub(n, 1));
      const double r = Real(Sub(n, 2));
      return Checked(k == etAdd ? l + r : l - r);
    }
    case etMul: {
      const double l = Real(Sub(n, 1));
      return Checked(l * Real(Sub(n, 2)));
    }
    case etDiv: {
      const double l = Real(Sub(n, 1));
      return Checked(l / Real(Sub(n, 2)));
    }
    case etMod: {
      // The divisor is evaluated before the dividend here, unlike in etDiv; etPow and etAtan2 also
      // take their second operand first.
      const double r = Real(Sub(n, 2));
      return Checked(std::fmod(Real(Sub(n, 1)), r));
    }
    case etSqrt: {
      const double x = Real(Sub(n, 1));
      // The root is never taken of a negative number. The original x goes along as the operand so
      // that Checked can report it.
      return Checked(x < 0 ? 0 : std::sqrt(x), n, x);
    }
    case etSin: return Checked(std::sin(Real(Sub(n, 1))));
    case etCos: return Checked(std::cos(Real(Sub(n, 1))));
    case etTan: return Checked(std::tan(Real(Sub(n, 1))));
    case etAsin: return Checked(std::asin(Real(Sub(n, 1))));
    case etAcos: return Checked(std::acos(Real(Sub(n, 1))));
    case etAtan: return Checked(std::atan(Real(Sub(n, 1))));
    case etSinh: return Checked(std::sinh(Real(Sub(n, 1))));
    case etCosh: return Checked(std::cosh(Real(Sub(n, 1))));
    case etTanh: return Checked(std::tanh(Real(Sub(n, 1))));
    case etLog: return Checked(std::log10(Real(Sub(n, 1))));
    case etLn: return Checked(std::log(Real(Sub(n, 1))));
    case etExp: return Checked(std::exp(Real(Sub(n, 1))));
    case etPow: {
      const double y = Real(Sub(n, 2));
      return Checked(std::pow(Real(Sub(n, 1)), y));
    }
    case etAtan2: {
      const double x = Real(Sub(n, 2));
      return Checked(std::atan2(Real(Sub(n, 1)), x));
    }
    case etMin2:
    case etMax2: {
      const double a = Real(Sub(n, 1));
      const double b = Real(Sub(n, 2));
      // A comparison with not-a-number is false, so such an operand makes etMin2 return a and
      // etMax2 return b.
      return k == etMin2 ? (a > b ? b : a) : (a > b ? a : b);
    }
    case etAbs:
      // The operand is evaluated twice, as the language always did.
      if (Real(Sub(n, 1)) > 0) return Real(Sub(n, 1));
      return -Real(Sub(n, 1));
    case etSgn: {
      // Zero and not-a-number both give 0.
      const double x = Real(Sub(n, 1));
      return x > 0 ? 1 : x < 0 ? -1 : 0;
    }
    case etRound: {
      const double x = Real(Sub(n, 1));
      // At or beyond 2^63 a double has no fractional part, so the value is returned unchanged, as
      // are infinities and not-a-number.
      if (!(x > -kTwoTo63 && x < kTwoTo63)) return x;
      // Halves go away from zero: 2.5 becomes trunc(3.0) = 3, and -2.5 becomes trunc(-3.0) = -3.
      return Checked(std::trunc(x < 0 ? x - 0.5 : x + 0.5));
    }
    case etTrunc: return Checked(Truncated(Real(Sub(n, 1))));
    case etFrac: {
      const double x = Real(Sub(n, 1));
      return Checked(x - Truncated(x));
    }
    case etFloor: return Checked(std::floor(Real(Sub(n, 1))));
    case etCeil: return Checked(std::ceil(Real(Sub(n, 1))));
    // Scales, rounds halves away from zero and scales back. For x = 2.25 and one digit, s is 10, y
    // is 22.5, trunc(23.0) is 23 and the result is 2.3.
    case etRound2: {
      const double x = Real(Sub(n, 1));
      const double digits = Real(Sub(n, 2));
      const double s = Checked(Truncated(std::pow(10.0, digits)));
      const double y = Checked(x * s);
      if (!(y > -kTwoTo63 && y < kTwoTo63)) return y;
      return Checked(std::trunc(y < 0 ? y - 0.5 : y + 0.5) / s);
    }
    // In a real expression and, or and xor work on 32-bit patterns, and both operands are
    // evaluated; the logical versions are in Boolean.
    case etBitset: case etBitclr: case etBitget: case etBitand: case etBitor: case etBitxor:
    case etBitshr: case etBitshl: case etAnd: case etOr: case etXor: {
      const DWORD a = Bits(Real(Sub(n, 1)));
      const DWORD b = Bits(Real(Sub(n, 2)));
      // These results are not checked, so a flag left over from the operands is dropped here and
      // not charged to a later operation.
      ClearFaults();
      switch (k) {
        // The count is masked to 0..31, because shifting a 32-bit value by 32 or more is undefined
        // in C++. Bit number 33 therefore means bit 1.
        case etBitset: return double(a | (1u << (b & 31)));
        case etBitclr: return double(a & ~(1u << (b & 31)));
        case etBitget: return double((a >> (b & 31)) & 1u);
        case etBitand: case etAnd: return double(a & b);
        case etBitor: case etOr: return double(a | b);
        case etBitxor: case etXor: return double(a ^ b);
        case etBitshr: return double(a >> (b & 31));
        default: return double(a << (b & 31));
      }
    }
    case etBitnot:
    case etNot: {
      const DWORD a = Bits(Real(Sub(n, 1)));
      ClearFaults();
      // The complement is unsigned 32-bit, so not 0 gives 4294967295 and never a negative number.
      return double(~a);
    }
    case etPos:
      return OnStrings([&] {
        const DWORD s = String(Sub(n, 1));
        const DWORD t = String(Sub(n, 2));
        return double(utilkit::DStrFind(Entry(s), Entry(t)));
      });
    case etLength:
      return OnStrings([&] {
        const char* c = nullptr;
        DWORD len = 0;
        utilkit::DStrGet(Entry(String(Sub(n, 1))), c, len);
        return double(len);
      });
    case etOrd:
      return OnStrings([&] {
        const char* c = nullptr;
        DWORD len = 0;
        utilkit::DStrGet(Entry(String(Sub(n, 1))), c, len);
        // Empty text gives 0. The cast keeps codes above 127 positive: byte 0xE9 gives 233.
        return len == 0 ? 0.0 : double(static_cast<unsigned char>(c[0]));
      });
    case etVal: return OnStrings([&] { return Val(n); });
    case etRand: return rtbase::RandomReal();
    case etLast_error: return double(savedError_);
    case etLoindex:
    case etHiindex: return Range(n);
    default: return 0;
  }
}

// Walks a tree of boolean class. Comparisons take the class of their operands from word 3 of the
// node, since that class differs from the node's own.
bool CEvaluator::Boolean(TExprTreeRecord* n) {
  const DWORD k = n->Kind;
  switch (k) {
    case etConst: return n->Value.Boolean != 0;
    case etConstElement: return n->Held.Value.Boolean != 0;
    case etElement:
    case etAttribute: return ElementBoolean(n);
    case etCall: {
      qk_def::TValue r{};
      Call(n, r);
      if (r.Type != ecBoolean) {
        qk_def::DoneValue(&r);
        Log(Text(qk_err_::_Expected_boolean_type));
        e_.RaiseEvaluateFailure(efcCallFailed);
      }
      return r.Boolean != 0;
    }
    // Each class reduces its operands to a sign in c, which the second switch turns into the
    // answer. False orders below true: false against true gives c = -1.
    case etEq: case etNe: case etGt: case etLt: case etGe: case etLe: {
      int c = 0;
      switch (Word(n, 3)) {
        case ecBoolean: {
          const int l = Boolean(Sub(n, 1)) ? 1 : 0;
          const int r = Boolean(Sub(n, 2)) ? 1 : 0;
          c = l - r;
          break;
        }
        case ecReal: {
          const double l = Real(Sub(n, 1));
          const double r = Real(Sub(n, 2));
          // Unordered operands (not a number) satisfy only "not equal".
          if (l != l || r != r) return k == etNe;
          c = l < r ? -1 : l > r ? 1 : 0;
          break;
        }
        case ecString: {
          const DWORD depth = e_.StringStackDepth;
          const DWORD l = String(Sub(n, 1));
          const DWORD r = String(Sub(n, 2));
          c = utilkit::DStrCompare(Entry(l), Entry(r));
          // Both operands are dropped once compared. The comparison result is a plain number and
          // needs no slot.
          e_.StringStackDepth = depth;
          break;
        }
        default: return false;
      }
      switch (k) {
        case etEq: return c == 0;
        case etNe: return c != 0;
        case etGt: return c > 0;
        case etLt: return c < 0;
        case etGe: return c >= 0;
        default: return c <= 0;
      }
    }
    // Evaluation stops as soon as the left side settles the answer, so a procedure call on the
    // right may not run at all. etXor needs both sides and evaluates both.
    case etAnd: return Boolean(Sub(n, 1)) && Boolean(Sub(n, 2));
    case etOr: return Boolean(Sub(n, 1)) || Boolean(Sub(n, 2));
    case etXor: {
      const bool l = Boolean(Sub(n, 1));
      return l != Boolean(Sub(n, 2));
    }
    case etNot: return !Boolean(Sub(n, 1));
    default: return false;
  }
}

// Walks a tree of string class and returns the index of the slot holding the result. That slot is
// the top of the stack on return, with StringStackDepth equal to the index plus one; operand slots
// may remain beneath it until an enclosing operation or the restore drops them.
DWORD CEvaluator::String(TExprTreeRecord* n) {
  const DWORD k = n->Kind;
  switch (k) {
    case etConst: {
      const DWORD i = NewEntry();
      utilkit::DStrAssign(Entry(i), n->Value.String);
      // A null constant is turned into a real empty string.
      if (Entry(i) == nullptr) utilkit::DStrAssignArray(Entry(i), 0, "");
      return i;
    }
    case etConstElement: {
      const DWORD i = NewEntry();
      utilkit::DStrAssign(Entry(i), n->Held.Value.String);
      return i;
    }
    case etElement:
    case etAttribute: {
      const DWORD i = NewEntry();
      ElementString(n, Entry(i));
      return i;
    }
    case etCall: {
      qk_def::TValue r{};
      Call(n, r);
      if (r.Type != ecString) {
        qk_def::DoneValue(&r);
        Log(Text(qk_err_::_Expected_string_type));
        e_.RaiseEvaluateFailure(efcCallFailed);
      }
      const DWORD i = NewEntry();
      // The text goes into the slot before the call's result is released.
      utilkit::DStrAssign(Entry(i), r.String);
      qk_def::DoneValue(&r);
      return i;
    }
    case etAdd:
    case etConcat: {
      const DWORD l = String(Sub(n, 1));
      const DWORD r = String(Sub(n, 2));
      // The left operand's slot becomes the result, and setting the depth to l + 1 gives up the
      // right operand.
      utilkit::DStrAppend(Entry(l), Entry(r));
      e_.StringStackDepth = l + 1;
      return l;
    }
    case etSlice: {
      const DWORD s = String(Sub(n, 1));
      const double p = Truncated(Real(Sub(n, 2)));
      const double c = Truncated(Real(Sub(n, 3)));
      const DWORD i = NewEntry();
      // Converting a double beyond the target type's range is undefined in C++, hence the limits:
      // a count of 1e12 becomes 2147483647, and negative positions and counts become 0.
      utilkit::DStrCopyPart(Entry(s), Entry(i), p < 0 ? 0 : DWORD(std::min(p, 4294967295.0)),
                            c < 0 ? 0 : INT(std::min(c, 2147483647.0)));
      if (Entry(i) == nullptr) utilkit::DStrAssignArray(Entry(i), 0, "");
      return i;
    }
    case etItem: {
      const DWORD s = String(Sub(n, 1));
      const DWORD d = String(Sub(n, 2));
      const double x = Truncated(Real(Sub(n, 3)));
      const DWORD i = NewEntry();
      // The slot is emptied first so that a negative item number yields empty text, not what the
      // slot held before.
      utilkit::DStrAssignArray(Entry(i), 0, "");
      if (x >= 0) utilkit::DStrGetToken(Entry(s), Entry(i), Entry(d), DWORD(std::min(x, 4294967295.0)));
      return i;
    }
    case etInsert: {
      const DWORD s = String(Sub(n, 1));
      const DWORD t = String(Sub(n, 2));
      const double p = Truncated(Real(Sub(n, 3)));
      utilkit::DStrInsert(Entry(s), Entry(t), p < 0 ? 0 : DWORD(std::min(p, 4294967295.0)));
      e_.StringStackDepth = s + 1;
      return s;
    }
    case etDelete: {
      const DWORD s = String(Sub(n, 1));
      const double p = Truncated(Real(Sub(n, 2)));
      const double c = Truncated(Real(Sub(n, 3)));
      // A negative position or a count below 1 leaves the text as it is.
      if (p >= 0 && c > 0)
        utilkit::DStrDelete(Entry(s), DWORD(std::min(p, 4294967295.0)), INT(std::min(c, 2147483647.0)));
      e_.StringStackDepth = s + 1;
      return s;
    }
    case etReplace: {
      const DWORD s = String(Sub(n, 1));
      const double p = Truncated(Real(Sub(n, 3)));
      const DWORD len = DWORD(DText(Entry(s)).size());
      // Positions count from 0. Outside the text nothing is replaced and the replacement operand
      // is not even evaluated, so a call inside it does not run.
      if (p >= 0 && p < len) {
        const DWORD t = String(Sub(n, 2));
        const DWORD tl = DWORD(DText(Entry(t)).size());
        const DWORD at = DWORD(p);
        // The number of characters given up stops at the end of the text: with length 5, position
        // 3 and a replacement of 4, it is min(4, 2) = 2.
        utilkit::DStrReplace(Entry(s), Entry(t), at, INT(std::min(tl, len - at)));
      }
      e_.StringStackDepth = s + 1;
      return s;
    }
    case etSubst: {
      const DWORD s = String(Sub(n, 1));
      const DWORD f = String(Sub(n, 2));
      const DWORD r = String(Sub(n, 3));
      const DWORD fl = DWORD(DText(Entry(f)).size());
      const DWORD rl = DWORD(DText(Entry(r)).size());
      // Empty search text leaves the string unchanged; the position of a match would otherwise
      // never run out.
      if (fl != 0) {
        INT at = utilkit::DStrFindFrom(Entry(s), Entry(f), 0);
        while (at >= 0) {
          utilkit::DStrReplace(Entry(s), Entry(r), DWORD(at), INT(fl));
          // The search resumes behind the inserted text. Replacing "a" by "aa" in "a" therefore
          // goes on at position 2 and ends, without finding its own output again.
          at = utilkit::DStrFindFrom(Entry(s), Entry(f), DWORD(at) + rl);
        }
      }
      e_.StringStackDepth = s + 1;
      return s;
    }
    case etStr:
    case etStre:
    case etStrf: {
      char buf[kMaskHigh + 1] = {};
      bool ok = true;
      if (k == etStr) {
        const double b = Truncated(Real(Sub(n, 2)));
        const double x = Real(Sub(n, 1));
        if (b == 10) {
          rtbase::LngRealToStr(15, false, x, kNumberTextHigh, buf, ok);
        } else {
          // The base is held to 2..16, and the number goes through Bits: the fraction is lost and
          // -1 is written as 4294967295 in the chosen base.
          const DWORD base = b < 2 ? 2 : b > 16 ? 16 : DWORD(b);
          rtbase::CardToStr(Bits(x), kNumberTextHigh, buf, base, ok);
        }
      } else if (k == etStre) {
        const double x = Real(Sub(n, 1));
        const double d = Truncated(Real(Sub(n, 2)));
        // The digit count is held to 1..17.
        rtbase::LngRealToExpStr(INT(d < 1 ? 1 : d > 17 ? 17 : d), false, x, kNumberTextHigh, buf, ok);
      } else {
        const double x = Real(Sub(n, 1));
        const DWORD m = String(Sub(n, 2));
        const std::string mask = DText(Entry(m));
        // The mask's slot is given up once the mask is copied; the result slot taken below can
        // then reuse it.
        e_.StringStackDepth = m;
        qk_tool::RealToMaskString(kMaskHigh, buf, mask.empty() ? 0 : DWORD(std::min<std::size_t>(mask.size() - 1, kMaskHigh)),
                                  mask.c_str(), x);
      }
      // Formatting may raise flags that have nothing to do with the expression's own arithmetic.
      ClearFaults();
      if (!ok) {
        Log(Text(qk_expr_::_Real_to_string_failed));
        e_.RaiseEvaluateFailure(efcRealToString);
      }
      const DWORD i = NewEntry();
      // The array is passed with the index of its last character: "12.5" has length 4 and high 3.
      // Empty output is tested first because 0 minus 1 would wrap.
      utilkit::DStrAssignArray(Entry(i), buf[0] == 0 ? 0 : rtbase::StrLength(kMaskHigh, buf) - 1, buf);
      if (buf[0] == 0) utilkit::DStrAssignArray(Entry(i), 0, "");
      return i;
    }
    case etChar: {
      const double x = Truncated(Real(Sub(n, 1)));
      // Codes wrap at 256, so 321 gives 65, and negative codes give 0. The limit of 1e18 keeps the
      // conversion to 64 bits defined.
      const char c = char(x < 0 ? 0 : std::uint64_t(std::min(x, 1e18)) % 256);
      const DWORD i = NewEntry();
      utilkit::DStrAssignChars(Entry(i), &c, 1);
      return i;
    }
    case etCaps:
    case etLows:
    case etLtrim:
    case etRtrim:
    case etTrim: {
      const DWORD s = String(Sub(n, 1));
      std::string t = DText(Entry(s));
      if (k == etCaps || k == etLows) {
        // Letters are mapped one byte at a time, so the length does not change.
        for (char& c : t) c = k == etCaps ? rtbase::CharUpper(c) : rtbase::CharLower(c);
      } else {
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        // Each kind is defined by the side it leaves alone, so etTrim passes both tests and loses
        // blanks at both ends. Only spaces and tabs count as blanks; line ends stay.
        if (k != etLtrim)
          while (!t.empty() && blank(t.back())) t.pop_back();
        if (k != etRtrim) {
          std::size_t from = 0;
          while (from < t.size() && blank(t[from])) ++from;
          t.erase(0, from);
        }
      }
      utilkit::DStrAssignChars(Entry(s), t.data(), DWORD(t.size()));
      e_.StringStackDepth = s + 1;
      return s;
    }
    default:
      return NewEntry();
  }
}

// --- Data elements --------------------------------------------------------------------

double CEvaluator::Element(TExprTreeRecord* n) {
  CDataElement* el = ElementOf(n);
  const DWORD attribute = n->Kind == etAttribute ? Word(n, 3) : 0;
  // The index expression is handed to the element unevaluated, together with the caller and
  // procedure it is to be evaluated under. An attribute of 0 means the value itself. The boolean
  // and string versions choose in the same order.
  if (Sub(n, 2) != nullptr) return el->GetArrayIExprReal(Sub(n, 2), attribute, e_.DataError, caller_, procedure_);
  if (attribute != 0) return el->GetAttributeReal(kWholeElement, attribute);
  return el->GetReal(e_.DataError);
}

bool CEvaluator::ElementBoolean(TExprTreeRecord* n) {
  CDataElement* el = ElementOf(n);
  const DWORD attribute = n->Kind == etAttribute ? Word(n, 3) : 0;
  if (Sub(n, 2) != nullptr) return el->GetArrayIExprBoolean(Sub(n, 2), attribute, e_.DataError, caller_, procedure_);
  if (attribute != 0) return el->GetAttributeBoolean(kWholeElement, attribute);
  return el->GetBoolean(e_.DataError);
}

void CEvaluator::ElementString(TExprTreeRecord* n, TDStringA*& out) {
  CDataElement* el = ElementOf(n);
  const DWORD attribute = n->Kind == etAttribute ? Word(n, 3) : 0;
  // The slot may hold text from earlier use; emptying it first means a getter that writes nothing
  // yields an empty string.
  utilkit::DStrAssignArray(out, 0, "");
  if (Sub(n, 2) != nullptr) el->GetArrayIExprString(Sub(n, 2), attribute, out, e_.DataError, caller_, procedure_);
  else if (attribute != 0) el->GetAttributeString(kWholeElement, attribute, out);
  else el->GetString(out, e_.DataError);
}

double CEvaluator::Range(TExprTreeRecord* n) {
  INT low = 0;
  INT high = 0;
  ElementOf(n)->GetArrayRange(low, high);
  return n->Kind == etLoindex ? low : high;
}

// Stores a reference argument in its element after a call, at the index recorded in indexes_ for
// that argument.
void CEvaluator::WriteBack(const TParameter& param, const qk_def::TValue& value, INT index) {
  param.DataElement->SetValueIndex(value, index, param.Attribute, caller_);
}

// Does not return. Checked operations, conversions and type tests use it to leave any depth of the
// walk at once, and the handler in EvaluateExpression receives it.
void CExpressionEngine::RaiseEvaluateFailure(DWORD code) { CEvaluateException ex;
  ex.Code = code;
  throw ex; }

// Determines the tree's class, takes the lock, walks the tree and stores the result. A failure
// inside the walk does not escape as a CEvaluateException: the value is left with type ecFailed,
// while EvaluateError keeps any code that was set.
void CExpressionEngine::EvaluateExpression(TExprTreeRecord* tree, DWORD wanted, qk_def::TValue& value, void* caller,
                                           void* procedure) {
  const DWORD cls = GetExpressionType(tree);
  // Both early exits come before the lock and the saved state, so they leave EvaluateError and the
  // timings untouched.
  if (cls == ecUnknown) {
    qk_def::DoneValue(&value);
    value.Type = ecUnknown;
    return;
  }
  if (wanted != ecUnknown && EncodeValueType(wanted) != cls) {
    qk_def::DoneValue(&value);
    value.Type = ecFailed;
    return;
  }
  // Everything taken here is put back on every way out.
  struct TRestore {
    CExpressionEngine& e;
    // The earlier state of efEvaluating, not simply zero, so that an evaluation running inside
    // another does not clear the outer one's flag.
    DWORD flagBit;
    std::uint32_t control;
    void* exception;
    DWORD depth;
    qk::LONGLONG start;
    ~TRestore() {
      e.PEvaluateException = exception;
      // Restoring also clears the status flags: needed only when the
      // evaluation changed the word or left a checked fault behind.
      if ((control & rtbase::kFloatMaskAll) != rtbase::kFloatMaskAll || RaisedFaults() != 0)
        rtbase::RestoreFloatExceptions(control);
      const qk::LONGLONG spent = rtbase::IntervalTicks(start, rtbase::ReadIntervalStamp());
      e.EvaluateTime1 += qk::ULONGLONG(spent);
      e.EvaluateTime2 += qk::ULONGLONG(spent);
      e.StringStackDepth = depth;
      e.Flags = (e.Flags & ~efEvaluating) | flagBit;
      // The lock goes last, after every shared field above has been put back.
      w32::LeaveCriticalSection(&e.EvaluateLock);
    }
  };
  w32::EnterCriticalSection(&EvaluateLock);
  // Built right after the lock is taken, so anything thrown later still releases it. The members
  // are read in declaration order, before the lines below change them.
  TRestore restore{*this, Flags & efEvaluating, rtbase::DisableFloatExceptions(), PEvaluateException,
                   StringStackDepth, rtbase::ReadIntervalStamp()};
  Flags |= efEvaluating;
  int frame = 0;
  // Points at a local of this call, so the destructor of restore has to put the old pointer back
  // before the frame is gone.
  PEvaluateException = &frame;
  // Flags from earlier code would otherwise be blamed on the first result that is zero or not
  // normal.
  ClearFaults();
  // Saved before the reset so that etLast_error can still see the previous code. The new code is
  // deliberately absent from TRestore: it stays for the caller and for the next evaluation.
  const DWORD saved = EvaluateError;
  EvaluateError = 0;
  // Declared after restore and so destroyed before it, which releases the argument values while
  // the lock is still held.
  CEvaluator ev(*this, caller, procedure, saved);
  try {
    switch (cls) {
      case ecBoolean: {
        // The walk finishes before the old value is released; the other two classes keep the same
        // order.
        const bool b = ev.Boolean(tree);
        qk_def::DoneValue(&value);
        qk_def::SetValueBoolean(&value, b);
        break;
      }
      case ecReal: {
        const double x = ev.Real(tree);
        qk_def::DoneValue(&value);
        qk_def::SetValueLongReal(&value, x);
        break;
      }
      case ecString: {
        const DWORD i = ev.String(tree);
        if (value.Type == ecString && value.String != nullptr) {
          // A caller that keeps its value gets the text in the same block.
          const char* chars = nullptr;
          DWORD len = 0;
          utilkit::DStrGet(ev.Entry(i), chars, len);
          utilkit::DStrAssignChars(value.String, chars != nullptr ? chars : "", len);
        } else {
          qk_def::DoneValue(&value);
          qk_def::SetValueDString(&value, ev.Entry(i));
          // The caller receives an empty string, never a null one, with type ecString.
          if (value.String == nullptr) qk_def::SetValueString(&value, 0, "");
        }
        break;
      }
      default:
        RaiseEvaluateFailure(efcWrongClass);
    }
  } catch (const CEvaluateException& f) {
    // Only these codes are logged here. The float, call and conversion failures raised in this
    // evaluator have logged their message before throwing, and a second entry would repeat it.
    switch (f.Code) {
      case efcWrongClass: Log(Text(qk_expr_::_Wrong_expression_type)); break;
      case efcPureVirtual: Log(Text(qk_expr_::_Pure_virtual_called)); break;
      case efcIndexType: Log(Text(qk_expr_::_Wrong_index_type)); break;
      default: break;
    }
    qk_def::DoneValue(&value);
    value.Type = ecFailed;
  }
}

}  // namespace qk_expr
