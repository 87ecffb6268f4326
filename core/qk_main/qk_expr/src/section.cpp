// Data element sections, the chain of sections and the data element tree.
#include "qk_expr/section.h"

#include <algorithm>

#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_expr/engine.h"
#include "qk_ipc/handler.h"
#include "qk_sys/scheduler.h"
#include "rtbase/storage.h"

namespace qk_expr {

namespace {

// Attributes a section's container has without their being written.
constexpr DWORD kImplicitContainerAttributes[] = {1, 2, 35, 36};
constexpr DWORD kAttributeSectionName = 2;
constexpr DWORD kAttributeName = 23;
constexpr DWORD kDescribeContainer = 0x40000;
constexpr DWORD kInvokeErrorHigh = 3;
constexpr std::uintptr_t kSectionChainEnd = 0;
// Kind bits that give a section backup (with the engine's backup).
constexpr DWORD kBackupKinds = skGlobal | skHasAttributes;
// A tree kind that no stack frame sets; its new elements are not queued.
constexpr DWORD kTreeKindUnused = 1;

CExpressionEngine* EngineOf(CDataElementSection* s) { return s->PExpressionEngine; }

// Backup storage codes: both top bits an error, bit 30 alone a warning.
constexpr DWORD kSeverityBits = 0xC0000000u;
constexpr DWORD kWarningBit = 0x40000000u;
bool BackupError(DWORD r) { return (r & kSeverityBits) == kSeverityBits; }
bool BackupWarning(DWORD r) { return (r & kSeverityBits) == kWarningBit; }

}  // namespace

CDataElementSection::CDataElementSection() {
  std::fill(std::begin(EventMethodIds), std::end(EventMethodIds), kNoHandle);
  BackupChain.Selector = dechBackup;
}

void CDataElementSection::Done() {
  if (CommonContainer) {
    CDataElement* c = CommonContainer;
    CommonContainer = nullptr;
    c->Section = nullptr;
    c->Done();
    void* p = c;
    rtbase::StorageFree(p);
  }
  if (Servers) {
    // The server list elements are made with utilkit::StorageNew; the
    // server and access items release their texts and expressions in Done.
    for (vlist::CListElem* e = Servers->first; e;) {
      vlist::CListElem* next = e->next;
      if (auto* item = dynamic_cast<qk_ipc::CDataListElem*>(e)) item->Done();
      StorageDelete(e);
      e = next;
    }
    StorageDelete(Servers);
    Servers = nullptr;
  }
  for (auto& a : Arguments) SetValueType(&a, qk_def::vtEmpty, 0, nullptr);
  CIdSection::Done();
}

void CDataElementSection::RemapMethods(CIdSection*) {
  for (DWORD i = 0; i < NumberOfElements(); ++i) {
    CIdTreeElem* e = Slot(i);
    if (e) e->RemapMethods(this);
  }
}

DWORD CDataElementSection::Initialize() {
  bool on = false;
  if (RTFlags & rtfRun) {
    on = (Scope & scImported) != 0;
    if (on && !(Scope & scExported)) StateFlags |= sfImportedOnly;
    SwitchDataFlow(on, false, false);
  }
  for (DWORD i = 0; i < NumberOfElements(); ++i) {
    CIdTreeElem* e = Slot(i);
    if (e == nullptr) continue;
    e->Initialize();
    if (e->GetIdKind() & ikDataElement) static_cast<CDataElement*>(e)->SwitchDataFlow(on, false, false);
  }
  return 0;
}

DWORD CDataElementSection::InitSection() {
  if (CExpressionEngine* engine = EngineOf(this)) Scope |= engine->Flags & kDefaultScopeMask;
  return 0;
}

bool CDataElementSection::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result) {
  if (methodId == kNoHandle) return true;
  qk_comp::CCompiler* compiler = PExpressionEngine;
  if (compiler == nullptr || compiler->PScheduler == nullptr) return false;
  char error[kInvokeErrorHigh + 1] = "";
  return compiler->PScheduler->Invoke(methodId, arguments ? arguments : Arguments, result, kInvokeErrorHigh, error);
}

bool CDataElementSection::IdentifyEventProcedure(DWORD, const char*, DWORD, const char*, DWORD&, bool&, bool&,
                                                 DWORD&) {
  return false;
}

