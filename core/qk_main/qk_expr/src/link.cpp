// Links: everything a by-reference parameter is asked is forwarded to the
// data element it is bound to.
#include "qk_expr/link.h"

#include <string>

#include "qk_attr/attributes.h"
#include "qk_expr/messages.h"
#include "qk_main/log.h"
#include "rtbase/str.h"

namespace qk_expr {

// Helpers of this file only (a named namespace: the library is built in
// unity batches).
namespace link_ {

// The warning and alarm limits, whose type is the target's.
constexpr DWORD kLoWarning = 103;
constexpr DWORD kHiWarning = 106;
constexpr DWORD kLoAlarm = 109;
constexpr DWORD kHiAlarm = 112;

// The answer of a read through a link that is not bound.
constexpr DWORD kNotBound = eeAttributeRead;

void NoMessage(char* msg) {
  if (msg != nullptr) msg[0] = '\0';
}

}  // namespace link_

using namespace link_;

void CLink::SetLinkTarget(CDataElement* target, bool fixed, INT index) {
  Kind = (Kind & ~kLinkKindMask) | (target->Kind & kLinkKindMask);
  RTFlags = (RTFlags & ~kLinkRTFlagsMask) | (target->RTFlags & kLinkRTFlagsMask);
  Target = target;
  FixedIndex = index;
  Fixed = fixed ? 1 : 0;
}

DWORD CLink::GetIdKind() { return kIdKindLink; }

bool CLink::GetSelf(CIdTreeElem*& elem) {
  if (Target != nullptr) return Target->GetSelf(elem);
  return CDataElement::GetSelf(elem);
}

CIdTreeElem* CLink::GetSelf2() { return Target != nullptr ? Target->GetSelf2() : CDataElement::GetSelf2(); }

void CLink::GetArrayRange(INT& low, INT& high) {
  if (Target != nullptr) Target->GetArrayRange(low, high);
}

bool CLink::IsValidIndex(INT index) { return Target != nullptr && Target->IsValidIndex(Forwarded(index)); }

bool CLink::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  if (Target != nullptr) return Target->IsValidAttribute(high, msg, attribute, type);
  switch (attribute) {
    case qk_attr::atValue:
    case qk_attr::atWriteValue:
      type = Type;
      return true;
    case kLoWarning:
    case kHiWarning:
    case kLoAlarm:
    case kHiAlarm:
      rtbase::StrAssign(high, msg, qk_err::High(qk_expr_::_Var_type_not_known), qk_expr_::_Var_type_not_known);
      return false;
    default:
      return true;
  }
}

bool CLink::MarkErrorString(DWORD high, char* msg, INT index, DWORD mark, qk::BYTE& flag) {
  if (Target == nullptr) return NoMessage(msg), false;
  return Target->MarkErrorString(high, msg, Forwarded(index), mark, flag);
}

bool CLink::MarkArrayErrorString(DWORD high, char* msg, INT from, INT to, DWORD mark, qk::BYTE& flag) {
  if (Target == nullptr) return NoMessage(msg), false;
  return Target->MarkArrayErrorString(high, msg, from, to, mark, flag);
}

bool CLink::GetValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index) {
  if (Target == nullptr) return NoMessage(msg), false;
  return Target->GetValueErrorString(high, msg, value, Forwarded(index));
}

bool CLink::SetValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                                bool* changed) {
  if (Target == nullptr) return NoMessage(msg), false;
  if (Target->Kind & dkOutput) return Target->SetValueErrorString(high, msg, value, Forwarded(index), mode, changed);
  char text[kMessageHigh + 1] = "";
  rtbase::StrAssign(kMessageHigh, text, qk_err::High(qk_expr_::_Var_targets_read_only_element),
                    qk_expr_::_Var_targets_read_only_element);
  char name[kLongNameTextHigh + 1] = "";
  rtbase::StrAppend(kMessageHigh, text, 1, " (");
  GetDisplayName(kLongNameTextHigh, name);
  rtbase::StrAppend(kMessageHigh, text, kLongNameTextHigh, name);
  rtbase::StrAppend(kMessageHigh, text, 3, " -> ");
  Target->GetDisplayName(kLongNameTextHigh, name);
  rtbase::StrAppend(kMessageHigh, text, kLongNameTextHigh, name);
  rtbase::StrAppend(kMessageHigh, text, 0, ")");
  qk_main::AddLogError(qk_main::kLogRuntimeError, kMessageHigh, text);
  return true;
}

DWORD CLink::GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index, DWORD attribute) {
  if (Target == nullptr) return NoMessage(msg), 0;
  return Target->GetAttributeErrorString(high, msg, value, Forwarded(index), attribute);
}

DWORD CLink::SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                     DWORD attribute) {
  if (Target == nullptr) return NoMessage(msg), 0;
  return Target->SetAttributeErrorString(high, msg, value, Forwarded(index), attribute);
}

double CLink::GetReal(DWORD& error) {
  if (Target == nullptr) return error = kNotBound, 0.0;
  return Target->IsArray() ? Target->GetArrayIndexReal(FixedIndex, error) : Target->GetReal(error);
}

bool CLink::GetBoolean(DWORD& error) {
  if (Target == nullptr) return error = kNotBound, false;
  return Target->IsArray() ? Target->GetArrayIndexBoolean(FixedIndex, error) : Target->GetBoolean(error);
}

void CLink::GetString(vdstr::TDStringA*& str, DWORD& error) {
  if (Target == nullptr) {
    error = kNotBound;
    return;
  }
  if (Target->IsArray())
    Target->GetArrayIndexString(FixedIndex, str, error);
  else
    Target->GetString(str, error);
}

double CLink::GetArrayIndexReal(INT index, DWORD& error) {
  if (Target == nullptr) return error = kNotBound, 0.0;
  return Target->GetArrayIndexReal(Forwarded(index), error);
}

bool CLink::GetArrayIndexBoolean(INT index, DWORD& error) {
  if (Target == nullptr) return error = kNotBound, false;
  return Target->GetArrayIndexBoolean(Forwarded(index), error);
}

void CLink::GetArrayIndexString(INT index, vdstr::TDStringA*& str, DWORD& error) {
  if (Target == nullptr) {
    error = kNotBound;
    return;
  }
  Target->GetArrayIndexString(Forwarded(index), str, error);
}

}  // namespace qk_expr
