// Data elements seen from an instrument: the list of elements its
// expressions use (what Prepare requests before the action), and the kit
// with which plug-in code marks, reads and writes elements by reference,
// with the checks for references of no element, elements of another
// compiler and writes while the application starts.
#include <algorithm>
#include <iterator>

#include "qk_attr/attributes.h"
#include "qk_comp/acl.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_main/log.h"
#include "qk_main/session.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/messages.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_vinst {

namespace {

// The attributes an instrument may have read for it before its action.
constexpr DWORD kReadableAttributes[] = {30,  34,  37,  40,  41,  43,  44,  45,  46,  53,  54,  56,  78,  94,  97,
                                         98,  103, 106, 109, 112, 123, 124, 125, 126, 127, 128, 129, 142, 143};

// A data-driven instrument that is ready hears about changes of what it reads.
constexpr DWORD kNotifiedStates = sfReady | sfDataDriven;
// A communicated element that is an array.
constexpr DWORD kCommunicatedArray = qk_expr::dkReadableOnDemand | qk_expr::dkArray;
// What the engine may find in an index expression for the instrument to
// prepare its input after its procedures: elements of local sections that
// are no variables, constants of global sections, and the invariant bit.
constexpr DWORD kIndexWithoutOwnData = 0x10003;

// A procedure is being read outside the data-driven activation.
bool ReadingProcedureOnly(DWORD optionFlags) {
  return (optionFlags & ofReadingProcedure) && !(optionFlags & ofReadingDataDrivenActivate);
}

bool IsRemote(qk_expr::CDataElement* element) {
  qk_expr::CDataElementSection* section = element->DataSection();
  return section && (section->StateFlags & qk_expr::sfRemoteSection) != 0;
}

// The attribute index the Set and Get operations pass: only with an attribute given.
DWORD AccessAttribute(const qk_expr::TDELongHandle& reference) {
  return (qk_expr::GetDEKind(reference) & qk_expr::rfAttribute) ? qk_attr::GetAttributeIndex1(reference) : 0;
}

}  // namespace

bool ReadableAttribute(DWORD attribute) {
  return std::find(std::begin(kReadableAttributes), std::end(kReadableAttributes), attribute) !=
         std::end(kReadableAttributes);
}

void CInstrument::AddToDataElementList(DWORD flags, qk_expr::CDataElement* element, DWORD attribute,
                                       qk_expr::TExprTreeRecord* indexExpr) {
  if (!element) return;
  const DWORD attr = attribute & deAttributeMask;
  // Elements that need not be read before the action: while a procedure
  // is read outside the data-driven activation, written ones, whole
  // arrays, and attributes that cannot be requested.
  const bool notRead = ReadingProcedureOnly(OptionFlags) || (flags & deWriteOnly) ||
                       ((flags & deRead) && element->IsArray() && !indexExpr) || (attr != 0 && !ReadableAttribute(attr));
  if (notRead)
    flags |= deNotBeforeAction;
  else
    flags &= ~deNotBeforeAction;
  flags &= ~deAttributeMask;
  // Items of an array are listed once per index expression; any other
  // element once.
  if (!element->IsArray()) {
    for (vlist::CListElem* e = DataElementList.first; e; e = e->next) {
      auto* d = static_cast<CDataElementListElem*>(e);
      if (d->PElement != element || (d->Flags & deAttributeMask) != attr) continue;
      // An element first listed as written only is read now: it may have
      // to tell the instrument about its changes.
      if (!(d->Flags & deRead)) RegisterForChanges(element, flags, attr);
      if ((d->Flags | flags) & deRead) {
        const bool bothSkip = (d->Flags & deNotBeforeAction) && (flags & deNotBeforeAction);
        d->Flags = ((d->Flags | flags) & ~deNotBeforeAction) | (bothSkip ? deNotBeforeAction : 0);
      } else {
        d->Flags |= flags;
      }
      return;
    }
  }
  auto* d = utilkit::StorageNew<CDataElementListElem>();
  d->Flags = flags | attr;
  d->PElement = element;
  d->IndexExpr = indexExpr;
  DataElementList.Append(d);
  // A communicated array item whose index the engine can tell without the
  // instrument's own data: the instrument prepares its input after its
  // procedures.
  if (!(StateFlags & sfPrepareAfterProcedures) && !(OptionFlags & ofReadingProcedure) &&
      (element->Kind & kCommunicatedArray) == kCommunicatedArray && indexExpr && PCompiler) {
    DWORD info = 0;
    PCompiler->GetExpressionInfo(indexExpr, info, nullptr);
    if (!(info & ~kIndexWithoutOwnData)) StateFlags |= sfPrepareAfterProcedures;
  }
  RegisterForChanges(element, flags, attr);
}

void CInstrument::RegisterForChanges(qk_expr::CDataElement* element, DWORD flags, DWORD attribute) {
  if ((StateFlags & kNotifiedStates) != kNotifiedStates || ReadingProcedureOnly(OptionFlags) || !(flags & deRead) ||
      attribute != 0 || (InstrumentOptions & ioNoNotification))
    return;
  qk_expr::CIdSection* section = element->GetSourceSection2();
  if (section && (section->SectionKind & qk_expr::skGlobal)) element->RegisterInstrumentToNotify(this);
}

// --- The kit ------------------------------------------------------------------------------------