DWORD CDataElementSection::GetIdOfNativeName(DWORD, const char*, bool, DWORD, char*) { return kNoHandle; }

void CDataElementSection::DescribeProcedures(DWORD kinds, qk_desc::CProcedureEnumerator* enumerator) {
  qk_comp::CCompiler* compiler = PExpressionEngine;
  if (compiler == nullptr || compiler->PScheduler == nullptr) return;
  compiler->PScheduler->CurrentSection = this;
  compiler->PScheduler->DescribeProcedures(kinds, enumerator);
}

bool CDataElementSection::IsEmpty() {
  // Only the development environment asks, for a section it edits.
  if (!(RTFlags & rtfEdit)) AssertionFailed("INL_(rtfEdit, RTFlags)");
  if (NumberOfElements() > 0 || FirstProcedure != nullptr) return false;
  char name[2] = "";
  GetId(1, name);
  if (name[0] != '\0') return false;
  if (CommonContainer == nullptr) return true;
  CDEEditData* data = CommonContainer->PEditData;
  if (data == nullptr) return true;
  std::uint32_t given[8];
  std::copy(std::begin(data->GivenAttributes), std::end(data->GivenAttributes), given);
  for (DWORD a : kImplicitContainerAttributes) given[a / 32] &= ~(1u << (a % 32));
  return std::all_of(std::begin(given), std::end(given), [](std::uint32_t w) { return w == 0; });
}

bool CDataElementSection::IsBackuped() {
  if ((RTFlags & (rtfBackuped | rtfRun)) != (rtfBackuped | rtfRun)) return false;
  CExpressionEngine* engine = EngineOf(this);
  if (engine == nullptr || !engine->HaveBackup()) return false;
  return !((StateFlags & sfImportedOnly) && (Scope & (scImportedNoBackup1 | scImportedNoBackup2)));
}

void CDataElementSection::RegisterInternallyUsedAttributes(const qk_clnt::TAttributeSet& attributes) {
  // Only an imported section of a running application asks its server.
  if ((SectionKind & skRemoteAttributes) == 0 || (RTFlags & rtfRun) == 0 || PRemoteSection == nullptr) return;
  PRemoteSection->RegisterInternallyUsedAttributes(true, attributes);
}

bool CDataElementSection::RecordUsedAttribute(CDataElement* element, DWORD attribute) {
  if ((SectionKind & skRemoteAttributes) == 0 || (RTFlags & rtfRun) == 0 || PRemoteSection == nullptr) return false;
  PRemoteSection->RecordUsedAttribute(element, attribute);
  return true;
}

vgr::TIcon CDataElementSection::GetIconOfKind() { return CommonContainer ? CommonContainer->GetIconOfKind() : nullptr; }

DWORD CDataElementSection::SetAttributeData(DWORD purpose, DWORD attribute, INT index, char* text, bool& flag) {
  if (!(RTFlags & rtfEdit) || CommonContainer == nullptr) return qk_err::ecGenericCompileError;
  if (attribute == kAttributeName) attribute = kAttributeSectionName;
  return CommonContainer->SetAttributeData(purpose, attribute, index, text, flag);
}

DWORD CDataElementSection::ResetAttributeData(DWORD purpose, DWORD attribute, INT index, bool& flag) {
  if (!(RTFlags & rtfEdit) || CommonContainer == nullptr) return qk_err::ecGenericCompileError;
  if (attribute == kAttributeName) attribute = kAttributeSectionName;
  return CommonContainer->ResetAttributeData(purpose, attribute, index, flag);
}

DWORD CDataElementSection::CopyAttributes(CDataElementSection* other, bool& flag) {
  if (!(RTFlags & rtfEdit) || CommonContainer == nullptr || other == nullptr || other->CommonContainer == nullptr)
    return qk_err::ecGenericCompileError;
  return CommonContainer->CopyAttributes(other->CommonContainer, flag);
}

DWORD CDataElementSection::DescribeAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  if (!(RTFlags & rtfEdit) || flags == 0 || enumerator == nullptr || CommonContainer == nullptr) return 0;
  return CommonContainer->DescribeAttributes(flags | kDescribeContainer, enumerator);
}

