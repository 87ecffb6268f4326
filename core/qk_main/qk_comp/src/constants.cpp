// Constants of the source: one token taken as a typed constant (a literal
// or a named constant, plain or qualified by its module), a constant
// written back by its name, and the constant expressions evaluated while
// compiling.
#include <cmath>
#include <string_view>

#include "bounded.h"
#include "qk_comp/compiler.h"
#include "qk_comp/messages.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"

namespace qk_comp {

namespace {

using bounded::Put;

// The longest constant name looked up (module "." name).
constexpr DWORD kConstantNameHigh = 127;

// The range test relies on vtCard8 to vtLongReal standing together in the enumeration; vtNumber
// and vtInteger lie outside that test and are named singly. The answer decides whether a named
// constant is converted to the wanted type or just checked for compatibility.
bool IsNumericWanted(DWORD t) { return (t >= qk_def::vtCard8 && t <= qk_def::vtLongReal) || t == qk_def::vtNumber || t == qk_def::vtInteger; }

// What a token that cannot be the wanted constant is expected to be.
void PutExpectedConstant(DWORD high, char* errorText, DWORD wanted) {
  using namespace qk_err_;
  // Boolean and text have their own messages; whatever else is wanted, vtUnknown included, gets
  // the numeric one.
  if (wanted == qk_def::vtBoolean) Put(high, errorText, _Expected_boolean);
  else if (wanted == qk_def::vtString) Put(high, errorText, _Expected_constant_text_value);
  else Put(high, errorText, _Expected_constant_numeric_value);
}

// A long real's whole part toward zero, its low 32 bits; NaN and the
// infinities give 0.
DWORD LowBits(double x) {
  // Two to the power 32, which a double holds exactly, so the wrap below adds no rounding error.
  constexpr double kTwo32 = 4294967296.0;
  // The finite test comes first because converting NaN or an infinity to DWORD is undefined. fmod
  // keeps the sign of its argument: 4294967297.9 gives 1, while -1.5 gives -1.
  double whole = std::isfinite(x) ? std::fmod(std::trunc(x), kTwo32) : 0.0;
  // Moves a negative remainder into the DWORD range: -1 becomes 4294967295, the bit pattern of a
  // signed -1.
  if (whole < 0) whole += kTwo32;
  return DWORD(whole);
}

}  // namespace

// An index past the table gives null, which ConstantValueToString takes as "no name, print the
// value".
qk_expr::CDataElement* CCompiler::ConstantElement(DWORD constRef) const {
  return constRef < constants_.size() ? constants_[constRef] : nullptr;
}

// A reference is the position in constants_, so entries must keep their places for as long as
// references are in use. Elements are compared by address, and asking again for the same one gives
// the same index.
DWORD CCompiler::ConstantReference(qk_expr::CDataElement* element) {
  for (DWORD i = 0; i < constants_.size(); ++i)
    if (constants_[i] == element) return i;
  constants_.push_back(element);
  return DWORD(constants_.size() - 1);
}

// False means that the token could not start a constant, or that no identifier followed the point,
// with the message in errorText. True means that the token was dealt with, which includes errors
// already put into the compile error list; value is then mostly empty and constRef stays kLiteral.
// After true for a name, the last identifier is still unread, and token holds it.
bool CCompiler::TokenToConstantValue(DWORD high, char* errorText, vtape::TToken& token, DWORD wanted,
                                     bool allowConstants, qk_def::TValue& value, DWORD& constRef) {
  using namespace qk_err_;
  // The old content is overwritten without DoneValue, so value must not own anything on entry.
  value = qk_def::TValue{};
  constRef = kLiteral;
  bool taken = true;
  auto report = [&](DWORD messageHigh, const char* message) {
    AddCompileError2(-1, 0, 0, nullptr, messageHigh, message);
  };
  const std::string_view text(token.Text, token.Length);

  if (token.Kind == vtape::tkString) {
    if (wanted == qk_def::vtString) qk_def::SetValueString(&value, token.Length, token.Text);
    else taken = false;
  } else if (token.Kind == vtape::tkNumber) {
    // Stays false until a conversion succeeds, so a failed conversion ends in the bad number
    // report below.
    bool ok = false;
    if (wanted >= qk_def::vtCard8 && wanted <= qk_def::vtInt32) {
      const DWORD n = rtbase::StrToCard(token.Length, token.Text, 10, ok);
      if (ok) {
        // A signed type takes the same bit pattern (no minus sign is part
        // of a number token).
        const std::int32_t i = std::int32_t(n);
        // The unsigned types come before the signed ones in the enumeration, so this one
        // comparison picks the source type. With digits read as 4294967295, a signed type is given
        // -1.
        if (wanted <= qk_def::vtCard32) qk_def::SetValueType(&value, 0, wanted, qk_def::vtCard32, &n);
        else qk_def::SetValueType(&value, 0, wanted, qk_def::vtInt32, &i);
      }
    } else if (wanted == qk_def::vtReal || wanted == qk_def::vtLongReal) {
      const double x = rtbase::StrToReal(token.Length, token.Text, ok);
      if (ok) qk_def::SetValueType(&value, 0, wanted, qk_def::vtLongReal, &x);
    } else {
      // The digits are not at fault here, the wanted type is. Setting ok holds back the bad number
      // message and leaves the type message at the end to be reported.
      ok = true;
      taken = false;
    }
    if (!ok) {
      report(qk_err::High(qk_comp_::_Bad_number), qk_comp_::_Bad_number);
      taken = false;
    }
  } else if (token.Kind == vtape::tkIdentifier && wanted == qk_def::vtBoolean && (text == "true" || text == "false")) {
    qk_def::SetValueBoolean(&value, text == "true");
  } else if (token.Kind == vtape::tkIdentifier) {
    char name[kConstantNameHigh + 1];
    rtbase::StrAssign(kConstantNameHigh, name, token.Length, token.Text);
    // Kept so that the source can be wound back, since finding a point after the identifier means
    // reading past that identifier.
    const DWORD before = PSourceText ? PSourceText->GetReadOutPos() : 0;
    vtape::TToken t;
    ReadToken(high, errorText, t, false);  // the identifier
    if (ReadToken(high, errorText, t, true) && t.Kind == vtape::tkPoint) {
      ReadToken(high, errorText, t, false);
      if (!ReadToken(high, errorText, t, true) || t.Kind != vtape::tkIdentifier) {
        // Puts the source back before the first identifier, so a failed qualified name leaves the
        // position as it was on entry.
        SeekTo(before);
        Put(high, errorText, _Expected_identifier);
        return false;
      }
      rtbase::StrAppend(kConstantNameHigh, name, 1, ".");
      rtbase::StrAppend(kConstantNameHigh, name, t.Length, t.Text);
      token = t;  // the caller's consuming read takes the second identifier
    } else {
      // No point follows, so the identifier is given back for the caller's own consuming read.
      SeekTo(before);
    }
    // The lookup writes into its own buffer, so errorText is not touched by a name that is not
    // found; the message reported depends on the wanted type instead.
    char lookupError[256] = "";
    DWORD found = 0;
    qk_expr::CDataElement* e =
        IdentifyDataElement(sizeof lookupError - 1, lookupError, kConstantNameHigh, name, found);
    if (!e) {
      if (wanted == qk_def::vtBoolean) report(qk_err::High(_Expected_boolean), _Expected_boolean);
      else if (wanted == qk_def::vtString) report(qk_err::High(_Expected_constant_text_value), _Expected_constant_text_value);
      else report(qk_err::High(_Expected_constant_numeric_value), _Expected_constant_numeric_value);
      return true;
    }
    // The name exists but is not a constant. This is reported with separate texts, and the
    // function returns before any value is read from the element.
    if (!(e->Kind & qk_expr::dkConst)) {
      if (wanted == qk_def::vtBoolean) report(qk_err::High(_Expected_T_F_Element), _Expected_T_F_Element);
      else if (wanted == qk_def::vtString)
        report(qk_err::High(_Expected_constant_text_value_Element), _Expected_constant_text_value_Element);
      else report(qk_err::High(_Expected_constant_numeric_value_Element), _Expected_constant_numeric_value_Element);
      return true;
    }
    e->GetValueIndex(value, qk_expr::kWholeElement, 0, nullptr);
    // A numeric type converts the value in place, so the caller gets it in the wanted type. For
    // other types the value is kept as it is and must already be compatible.
    const bool fits = IsNumericWanted(wanted) ? qk_expr::ConvertNumericValue(wanted, &value)
                                              : bool(qk_def::ValueCompatible(value, wanted));
    // The value is released before it is cleared, since clearing alone would lose what it owns.
    // The mismatch is reported here, and the message for the wanted type follows below.
    if (!fits) {
      qk_def::DoneValue(&value);
      value = qk_def::TValue{};
      report(qk_err::High(_Type_mismatch), _Type_mismatch);
      taken = false;
    }
    // Reporting does not clear taken: the error is recorded, yet value and constRef are still
    // filled in.
    if (!allowConstants) report(qk_err::High(_Constant_is_not_allowed), _Constant_is_not_allowed);
    if (taken) constRef = ConstantReference(e);
  } else {
    PutExpectedConstant(high, errorText, wanted);
    return false;
  }

  if (!taken) {
    switch (wanted) {
      case qk_def::vtBoolean: report(qk_err::High(_Expected_T_F), _Expected_T_F); break;
      case qk_def::vtCard32: report(qk_err::High(_Expected_cardinal), _Expected_cardinal); break;
      case qk_def::vtInt32: report(qk_err::High(_Expected_integer), _Expected_integer); break;
      case qk_def::vtLongReal: report(qk_err::High(_Expected_real), _Expected_real); break;
      case qk_def::vtString: report(qk_err::High(_Expected_string), _Expected_string); break;
      default:
        if (IsNumericWanted(wanted)) report(qk_err::High(_Expected_number), _Expected_number);
        else report(high, errorText);
    }
  }
  return true;
}

// The name wins over the value, so a constant taken by name is written back as that name even
// though its value is known. The error buffer is not used, and the result is true in both cases.
bool CCompiler::ConstantValueToString(DWORD, char*, const qk_def::TValue& value, DWORD constRef, DWORD outHigh,
                                      char* out) {
  if (qk_expr::CDataElement* e = ConstantElement(constRef)) e->GetDisplayName(outHigh, out);
  else qk_expr::ValueToString(value, outHigh, out);
  return true;
}

namespace {

// Reads an expression of the type, checks that it is constant and
// evaluates it into value; false with the message (the tree freed).
template <class TEngine>
bool EvaluateConstant(TEngine& engine, DWORD high, char* msg, DWORD type, qk_expr::TExprTreeRecord*& read,
                      qk_def::TValue& value) {
  read = engine.ReadExpression(high, msg, type);
  if (!read) return false;
  // An expression that is not constant is never evaluated; it is marked vtNotAValue so that it
  // shares the failure path with an evaluation that gives no value.
  if (engine.IsConstantExpression(read)) engine.EvaluateExpression(read, type, value, nullptr, nullptr);
  else value.Type = qk_def::vtNotAValue;
  if (value.Type == qk_def::vtNotAValue || value.Type == qk_def::vtEmpty) {
    qk_def::DoneValue(&value);
    value = qk_def::TValue{};
    Put(high, msg, qk_err_::_Expected_constant_expression);
    // The caller returns at once on false and does not hand out the tree, so it has to be freed
    // here.
    engine.FreeExpression(read);
    read = nullptr;
    return false;
  }
  return true;
}

}  // namespace

// The tree is kept for editing; a running application needs only the value.
#define QK_HAND_OUT_TREE()          \
  if (Flags & kModeRunBuild) {      \
    FreeExpression(read);           \
    read = nullptr;                 \
  }                                 \
  tree = read;                      \
  return true

bool CCompiler::ReadConstantExpressionToBoolean(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                                BYTE& result) {
  qk_def::TValue v{};
  qk_expr::TExprTreeRecord* read = nullptr;
  if (!EvaluateConstant(*this, high, msg, qk_def::vtBoolean, read, v)) return false;
  // The result is stored as exactly 1 or 0. On failure neither result nor tree is changed, which
  // holds for the readers below as well.
  result = v.Boolean ? 1 : 0;
  qk_def::DoneValue(&v);
  QK_HAND_OUT_TREE();
}

bool CCompiler::ReadConstantExpressionToCardinal(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                                 DWORD& result) {
  qk_def::TValue v{};
  qk_expr::TExprTreeRecord* read = nullptr;
  // Evaluated as a long real and cut afterwards, so fractions and values out of range are
  // accepted: 300.7 gives 300 and -1 gives 4294967295.
  if (!EvaluateConstant(*this, high, msg, qk_def::vtLongReal, read, v)) return false;
  result = LowBits(v.LongReal);
  QK_HAND_OUT_TREE();
}

bool CCompiler::ReadConstantExpressionToInteger(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                                INT& result) {
  qk_def::TValue v{};
  qk_expr::TExprTreeRecord* read = nullptr;
  if (!EvaluateConstant(*this, high, msg, qk_def::vtLongReal, read, v)) return false;
  // Reads the low 32 bits as signed: -1 passes through 4294967295 and comes back as -1, while
  // 2147483648 wraps to -2147483648.
  result = INT(LowBits(v.LongReal));
  QK_HAND_OUT_TREE();
}

bool CCompiler::ReadConstantExpressionToLongReal(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                                 double& result) {
  qk_def::TValue v{};
  qk_expr::TExprTreeRecord* read = nullptr;
  if (!EvaluateConstant(*this, high, msg, qk_def::vtLongReal, read, v)) return false;
  // Passed on unrounded. EvaluateConstant checks the type of the value and not its size, so an
  // infinity or NaN would get through.
  result = v.LongReal;
  QK_HAND_OUT_TREE();
}

bool CCompiler::ReadConstantExpressionToString(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                               DWORD resultHigh, char* result) {
  qk_def::TValue v{};
  qk_expr::TExprTreeRecord* read = nullptr;
  if (!EvaluateConstant(*this, high, msg, qk_def::vtString, read, v)) return false;
  // The text must be copied out before DoneValue releases the value that holds it.
  qk_expr::ValueToString(v, resultHigh, result);
  qk_def::DoneValue(&v);
  QK_HAND_OUT_TREE();
}

bool CCompiler::ReadConstantExpressionToDString(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                                vdstr::TDStringA*& result) {
  qk_def::TValue v{};
  qk_expr::TExprTreeRecord* read = nullptr;
  if (!EvaluateConstant(*this, high, msg, qk_def::vtString, read, v)) return false;
  qk_expr::ValueToDString(v, result);
  qk_def::DoneValue(&v);
  QK_HAND_OUT_TREE();
}

bool CCompiler::ReadConstantExpressionToValue(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                              qk_def::TValue& result) {
  qk_expr::TExprTreeRecord* read = nullptr;
  qk_def::TValue v{};
  // vtUnknown leaves the type open, so the result carries whatever type the expression has.
  if (!EvaluateConstant(*this, high, msg, qk_def::vtUnknown, read, v)) return false;
  // The old result is released only once the new value is certain, so a failed read leaves it
  // intact. The assignment then hands over what v owns, which is why v gets no DoneValue.
  qk_def::DoneValue(&result);
  result = v;
  QK_HAND_OUT_TREE();
}

#undef QK_HAND_OUT_TREE

}  // namespace qk_comp
