// The data element base: construction state, end and the plain slots.
#include "qk_expr/element.h"

#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace {

// The time code of a period or offset that is not given (take the default).
constexpr DWORD kUndefinedTime = 0xFFFFFFFEu;

void FreeString(vdstr::TDStringA*& s) {
  if (s == nullptr) return;
  void* p = s;
  rtbase::StorageFree(p);
  s = nullptr;
}

void FreeValue(qk_def::TValue*& v) {
  if (v == nullptr) return;
  qk_def::DoneValue(v);
  void* p = v;
  rtbase::StorageFree(p);
  v = nullptr;
}

}  // namespace

DWORD CDataElement::GetIdKind() { return kIdKindDataElement; }

void CDataElement::Done() {
  // A buffer element's initial value holds its element type and length in
  // the data bytes, not a block.
  if (InitValue.Type == qk_def::vtBuffer)
    InitValue.Type = qk_def::vtEmpty;
  else
    qk_def::DoneValue(&InitValue);
  FreeString(Comment);
  FreeString(Mask);
  FreeString(User0);
  FreeString(User1);
  FreeValue(DeadBand);
  FreeValue(LoRange);
  FreeValue(HiRange);
  FreeValue(LoLimit);
  FreeValue(HiLimit);
  CIdTreeElem::Done();
}

bool CDataElement::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  const DWORD a = attribute;
  if ((a >= 2 && a <= 26) || (a >= 28 && a <= 30) || (a >= 32 && a <= 34) || (a >= 40 && a <= 42) ||
      a == 140 || a == 141 || a == 145)
    return true;
  if (a == 31 || a == 133) {
    type = Type;
    return true;
  }
  if ((a == 35 || a == 36) && (Kind & dkArray)) return true;
  if ((a == 37 || (a >= 43 && a <= 46)) && qk_def::IsNumericType(Type)) return true;
  rtbase::StrAssign(high, msg, qk_err::High(qk_err_::_is_not_defined_for_specified_dataelement),
                    qk_err_::_is_not_defined_for_specified_dataelement);
  return false;
}

bool CDataElement::GetPeriod1(DWORD& period, DWORD&) {
  period = kUndefinedTime;
  return false;
}

bool CDataElement::GetPeriod2(DWORD& period, DWORD&) {
  period = kUndefinedTime;
  return false;
}

namespace {

// The link field of a chain kind, or null for a kind without one.
CIdTreeElem** ElementChainLink(CDataElement& e, DWORD chain) {
  switch (chain) {
    case dechActivate:
    case dechChange:
      return &e.PNextToActivateOrInitialize;
    case dechBackup:
      return &e.PNextInSectionToBackup;
    default:
      return nullptr;
  }
}

}  // namespace

bool CDataElement::IsChained(DWORD chain) {
  return (chain == dechActivate || chain == dechChange) && PNextToActivateOrInitialize != kNotChained;
}

void CDataElement::SetChainNext(DWORD chain, CDataElement* next) {
  if (CIdTreeElem** link = ElementChainLink(*this, chain)) *link = next == kNotChainedElement ? kNotChained : next;
}

bool CDataElement::GetChainNext(DWORD chain, CDataElement*& next) {
  CIdTreeElem** link = ElementChainLink(*this, chain);
  if (link == nullptr || *link == nullptr || *link == kNotChained) return false;
  next = static_cast<CDataElement*>(*link);
  return true;
}

}  // namespace qk_expr