bool CDataElementSection::CreateCommonContainer(bool keep, CDataElement*& element) {
  CExpressionEngine* engine = EngineOf(this);
  element = nullptr;
  if (engine == nullptr || !engine->CreateElement(kContainerElementKind, 0, Kind, true, element) ||
      element == nullptr)
    return false;
  element->Type = qk_def::vtUnknown;
  element->Section = this;
  element->PExpressionEngine = PExpressionEngine;
  if (RTFlags & rtfEdit) {
    char name[2] = "";
    GetId(1, name);
    if (name[0] != '\0') {
      element->CreateEditData();
      element->EditData()->GivenAttributes[0] |= 1u << kAttributeSectionName;
    }
  }
  if (keep) CommonContainer = element;
  return true;
}

void CDataElementSection::CommonContainerRead(CDataElement* element) {
  if (element) element->ReadFinished(this, true);
  CommonContainer = element;
}

DWORD CDataElementSection::ReadFinished() {
  if (!IsBackuped()) return 0;
  CExpressionEngine* engine = EngineOf(this);
  CBackupStorageLink* storage = engine->Links.BackupStorage;
  if (storage == nullptr) return 0;
  BackupHandle = engine->CurrentBackupHandle;
  DWORD r = storage->OpenSection(BackupHandle, this, true, false, BackupPosition);
  if (BackupError(r)) {
    engine->Flags |= efBackupReadFailed;
    return r;
  }
  auto backedUp = [](CIdTreeElem* e) {
    if (e == nullptr || !(e->GetIdKind() & ikDataElement)) return static_cast<CDataElement*>(nullptr);
    auto* d = static_cast<CDataElement*>(e);
    return d->IsBackuped() && d->BackupIndex != -1 ? d : nullptr;
  };
  if (r == qk_err::ecBackupCreateInsteadOfOpen) {
    for (DWORD i = 0; i < NumberOfElements(); ++i)
      if (CDataElement* d = backedUp(Slot(i))) BackupChain.Queue(d);
    return 0;
  }
  if (BackupWarning(r)) {
    if (r != qk_err::ecBackupOpenUnnamedSectionIsNotBackuped) engine->Flags |= efBackupReadFailed;
    // Elements missing from the backup (an element added to the section)
    // have no backup index and are skipped below; the others are restored,
    // so that one new element does not lose the retained values of all.
    if (r != qk_err::ecBackupOpenElementNotFound) return 0;
  }
  r = storage->StartFetchingData(BackupHandle, BackupPosition);
  if (r != 0) return r;
  // One fetched value: an error ends the read, a warning marks the engine
  // and skips the value.
  auto fetch = [&](CDataElement* d, DWORD item, INT index) -> DWORD {
    qk_def::TValue v{};
    const DWORD f = storage->FetchData(item, v);
    if (BackupError(f)) {
      qk_def::DoneValue(&v);
      return f;
    }
    if (BackupWarning(f)) {
      engine->Flags |= efBackupReadFailed;
    } else {
      char msg[kMessageHigh + 1] = "";
      d->StoreValueErrorString(kMessageHigh, msg, v, index, kBackupStoreMode, nullptr, true);
    }
    qk_def::DoneValue(&v);
    return 0;
  };
  for (DWORD i = 0; i < NumberOfElements(); ++i) {
    CDataElement* d = backedUp(Slot(i));
    if (d == nullptr) continue;
    BackupChain.Queue(d);
    if (d->CheckUpdateV(true, 0, UpdateMode)) continue;
    if (!d->IsArray()) {
      if (const DWORD f = fetch(d, DWORD(d->BackupIndex), kWholeElement)) return f;
      continue;
    }
    DWORD descriptor = 0;
    d->FetchBackupArraySectionDescriptor(descriptor);
    r = storage->StartFetchingData(BackupHandle, descriptor);
    if (r != 0) return r;
    INT low = 0, high = -1;
    d->GetArrayRange(low, high);
    for (std::int64_t x = low; x <= high; ++x)
      if (const DWORD f = fetch(d, DWORD(x - low), INT(x))) return f;
    r = storage->StartFetchingData(BackupHandle, BackupPosition);
    if (r != 0) return r;
  }
  r = storage->StopFetchingData();
  if (r != 0) return r;
  if (BackupHandle != engine->CurrentBackupHandle) {
    r = storage->AllOpened(BackupHandle);
    if (r != 0) return r;
  }
  RTFlags |= rtfBackuped;
  return 0;
}

// --- Chain -----------------------------------------------------------------------------------

