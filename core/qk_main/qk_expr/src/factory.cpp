// The creators of data element and section classes, and the engine's
// factory operations that choose among them by kind.
#include "qk_expr/factory.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/notify.h"
#include "qk_expr/section.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace qk_expr {


namespace {

std::atomic<TElementCreator> elementCreators[kDataClassCount];
std::atomic<TSectionCreator> sectionCreators[kSectionClassCount];

constexpr DWORD kClassMask = 0x780F00;
constexpr DWORD kShapeBits = 0xF00;          // kind bits 8-11: the element's class
constexpr DWORD dkScalarShape = 1u << 15;
constexpr DWORD dkDropInitial = 1u << 19;
constexpr DWORD dkConstantKind = 1u << 25;  // added by program
constexpr DWORD kSectionShared = 1u << 10;
constexpr DWORD kSectionExprMask = 0x100800;
constexpr DWORD kSectionExpr = 0x800;
constexpr DWORD kSectionNoDataMode = 1u << 8;
constexpr DWORD rtfDataMode = rtfMarkRefused | rtfActivateOnChange;
constexpr DWORD rtfElementDataMode = rtfDataMode | (1u << 11);
constexpr DWORD rtfMandatory = 1u << 23;
constexpr DWORD kDescribeTemporary = 0x200000;
constexpr DWORD kDescribeWithData = 1u << 18;
constexpr DWORD kDescribeClear = 0x600;
constexpr DWORD kDescribeSet = 0x1800;
constexpr DWORD kSystemSectionKind3 = 0x4000000A;
constexpr DWORD kSystemSectionKind4 = 0x40000012;

}  // namespace

TElementCreator SetElementCreator(TDataClass cls, TElementCreator creator) {
  return cls < kDataClassCount ? elementCreators[cls].exchange(creator) : nullptr;
}

TSectionCreator SetSectionCreator(TSectionClass cls, TSectionCreator creator) {
  return cls < kSectionClassCount ? sectionCreators[cls].exchange(creator) : nullptr;
}

CDataElement* NewElementOfClass(TDataClass cls) {
  const TElementCreator c = cls < kDataClassCount ? elementCreators[cls].load() : nullptr;
  return c != nullptr ? c() : nullptr;
}

CIdSection* NewSectionOfClass(TSectionClass cls) {
  const TSectionCreator c = cls < kSectionClassCount ? sectionCreators[cls].load() : nullptr;
  if (c != nullptr) return c();
  // The base section class is this module's own.
  return cls == scDataElementSection ? utilkit::StorageNew<CDataElementSection>() : nullptr;
}

bool ElementClassOfKind(DWORD kind, bool dataMode, TDataClass& cls) {
  switch (kind & kClassMask) {
    case 0x100: cls = dcConstant; return true;
    case 0x200:
    case 0x80200: cls = dcVariable; return true;
    case 0x400: cls = dataMode ? dcDataModeChannel : dcChannel; return true;
    case 0x800: cls = dcExpression; return true;
    case 0x100800: cls = dcScheduledExpression; return true;
    case 0x300800: cls = dcArchivedExpression; return true;
    case 0x500800:
    case 0x700800: cls = dcAlarmedExpression; return true;
    default: return false;
  }
}

TSectionClass SectionClassOfKind(DWORD kind) {
  if ((kind & (1u << 22)) != 0) return scAlarmDatabaseSection;
  if ((kind & (1u << 21)) != 0) return scArchiverDatabaseSection;
  if ((kind & (1u << 20)) != 0) return scScheduledSection;
  return scDataElementSection;
}

bool CExpressionEngine::CreateSection(DWORD rtFlags, DWORD, DWORD kind, CIdSection*& section) {
  section = NewSectionOfClass(SectionClassOfKind(kind));
  if (section == nullptr) return false;
  section->Kind = kind;
  if ((kind & kSectionShared) != 0 || (kind & kSectionExprMask) == kSectionExpr) section->Kind |= dkReadableOnDemand;
  section->RTFlags |= rtFlags;
  if ((kind & kSectionNoDataMode) == 0 && (Flags & efDataMode) != 0) section->RTFlags |= rtfDataMode;
  if ((kind & dkRemote) != 0) section->RTFlags |= rtfCommunicated;
  section->RTFlags |= (Flags & efRunTime) != 0 ? rtfRun : rtfEdit;
  return true;
}