namespace {

// The element of a reference the instrument may use: null for none; a
// foreign one reports text and answers null.
template <std::size_t N>
qk_expr::CDataElement* OwnElement(CInstrument* instrument, const qk_expr::TDELongHandle& reference,
                                  const char (&text)[N]) {
  if (reference == qk_expr::kEmptyReference) return nullptr;
  qk_expr::CDataElement* element = qk_expr::GetDEElem(reference);
  if (!element) return nullptr;
  if (element->PExpressionEngine != instrument->PCompiler) {
    qk_main::RuntimeError(instrument->PCompiler, sizeof instrument->Name.Text - 1, instrument->Name.Text, N - 1, text);
    return nullptr;
  }
  return element;
}

}  // namespace

DWORD CInstrument::GetDataElementType(const qk_expr::TDELongHandle& reference) {
  if (reference == qk_expr::kEmptyReference) return qk_def::vtNotAValue;
  qk_expr::CDataElement* element = qk_expr::GetDEElem(reference);
  if (!element || element->PExpressionEngine != PCompiler) return qk_def::vtNotAValue;
  return element->Type;
}

bool CInstrument::MarkDataElementIndex(const qk_expr::TDELongHandle& reference, INT index) {
  qk_expr::CDataElement* e = OwnElement(this, reference, qk_vinst_::_Internal_MarkDataElementIndex);
  if (!e) return false;
  e->MarkIndex(index, qk_attr::GetAttributeIndex1(reference), this);
  return true;
}

bool CInstrument::MarkDataElement(const qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord* indexExpr) {
  qk_expr::CDataElement* e = OwnElement(this, reference, qk_vinst_::_Internal_MarkDataElement);
  if (!e) return false;
  e->MarkIExpr(indexExpr, qk_attr::GetAttributeIndex1(reference), this, nullptr);
  return true;
}

bool CInstrument::MarkRangeIndex(const qk_expr::TDELongHandle& reference, INT from, INT to) {
  qk_expr::CDataElement* e = OwnElement(this, reference, qk_vinst_::_Internal_MarkRangeIndex);
  if (!e) return false;
  e->MarkRangeIndex(from, to, qk_attr::GetAttributeIndex1(reference), this);
  return true;
}

bool CInstrument::MarkRange(const qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord* from,
                            qk_expr::TExprTreeRecord* to) {
  qk_expr::CDataElement* e = OwnElement(this, reference, qk_vinst_::_Internal_MarkRange);
  if (!e) return false;
  e->MarkRangeIExpr(from, to, qk_attr::GetAttributeIndex1(reference), this, nullptr);
  return true;
}

bool CInstrument::OutputAllowed(qk_expr::CDataElement* element) {
  const DWORD mode = PCompiler ? PCompiler->Flags : 0;
  if (!(mode & qk_expr::efRunTime) || (mode & kModeStartupOver)) return true;
  if (StartupFlags & (suOutputInitSelf | suOutputNone)) return false;
  if (StartupFlags & suOutputSetLocal) return !IsRemote(element);
  if (StartupFlags & suOutputSetRemote) return IsRemote(element);
  return true;
}

void CInstrument::SetDataElementIndex(const qk_expr::TDELongHandle& reference, INT index,
                                      const qk_def::TValue& value) {
  if (reference == qk_expr::kEmptyReference || !PCompiler || !(PCompiler->Flags & qk_expr::efRunTime)) return;
  qk_expr::CDataElement* e = OwnElement(this, reference, qk_vinst_::_Internal_SetDataElementIndex);
  if (!e || !OutputAllowed(e)) return;
  e->SetValueIndex(value, index, AccessAttribute(reference), this);
}

void CInstrument::SetDataElement(const qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord* indexExpr,
                                 const qk_def::TValue& value) {
  qk_expr::CDataElement* e = OwnElement(this, reference, qk_vinst_::_Internal_SetDataElement);
  if (!e || !OutputAllowed(e)) return;
  e->SetValueIExpr(value, indexExpr, AccessAttribute(reference), this, nullptr);
}

void CInstrument::GetDataElementIndex(const qk_expr::TDELongHandle& reference, INT index, qk_def::TValue* out) {
  if (!out || !PCompiler || !(PCompiler->Flags & qk_expr::efRunTime)) return;
  qk_expr::CDataElement* e = OwnElement(this, reference, qk_vinst_::_Internal_GetDataElementIndex);
  if (e) e->GetValueIndex(*out, index, AccessAttribute(reference), this);
}

void CInstrument::GetDataElement(const qk_expr::TDELongHandle& reference, qk_expr::TExprTreeRecord* indexExpr,
                                 qk_def::TValue* out) {
  if (!out || !PCompiler || !(PCompiler->Flags & qk_expr::efRunTime)) return;
  qk_expr::CDataElement* e = OwnElement(this, reference, qk_vinst_::_Internal_GetDataElement);
  if (e) e->GetValueIExpr(*out, indexExpr, AccessAttribute(reference), this, nullptr);
}

bool CInstrument::AccessAllowed() { return qk_comp::EvaluateAccess(PACL, ACLCount, qk_main::LoginLevel); }

bool CInstrument::GetDataElementName(const qk_expr::TDELongHandle& reference, DWORD high, char* buf) {
  if (!PCompiler) {
    rtbase::StrAssign(high, buf, 0, "");
    return false;
  }
  return PCompiler->GetDataElementName(reference, high, buf);
}

void CInstrument::GetConstName(DWORD constRef, DWORD high, char* buf) {
  rtbase::StrAssign(high, buf, 0, "");
  if (qk_expr::CDataElement* constant = PCompiler ? PCompiler->ConstantElement(constRef) : nullptr)
    constant->GetDisplayName(high, buf);
}

}  // namespace qk_vinst