void CDataSectionChain::Queue(CDataElementSection* section) {
  if (section == nullptr) return;
  // Already in this chain: a second link would make a loop.
  if (Link(section) != kSectionNotChained) return;
  Link(section) = kSectionChainEnd;
  if (Last)
    Link(Last) = reinterpret_cast<std::uintptr_t>(section);
  else
    First = section;
  Last = section;
}

void CDataSectionChain::DequeueAll() {
  for (CDataElementSection* s = First; s;) {
    const std::uintptr_t next = Link(s);
    Link(s) = kSectionNotChained;
    s = next == kSectionChainEnd || next == kSectionNotChained ? nullptr : reinterpret_cast<CDataElementSection*>(next);
  }
  First = Last = nullptr;
}

bool CDataSectionChain::GetFirst(CDataElementSection*& section, bool remove) {
  if (First == nullptr) return false;
  section = First;
  if (remove) {
    const std::uintptr_t next = Link(First);
    Link(First) = kSectionNotChained;
    First = next == kSectionChainEnd ? nullptr : reinterpret_cast<CDataElementSection*>(next);
    if (First == nullptr) Last = nullptr;
  }
  return true;
}

bool CDataSectionChain::GetNext(CDataElementSection* current, CDataElementSection*& next, bool remove) {
  if (current == nullptr) {
    AssertionFailed("PCurrentSection != 0");
    return false;
  }
  const std::uintptr_t link = Link(current);
  if (link == kSectionNotChained) return false;
  CDataElementSection* after = link == kSectionChainEnd ? nullptr : reinterpret_cast<CDataElementSection*>(link);
  if (remove) {
    // Unlink current: find its predecessor.
    if (First == current) {
      First = after;
    } else {
      for (CDataElementSection* s = First; s; s = reinterpret_cast<CDataElementSection*>(Link(s))) {
        if (Link(s) == reinterpret_cast<std::uintptr_t>(current)) {
          Link(s) = link;
          if (Last == current) Last = s;
          break;
        }
        if (Link(s) == kSectionChainEnd) break;
      }
    }
    if (Last == current) Last = nullptr;
    if (First == nullptr) Last = nullptr;
    Link(current) = kSectionNotChained;
  }
  if (after == nullptr) return false;
  next = after;
  return true;
}

// --- Tree -------------------------------------------------------------------------------------

DWORD CDataElementTree::CreateSection(DWORD kind, DWORD a, DWORD b, DWORD flags, DWORD high, const char* name,
                                      CIdSection*& section) {
  section = nullptr;
  CExpressionEngine* engine = PExpressionEngine;
  CIdSection* made = nullptr;
  if (engine == nullptr || !engine->CreateSection(a, b, flags, made) || made == nullptr)
    return qk_err::ecGenericCompileError;
  made->SetId(high, name);
  made->SectionKind |= kind;
  made->PExpressionEngine = PExpressionEngine;
  auto* s = dynamic_cast<CDataElementSection*>(made);
  if (s == nullptr) {
    section = made;
    return 0;
  }
  if (!(flags & kCreateWithoutBackup) && engine->HaveBackup() && (kind & kBackupKinds) == kBackupKinds)
    s->RTFlags |= rtfBackuped;
  else
    s->RTFlags &= ~rtfBackuped;
  if (s->SectionKind & skHasAttributes) {
    if (s->RTFlags & rtfBackuped) s->BackupPeriod = engine->BackupPeriod;
    if (s->RTFlags & rtfHasContainer) {
      CDataElement* container = nullptr;
      if (!s->CreateCommonContainer(false, container)) {
        s->Done();
        void* p = s;
        rtbase::StorageFree(p);
        return qk_err::ecGenericCompileError;
      }
      s->CommonContainerRead(container);
    }
  }
  section = s;
  return 0;
}

void CDataElementTree::ElementAdded(CIdTreeElem* elem) {
  CExpressionEngine* engine = PExpressionEngine;
  if (engine == nullptr || !(engine->Flags & efBuildsRunData)) return;
  if (TreeKind == kTreeKindUnused || TreeKind == itkGlobal) return;
  if (!(elem->GetIdKind() & ikDataElement) || !(elem->Kind & dkVar)) return;
  NewElements.Queue(static_cast<CDataElement*>(elem));
}

}  // namespace qk_expr