bool CExpressionEngine::CreateElement(DWORD rtFlags, DWORD stateFlags, DWORD kind, bool array,
                                      CDataElement*& element) {
  element = nullptr;
  TDataClass cls;
  if (!ElementClassOfKind(kind, (Flags & efDataMode) != 0, cls)) return false;
  CDataElement* e = NewElementOfClass(cls);
  if (e == nullptr) return false;
  if (cls == dcVariable || cls == dcChannel || cls == dcDataModeChannel) {
    e->Kind &= ~(dkScalarShape | dkArray);
    e->Kind |= array ? dkArray : dkScalarShape;
    if (cls == dcVariable) e->Kind = (e->Kind & ~dkDropInitial) | (kind & dkDropInitial);
  }
  e->PExpressionEngine = dynamic_cast<qk_comp::CCompiler*>(this);
  e->RTFlags |= rtFlags;
  e->StateFlags |= stateFlags;
  e->Kind |= kind & ~kShapeBits;
  if ((Flags & efDataMode) != 0) e->RTFlags |= rtfElementDataMode;
  if ((kind & dkRemote) != 0) e->RTFlags |= rtfCommunicated;
  if ((Flags & efRunTime) != 0) {
    e->RTFlags |= rtfRun;
    // Elements without edit data share one scratch record: the attributes
    // the previous element gave must not count as given for this one.
    CDEEditData& scratch = CDataElement::ScratchEditData();
    std::fill(std::begin(scratch.GivenAttributes), std::end(scratch.GivenAttributes), 0u);
  } else {
    e->RTFlags |= rtfEdit;
    e->CreateEditData();
  }
  if ((rtFlags & rtfMandatory) != 0) e->FillMandatoryAttributes();
  element = e;
  return true;
}

DWORD CExpressionEngine::DescribeAllPossibleAttributes(DWORD kind, DWORD selection,
                                                      qk_desc::CElementEnumerator* enumerator) {
  if ((Flags & efDescriptions) == 0 || selection == 0 || enumerator == nullptr) return 0;
  const DWORD s = (selection & ~kDescribeClear) | kDescribeSet;
  const bool withData = (s & kDescribeWithData) != 0;
  CDataElement* e = nullptr;
  if (!CreateElement(kDescribeTemporary | (withData ? 1u : 0u), 0, kind, true, e) || e == nullptr)
    return qk_err::ecGenericCompileError;
  e->DescribeAttributes(s | (withData ? rtfMandatory : 0), enumerator);
  e->Done();
  rtbase::StorageFree(e);
  return 0;
}

namespace {

// Ends an element that never joined a tree.
void Discard(CDataElement* e) {
  e->Done();
  rtbase::StorageFree(e);
}

}  // namespace

DWORD CExpressionEngine::AddConstInternal(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name,
                                          qk_def::TValue value, bool flag) {
  CDataElement* e = NewElementOfClass(dcConstant);
  if (e == nullptr) return kNoHandle;
  if (CheckNewIdConflictSection(errHigh, errBuf, nullptr, nameHigh, name, e)) {
    Discard(e);
    return kNoHandle;
  }
  e->SetId(nameHigh, name);
  DWORD handle = kNoHandle;
  if (!TopFrame()->Identifiers.AddElementHandle(nameHigh, name, e, handle)) {
    Discard(e);
    return kNoHandle;
  }
  qk_def::CopyValue(&e->InitValue, value);
  e->Type = value.Type;
  if (flag) e->Kind |= dkConstantKind;
  return handle;
}

DWORD CExpressionEngine::AddVarInternal(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name,
                                        qk_def::TValue value, bool dropInitial, bool system) {
  if (value.Type == qk_def::vtBuffer) AssertionFailed("_Value.Type != 12");
  CDataElement* e = NewElementOfClass(system ? dcSystemVariable : dcVariable);
  if (e == nullptr) return kNoHandle;
  if (CheckNewIdConflictSection(errHigh, errBuf, nullptr, nameHigh, name, e)) {
    Discard(e);
    return kNoHandle;
  }
  e->SetId(nameHigh, name);
  e->Type = value.Type;
  e->Kind |= dkScalarShape;
  if (dropInitial) e->Kind &= ~dkDropInitial;
  if ((Flags & efRunTime) != 0) e->RTFlags |= rtfRun;
  DWORD handle = kNoHandle;
  if (!TopFrame()->Identifiers.AddElementHandle(nameHigh, name, e, handle)) {
    Discard(e);
    return kNoHandle;
  }
  qk_def::CopyValue(&e->InitValue, value);
  qk_def::TValue* area = nullptr;
  bool flag = false;
  if (!system && e->GetPValue(0, area, flag) && area != nullptr) qk_def::CopyValue(area, value);
  if (dropInitial) qk_def::DoneValue(&e->InitValue);
  return handle;
}

void CExpressionEngine::SetSystemSection(DWORD kind) {
  if (kind != 3 && kind != 4) {
    AssertionFailed("INL_(SystemSectionKind, 0x18)");
    return;
  }
  const DWORD sectionKind = 1u << kind;
  for (DWORD i = 0; i < GlobalTree.RootSection.NumberOfElements(); ++i) {
    auto* s = dynamic_cast<CIdSection*>(GlobalTree.RootSection.Slot(i));
    if (s == nullptr || (s->SectionKind & sectionKind) == 0) continue;
    const char* chars = nullptr;
    DWORD len = 0;
    s->GetIdAddress(chars, len);
    if (len == 0) {
      GlobalTree.SetSection(s);
      return;
    }
  }
  GlobalTree.AddSection(0, kind == 3 ? kSystemSectionKind3 : kSystemSectionKind4, 0, 0, "");
}

}  // namespace qk_expr
