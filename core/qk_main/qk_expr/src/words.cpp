// The words of the expression language and the arity groups of node kinds.
#include <cstring>

#include "qk_expr/tree.h"

#include "qk_err/messages.h"
#include "rtbase/str.h"
#include "rtbase/trace.h"

#include <atomic>
#include <string>

namespace qk_expr {

namespace {

constexpr DWORD R = ecReal;
constexpr DWORD S = ecString;
// This bit is added to an operand's class, as in S | F for the second operand of item, insert,
// replace and subst.
constexpr DWORD F = kWordFactor;

// Each row holds the text, the node kind, the operand classes in order and the result class; pow,
// for example, takes two reals and gives a real. The rows of and, or, xor and not carry no operand
// classes and a result of 0, so nothing about their types can be read here.
const TWordInfo kWords[] = {
    {"sqrt", etSqrt, {R}, R},     {"sin", etSin, {R}, R},       {"cos", etCos, {R}, R},
    {"tan", etTan, {R}, R},       {"asin", etAsin, {R}, R},     {"acos", etAcos, {R}, R},
    {"atan", etAtan, {R}, R},     {"sinh", etSinh, {R}, R},     {"cosh", etCosh, {R}, R},
    {"tanh", etTanh, {R}, R},     {"pow", etPow, {R, R}, R},    {"atan2", etAtan2, {R, R}, R},
    {"min2", etMin2, {R, R}, R},  {"max2", etMax2, {R, R}, R},  {"log", etLog, {R}, R},
    {"ln", etLn, {R}, R},         {"exp", etExp, {R}, R},       {"abs", etAbs, {R}, R},
    {"sgn", etSgn, {R}, R},       {"bitset", etBitset, {R, R}, R}, {"bitclr", etBitclr, {R, R}, R},
    {"bitget", etBitget, {R, R}, R}, {"bitand", etBitand, {R, R}, R}, {"bitor", etBitor, {R, R}, R},
    {"bitxor", etBitxor, {R, R}, R}, {"bitnot", etBitnot, {R}, R}, {"bitshr", etBitshr, {R, R}, R},
    {"bitshl", etBitshl, {R, R}, R}, {"pos", etPos, {S, S}, R}, {"length", etLength, {S}, R},
    {"val", etVal, {S, R}, R},    {"ord", etOrd, {S}, R},       {"round", etRound, {R}, R},
    {"round2", etRound2, {R, R}, R}, {"rand", etRand, {}, R},   {"last_error", etLast_error, {}, R},
    {"floor", etFloor, {R}, R},   {"ceil", etCeil, {R}, R},     {"frac", etFrac, {R}, R},
    {"trunc", etTrunc, {R}, R},   {"and", etAnd, {}, 0},        {"or", etOr, {}, 0},
    {"xor", etXor, {}, 0},        {"not", etNot, {}, 0},        {"concat", etConcat, {S, S}, S},
    {"slice", etSlice, {S, R, R}, S}, {"item", etItem, {S, S | F, R}, S},
    {"insert", etInsert, {S, S | F, R}, S}, {"delete", etDelete, {S, R, R}, S},
    {"replace", etReplace, {S, S | F, R}, S}, {"subst", etSubst, {S, S | F, S}, S},
    {"str", etStr, {R, R}, S},    {"stre", etStre, {R, R}, S},  {"strf", etStrf, {R, S}, S},
    {"char", etChar, {R}, S},     {"caps", etCaps, {S}, S},     {"lows", etLows, {S}, S},
    {"ltrim", etLtrim, {S}, S},   {"rtrim", etRtrim, {S}, S},   {"trim", etTrim, {S}, S},
    {"loindex", etLoindex, {}, R}, {"hiindex", etHiindex, {}, R}, {"true", etTrue, {}, ecBoolean},
    {"false", etFalse, {}, ecBoolean},
};

}  // namespace

// The text needs no terminator, because the length is compared first and exactly that many bytes
// are read. "sin" with length 3 therefore does not stop at "sinh", and matching is case-sensitive.
// The result points into the static table and must not be freed.
const TWordInfo* FindWord(const char* text, DWORD length) {
  for (const TWordInfo& w : kWords)
    if (std::strlen(w.Text) == length && std::memcmp(w.Text, text, length) == 0) return &w;
  return nullptr;
}

// Operators such as etAdd have no row, so a caller must be ready for nullptr.
const TWordInfo* WordOfKind(DWORD kind) {
  for (const TWordInfo& w : kWords)
    if (w.Kind == kind) return &w;
  return nullptr;
}

// The ranges rely on the order of the enumerators, not on the order of kWords. A two-operand kind
// inserted between etFloor and etTrunc would count as unary here.
bool IsUnaryKind(DWORD k) {
  return (k >= etSqrt && k <= etTanh) || (k >= etLog && k <= etSgn) || k == etBitnot || k == etLength ||
         k == etOrd || k == etRound || (k >= etFloor && k <= etTrunc) || (k >= etChar && k <= etTrim) ||
         k == etNot;
}

bool IsBinaryKind(DWORD k) {
  return (k >= etAdd && k <= etMod) || (k >= etPow && k <= etMax2) || (k >= etBitset && k <= etBitxor) ||
         k == etBitshr || k == etBitshl || k == etPos || k == etVal || k == etRound2 ||
         (k >= etEq && k <= etXor) || k == etConcat || (k >= etStr && k <= etStrf);
}

bool IsTernaryKind(DWORD k) { return k >= etSlice && k <= etSubst; }

// Narrower than IsBinaryKind: function words such as etPow are refused, and etAdd and etSub pass
// only when W[1] is nonzero.
bool IsBinaryOperator(const TExprTreeRecord* n) {
  if (n == nullptr) return false;
  const DWORD k = n->Kind;
  if (k == etAdd || k == etSub) return n->W[1] != 0;
  return (k >= etMul && k <= etMod) || (k >= etEq && k <= etXor);
}

void SayText(DWORD high, char* buf, const char* text, DWORD length) {
  // StrAssign takes the highest index of the text, and length - 1 would wrap to 0xFFFFFFFF for an
  // empty one.
  if (length == 0) {
    buf[0] = 0;
    return;
  }
  rtbase::StrAssign(high, buf, length - 1, text);
}

// The class is compared as a whole; a value equal to none of the three leaves buf as the caller
// had it.
void SayCollision(DWORD high, char* buf, DWORD cls) {
  if (cls == ecBoolean) SayRecord(high, buf, qk_err_::_Expected_boolean_type);
  else if (cls == ecReal) SayRecord(high, buf, qk_err_::_Expected_real_type);
  else if (cls == ecString) SayRecord(high, buf, qk_err_::_Expected_string_type);
}

namespace {
std::atomic<DWORD> assertions{0};
}

// Counts and traces, then returns, so the caller runs on after a failed assertion. The expression
// must not be null, since it is appended to a std::string.
void AssertionFailed(const char* expression) {
  ++assertions;
  const std::string s = std::string("qk_expr: ") + expression;
  rtbase::TraceStr(DWORD(s.size()), s.c_str());
}

DWORD AssertionCount() { return assertions; }

// Everything that is not unary gets 4, including kinds with three operands or none.
int ClassWord(DWORD kind) { return IsUnaryKind(kind) ? 2 : 4; }

}  // namespace qk_expr
