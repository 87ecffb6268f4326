// Shared readers of declaration text (see qk_data/reading.h).
#include "qk_data/reading.h"

#include <cstdio>
#include <string_view>

#include "qk_comp/compiler.h"
#include "qk_data/value.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"

namespace qk_data {

using qk_def::TValue;

// A null msg simply drops the text, so readers may be called without a message buffer.
void SetMessage(DWORD high, char* msg, const char* text) {
  if (msg) rtbase::StrAssign(high, msg, rtbase::StrLength(0xFFFF, text), text);
}

// The token is only looked at first (last argument true) and taken (false) once it matches, so on
// a mismatch it is still there for the caller.
bool ReadWord(qk_comp::CCompiler* c, DWORD high, char* msg, const char* word, const char* expected) {
  vtape::TToken t;
  if (!c->ReadToken(high, msg, t, true)) return false;
  if (t.Kind != vtape::tkIdentifier || std::string_view(t.Text) != word) {
    SetMessage(high, msg, expected);
    return false;
  }
  return c->ReadToken(high, msg, t, false);
}

// Unlike ReadWord, this takes the token before TokenToType judges it, so a refused token is no
// longer waiting in the input.
bool ReadTypeWord(qk_comp::CCompiler* c, DWORD high, char* msg, DWORD& type) {
  vtape::TToken t;
  if (!c->ReadToken(high, msg, t, false)) return false;
  return c->TokenToType(high, msg, t, type);
}

// On success a non-null tree belongs to the caller, who normally hands it to KeepTree; for the two
// words it stays null and ms alone carries the meaning.
bool ReadTimeValue(qk_comp::CCompiler* c, DWORD high, char* msg, DWORD& ms, qk_expr::TExprTreeRecord*& tree) {
  tree = nullptr;
  vtape::TToken t;
  if (!c->ReadToken(high, msg, t, true)) return false;
  // The words are tested on a token not yet taken, so anything else is still unread when the
  // constant expression is parsed below.
  if (t.Kind == vtape::tkIdentifier && (std::string_view(t.Text) == "infinite" || std::string_view(t.Text) == "undefined")) {
    ms = std::string_view(t.Text) == "infinite" ? kTimeInfinite : kTimeUndefined;
    return c->ReadToken(high, msg, t, false);
  }
  TValue v{};
  if (!c->ReadConstantExpressionToValue(high, msg, tree, v)) return false;
  if (!qk_def::IsNumericType(v.Type)) {
    qk_def::DoneValue(&v);
    SetMessage(high, msg, qk_err_::_Expected_number);
    return false;
  }
  ms = qk_expr::ValueToTimeMS(v);
  qk_def::DoneValue(&v);
  return true;
}

// Takes over the tree on every path: it is either stored in the slot or freed, so the caller must
// not free it afterwards. A null tree empties a real slot.
void KeepTree(qk_comp::CCompiler* c, qk_expr::TExprTreeRecord** slot, qk_expr::TExprTreeRecord* tree) {
  if (slot == nullptr || qk_expr::CDataElement::IsScratchExpressionSlot(slot)) {
    if (tree) c->FreeExpression(tree);
    return;
  }
  // The comparison matters when the slot already holds this tree: freeing it would leave the slot
  // pointing at released memory.
  if (*slot && *slot != tree) c->FreeExpression(*slot);
  *slot = tree;
}

// The source expression is preferred, so the text keeps the form it was declared in; the number is
// the fallback. Milliseconds are written as seconds: 1500 gives 1.5.
void AppendTimeText(qk_expr::CDataElement* e, DWORD ms, qk_expr::TExprTreeRecord* tree, DWORD high, char* text) {
  if (tree != nullptr && e->DescribeExpression(high, text, 0, tree)) return;
  char seconds[64];
  if (ms == kTimeInfinite)
    std::snprintf(seconds, sizeof seconds, "infinite");
  else if (ms == kTimeUndefined)
    std::snprintf(seconds, sizeof seconds, "undefined");
  else
    std::snprintf(seconds, sizeof seconds, "%.15g", double(ms) / 1000.0);
  rtbase::StrAppend(high, text, rtbase::StrLength(sizeof seconds - 1, seconds), seconds);
}

void AppendNumberText(qk_expr::CDataElement* e, qk::INT number, qk_expr::TExprTreeRecord* tree, DWORD high,
                      char* text) {
  if (tree != nullptr && e->DescribeExpression(high, text, 0, tree)) return;
  // The longest 32-bit number, -2147483648, takes 11 characters, so 16 hold it with its
  // terminating zero.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", number);
  rtbase::StrAppend(high, text, rtbase::StrLength(sizeof digits - 1, digits), digits);
}

// Keeps InitValue in step with the type, which ReadInitialValue relies on when it checks a
// declared value against it.
void SetElementType(qk_expr::CDataElement* e, DWORD type) {
  e->Type = type;
  qk_def::DoneValue(&e->InitValue);
  e->InitValue = TValue{};
  TValue zero{};
  qk_def::SetValueLongReal(&zero, 0.0);
  if (type == qk_def::vtString) {
    qk_def::SetValueString(&e->InitValue, 0, "");
  } else if (type == qk_def::vtBuffer) {
    // A buffer starts with its type alone and no contents.
    e->InitValue.Type = qk_def::vtBuffer;
  } else {
    // The remaining types start as the real number 0.0, converted to the wanted type.
    qk_def::CopyValue(&e->InitValue, zero);
    qk_expr::ConvertValue(type, &e->InitValue);
  }
}

bool ReadInitialValue(qk_expr::CDataElement* e, DWORD high, char* msg) {
  qk_comp::CCompiler* c = e->PExpressionEngine;
  qk_expr::TExprTreeRecord* tree = nullptr;
  TValue v{};
  if (!c->ReadConstantExpressionToValue(high, msg, tree, v)) return false;
  // An InitValue of type 0 accepts a value of whatever type.
  if (!qk_def::ValuesCompatible(v, e->InitValue) && e->InitValue.Type != 0) {
    qk_def::DoneValue(&v);
    SetMessage(high, msg, qk_err_::_Type_mismatch);
    return false;
  }
  KeepTree(c, &e->EditData()->Expressions[0], tree);
  // Conversion comes after the compatibility check, so it cannot hide a mismatch. An element of
  // type 0 leaves the value as the expression gave it.
  if (e->Type != 0 && v.Type != e->Type) qk_expr::ConvertValue(e->Type, &v);
  qk_def::DoneValue(&e->InitValue);
  // The contents of v pass to InitValue, so v must not be released here.
  e->InitValue = v;
  // One bit per attribute, 32 to a word: attribute 37 would be bit 5 of word 1.
  e->EditData()->GivenAttributes[vaInitValue / 32] |= 1u << (vaInitValue % 32);
  return true;
}

// Only kAttrDone counts as success; every other result of the element's reader becomes false.
bool ReadAttributeValue(qk_expr::CDataElement* e, DWORD high, char* msg, DWORD attribute) {
  return e->ReadAttributeData(high, msg, attribute, 0, false) == kAttrDone;
}

bool ReadOptionalComment(qk_expr::CDataElement* e, DWORD high, char* msg) {
  qk_comp::CCompiler* c = e->PExpressionEngine;
  vtape::TToken t;
  if (!c->ReadToken(high, msg, t, true) || t.Kind != vtape::tkComma) return true;
  // Takes the comma seen above; the next read then gets the string, which is mandatory once the
  // comma is there.
  c->ReadToken(high, msg, t, false);
  if (!c->ReadToken(high, msg, t, false)) return false;
  if (t.Kind != vtape::tkString) {
    SetMessage(high, msg, qk_err_::_Expected_string);
    return false;
  }
  e->SetCommentAddress(t.Text, t.Length);
  e->EditData()->GivenAttributes[vaComment / 32] |= 1u << (vaComment % 32);
  return true;
}

}  // namespace qk_data
