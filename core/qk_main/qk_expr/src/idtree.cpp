// Identifier elements, sections, aliases, search keys and the identifier
// tree.
#include "qk_expr/idtree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_sys/scheduler.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_expr {

namespace {

using utilkit::DStrGet;

// Appends count characters (no terminator among them) to buf.
void AppendChars(DWORD high, char* buf, const char* chars, DWORD count) {
  if (count > 0) rtbase::StrAppend(high, buf, count - 1, chars);
}

template <std::size_t N>
void AppendRecord(DWORD high, char* buf, const char (&record)[N]) {
  rtbase::StrAppend(high, buf, DWORD(N - 1), record);
}

bool NameEmpty(const CIdTreeElem* e) { return e->Id == nullptr || e->Id->length == 0; }

void FreeElem(CIdTreeElem* e) {
  e->Done();
  void* p = e;
  rtbase::StorageFree(p);
}

}  // namespace

// --- CIdTreeElem -------------------------------------------------------------

CIdTreeElem::CIdTreeElem() { Handle = RegisterHandle(this); }

CIdTreeElem::~CIdTreeElem() {
  ReleaseHandle(Handle);
  Handle = kNoHandle;
  if (Id) {
    void* p = Id;
    rtbase::StorageFree(p);
    Id = nullptr;
  }
}

INT CIdTreeElem::Compare(vtree::CAVLTreeElem* other) {
  auto* o = static_cast<CIdTreeElem*>(other);
  const INT r = utilkit::DStrCompare(Id, o->Id);
  if (r != 0) return r;
  if (NameEmpty(this)) {
    if (o == this) return 0;
    return reinterpret_cast<std::uintptr_t>(o) > reinterpret_cast<std::uintptr_t>(this) ? 1 : -1;
  }
  if (Section && o->Section) return Section->Compare(o->Section);
  return 0;
}

void CIdTreeElem::Done() {
  if (Id) {
    void* p = Id;
    rtbase::StorageFree(p);
    Id = nullptr;
  }
  if (RTFlags & rtfRun) DestroyRunData();
  if (RTFlags & (rtfEdit | rtfSectionSelf)) DestroyEditData();
  if (Section) Section->RemoveId(this);
  ReleaseHandle(Handle);
  Handle = kNoHandle;
  vtree::CIndexedAVLTreeElem::Done();
}

DWORD CIdTreeElem::GetIdKind() { return kIdKindElem; }
bool CIdTreeElem::HaveAlias(CIdTreeElem*&) { return false; }
bool CIdTreeElem::GetOwnSection(CIdSection*&) { return false; }

bool CIdTreeElem::GetSelf(CIdTreeElem*& elem) {
  elem = this;
  return true;
}
CIdTreeElem* CIdTreeElem::GetSelf2() { return this; }

void CIdTreeElem::SetIdAddress(const char* chars, DWORD length) {
  if (chars == nullptr) length = 0;
  if (LinkedTree) {
    LinkedTree->Rename(this, chars, length);
    return;
  }
  utilkit::DStrAssignChars(Id, chars ? chars : "", length);
}

void CIdTreeElem::SetId(DWORD high, const char* name) { SetIdAddress(name, rtbase::StrLength(high, name)); }

void CIdTreeElem::GetId(DWORD high, char* buf) { utilkit::DStrToArray(high, buf, Id); }

// GetId fills up to high + 1 characters and no terminator when the name
// fills them: the highest index keeps the result's last byte for it.
constexpr DWORD kStr63IdHigh = sizeof(TStr63_::Text) - 2;

TStr63_ CIdTreeElem::GetId2() {
  TStr63_ s{};
  GetId(kStr63IdHigh, s.Text);
  return s;
}

void CIdTreeElem::GetIdAddress(const char*& chars, DWORD& length) {
  DStrGet(Id, chars, length);
  if (length == 0) chars = nullptr;
}

void CIdTreeElem::GetLongId(DWORD high, char* buf) {
  buf[0] = 0;
  const char* chars = nullptr;
  DWORD len = 0;
  if (Section && !NameEmpty(Section)) {
    Section->GetIdAddress(chars, len);
    AppendChars(high, buf, chars, len);
    if (buf[0] != 0) {
      rtbase::StrAppend(high, buf, 0, ".");
      GetIdAddress(chars, len);
      AppendChars(high, buf, chars, std::min<DWORD>(len, kSearchNameHigh));
      return;
    }
  }
  GetId(high, buf);
}

TStr128_ CIdTreeElem::GetLongId2() {
  TStr128_ s{};
  GetLongId(sizeof s.Text - 1, s.Text);
  return s;
}

void CIdTreeElem::GetName(DWORD high, char* buf, bool useAlias) {
  CIdTreeElem* alias = nullptr;
  if (useAlias && HaveAlias(alias) && alias)
    alias->GetId(high, buf);
  else
    GetId(high, buf);
}

TStr63_ CIdTreeElem::GetName2(bool useAlias) {
  TStr63_ s{};
  GetName(kStr63IdHigh, s.Text, useAlias);
  return s;
}

void CIdTreeElem::GetLongName(DWORD high, char* buf, bool useAlias) {
  CIdTreeElem* alias = nullptr;
  if (useAlias && HaveAlias(alias) && alias)
    alias->GetLongId(high, buf);
  else
    GetLongId(high, buf);
}

TStr128_ CIdTreeElem::GetLongName2(bool useAlias) {
  TStr128_ s{};
  GetLongName(sizeof s.Text - 1, s.Text, useAlias);
  return s;
}

void CIdTreeElem::GetDisplayName(DWORD high, char* buf) {
  CIdTreeElem* taken = this;
  CIdTreeElem* alias = nullptr;
  if (HaveAlias(alias) && alias) taken = alias;
  if (taken->Kind & kKindQualifiedName) {
    taken->GetLongId(high, buf);
    return;
  }
  if (RTFlags & rtfSectionSelf) {
    buf[0] = 0;
    if (Section == nullptr) {
      AppendRecord(high, buf, qk_keyw::kwSECTION);
    } else if (NameEmpty(Section)) {
      AppendRecord(high, buf, qk_msg_::_Unnamed);
    } else {
      const char* chars = nullptr;
      DWORD len = 0;
      Section->GetIdAddress(chars, len);
      AppendChars(high, buf, chars, len);
    }
    rtbase::StrAppend(high, buf, 0, ".");
    AppendRecord(high, buf, qk_keyw::kwSELF);
    return;
  }
  taken->GetId(high, buf);
}

TStr128_ CIdTreeElem::GetDisplayName2() {
  TStr128_ s{};
  GetDisplayName(sizeof s.Text - 1, s.Text);
  return s;
}

bool CIdTreeElem::GetSourceSection(CIdSection*& section) {
  section = GetSourceSection2();
  return section != nullptr;
}

CIdSection* CIdTreeElem::GetSourceSection2() {
  if (GetIdKind() & ikSection) return static_cast<CIdSection*>(this);
  CIdTreeElem* alias = nullptr;
  if (HaveAlias(alias) && alias) return alias->Section;
  return Section;
}

DWORD CIdTreeElem::ToString(DWORD, char*, DWORD) { return 0; }
DWORD CIdTreeElem::CreateReadData() { return 0; }
void CIdTreeElem::DestroyReadData() {}
DWORD CIdTreeElem::CreateEditData() { return 0; }
void CIdTreeElem::DestroyEditData() {}
DWORD CIdTreeElem::CreateRunData() { return 0; }
void CIdTreeElem::DestroyRunData() {}
void CIdTreeElem::RemapMethods(CIdSection*) {}
DWORD CIdTreeElem::Initialize() { return 0; }

DWORD CIdTreeElem::GetIdOfEventName(DWORD high, const char* name) {
  if (PExpressionEngine == nullptr || PExpressionEngine->PScheduler == nullptr) return kNoHandle;
  CIdTreeElem* found = nullptr;
  return PExpressionEngine->PScheduler->GetIdOfNameInternal(GetSourceSection2(), 0, "", high, name, 1, 3,
                                                            found);
}

void CIdTreeElem::AddError(DWORD high, const char* msg) { AddError2(-1, high, msg); }

void CIdTreeElem::AddError2(INT position, DWORD high, const char* msg) {
  if (PExpressionEngine == nullptr) return;
  TStr128_ name = GetDisplayName2();
  PExpressionEngine->AddCompileError(position, sizeof name.Text - 1, name.Text, high, msg);
}

void CIdTreeElem::AddErrorCode(DWORD code) { AddErrorCode2(-1, code); }

void CIdTreeElem::AddErrorCode2(INT position, DWORD code) {
  if (PExpressionEngine) PExpressionEngine->AddCompileErrorCode(position, code);
}

void CIdTreeElem::AddWarning(DWORD high, const char* msg) { AddWarning2(-1, high, msg); }

void CIdTreeElem::AddWarning2(INT position, DWORD high, const char* msg) {
  if (PExpressionEngine == nullptr) return;
  TStr128_ name = GetDisplayName2();
  PExpressionEngine->AddCompileWarning(position, sizeof name.Text - 1, name.Text, high, msg);
}

void CIdTreeElem::AddWarningCode(DWORD code) { AddWarningCode2(-1, code); }

void CIdTreeElem::AddWarningCode2(INT position, DWORD code) {
  if (PExpressionEngine) PExpressionEngine->AddCompileWarningCode(position, code);
}

void CIdTreeElem::AddErrorIfRun(DWORD high, const char* msg) { AddError2IfRun(-1, high, msg); }

void CIdTreeElem::AddError2IfRun(INT position, DWORD high, const char* msg) {
  if (RTFlags & rtfRun)
    AddError2(position, high, msg);
  else
    AddWarning2(position, high, msg);
}

void CIdTreeElem::AddErrorCodeIfRun(DWORD code) { AddErrorCode2IfRun(-1, code); }

void CIdTreeElem::AddErrorCode2IfRun(INT position, DWORD code) {
  if (RTFlags & rtfRun)
    AddErrorCode2(position, code);
  else
    AddWarningCode2(position, code);
}

// --- CIdSection --------------------------------------------------------------

DWORD CIdSection::GetIdKind() { return kIdKindSection; }

void CIdSection::Done() {
  for (DWORD i = 0; i < Elements.count; ++i)
    if (CIdTreeElem* e = Slot(i)) e->Section = nullptr;
  Elements.Done();
  Elements.items = nullptr;
  CIdTreeElem::Done();
}

CIdTreeElem* CIdSection::Slot(DWORD index) const {
  qk_def::TLWord w = 0;
  if (!Elements.GetIndex(index, w) || w == Elements.fillValue) return nullptr;
  return reinterpret_cast<CIdTreeElem*>(w);
}

void CIdSection::AddId(CIdTreeElem* elem) {
  Elements.Add(reinterpret_cast<qk_def::TLWord>(elem));
  ++ListRevision;
  elem->OrderNumber = NextOrderNumber++;
  elem->Section = this;
}

void CIdSection::InsertIdIndex(DWORD index, CIdTreeElem* elem) {
  // An index past the end appends (the array refuses it otherwise).
  Elements.InsertIndex(std::min(index, Elements.count), reinterpret_cast<qk_def::TLWord>(elem));
  ++ListRevision;
  elem->Section = this;
}

void CIdSection::InsertId(CIdTreeElem* before, CIdTreeElem* elem) {
  Elements.Insert(reinterpret_cast<qk_def::TLWord>(before), reinterpret_cast<qk_def::TLWord>(elem));
  ++ListRevision;
  elem->Section = this;
}

void CIdSection::RemoveId(CIdTreeElem* elem) {
  Elements.Remove(reinterpret_cast<qk_def::TLWord>(elem), 1);
  ++ListRevision;
  if (elem->Section == this) elem->Section = nullptr;
}

bool CIdSection::GetIndex(DWORD index, CIdTreeElem*& elem) const {
  if (index >= Elements.count) return false;
  CIdTreeElem* e = Slot(index);
  elem = e ? e->GetSelf2() : nullptr;
  return true;
}

bool CIdSection::GetFirst(CIdTreeElem*& elem) {
  Elements.cursor = -1;
  return GetNext(elem);
}

bool CIdSection::GetNext(CIdTreeElem*& elem) {
  for (;;) {
    if (Elements.cursor < 0 || DWORD(Elements.cursor) < Elements.count) ++Elements.cursor;
    if (DWORD(Elements.cursor) >= Elements.count) return false;
    if (CIdTreeElem* e = Slot(DWORD(Elements.cursor))) {
      elem = e->GetSelf2();
      return true;
    }
  }
}

bool CIdSection::GetActive(CIdTreeElem*& elem) {
  if (Elements.cursor < 0) return false;
  CIdTreeElem* e = Slot(DWORD(Elements.cursor));
  if (e == nullptr) return false;
  elem = e->GetSelf2();
  return true;
}

bool CIdSection::GetIndexOfElement(CIdTreeElem* elem, DWORD& index) const {
  for (DWORD i = 0; i < Elements.count; ++i)
    if (Elements.items[i] == reinterpret_cast<qk_def::TLWord>(elem)) {
      index = i;
      return true;
    }
  return false;
}

// --- CIdAlias ----------------------------------------------------------------

DWORD CIdAlias::GetIdKind() { return kIdKindAlias; }

bool CIdAlias::GetSelf(CIdTreeElem*& elem) {
  elem = Target;
  return Target != nullptr;
}

CIdTreeElem* CIdAlias::GetSelf2() { return Target; }

// --- CSearchHelperIdTreeElem -------------------------------------------------

void CSearchHelperIdTreeElem::AssignId(DWORD high, const char* name) {
  Name = name;
  NameLength = name ? rtbase::StrLength(std::min(high, kSearchNameHigh), name) : 0;
}

// The ordinal order of names (as utilkit::DStrCompareArray), with the key's
// length taken once in AssignId: a lookup compares at every level.
INT CSearchHelperIdTreeElem::Compare(vtree::CAVLTreeElem* node) {
  auto* n = static_cast<CIdTreeElem*>(node);
  const DWORD nodeLength = n->Id ? n->Id->length : 0;
  const DWORD common = std::min(nodeLength, NameLength);
  const int c = common ? std::memcmp(Name, n->Id->Chars(), common) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (NameLength != nodeLength) return NameLength < nodeLength ? -1 : 1;
  if (NameLength == 0) return 0;
  if (n->Section && Section) return Section->Compare(n->Section);
  return 0;
}

void CSearchHelperIdTreeElem::Done() {
  Id = nullptr;
  Name = nullptr;
  Section = nullptr;
  vtree::CIndexedAVLTreeElem::Done();
}

// --- CIdTree -----------------------------------------------------------------

CIdTree::CIdTree() { RootSection.SectionKind = kRootSectionKind; }

CIdTree::~CIdTree() { DisposeTree(); }

void CIdTree::SetEngine(TIdTreeKind kind, qk_comp::CCompiler* engine) {
  TreeKind = kind;
  PExpressionEngine = engine;
  RootSection.PExpressionEngine = engine;
}

void CIdTree::DisposeTree() {
  // The root section lets its sections go; the tree stays ready for reuse.
  for (DWORD i = 0; i < RootSection.Elements.count; ++i)
    if (CIdTreeElem* e = RootSection.Slot(i)) e->Section = nullptr;
  RootSection.Elements.Done();
  RootSection.Elements.items = nullptr;
  RootSection.NextOrderNumber = 0;
  CurrentSection = nullptr;
  // Aliases end after every other element: an element whose name an alias
  // carries (a channel) still looks at its alias when it ends.
  std::vector<CIdTreeElem*> elements, aliases;
  std::vector<vtree::CAVLTreeElem*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    vtree::CAVLTreeElem* e = pending.back();
    pending.pop_back();
    if (e->left) pending.push_back(e->left);
    if (e->right) pending.push_back(e->right);
    auto* elem = static_cast<CIdTreeElem*>(e);
    (elem->GetIdKind() == kIdKindAlias ? aliases : elements).push_back(elem);
  }
  root = nullptr;
  count = 0;
  elements.insert(elements.end(), aliases.begin(), aliases.end());
  for (CIdTreeElem* elem : elements) {
    elem->Done();
    void* block = elem;
    rtbase::StorageFree(block);
  }
}

DWORD CIdTree::CreateSection(DWORD kind, DWORD, DWORD, DWORD flags, DWORD high, const char* name,
                             CIdSection*& section) {
  section = utilkit::StorageNew<CIdSection>();
  section->SetId(high, name);
  section->SectionKind |= kind;
  section->Kind = flags;
  return 0;
}

void CIdTree::Insert(vtree::CAVLTreeElem* elem) {
  vtree::CIndexedAVLTree::Insert(elem);
  static_cast<CIdTreeElem*>(elem)->LinkedTree = this;
}

bool CIdTree::Remove(vtree::CAVLTreeElem* key, vtree::CAVLTreeElem*& out) {
  if (!vtree::CIndexedAVLTree::Remove(key, out)) return false;
  static_cast<CIdTreeElem*>(out)->LinkedTree = nullptr;
  return true;
}

void CIdTree::ElementAdded(CIdTreeElem*) {}
void CIdTree::ElementRemoved(CIdTreeElem*) {}

bool CIdTree::Link(CIdTreeElem* elem) {
  vtree::CAVLTreeElem* found = nullptr;
  if (Find(elem, found)) return false;
  Insert(elem);
  return true;
}

bool CIdTree::Unlink(CIdTreeElem* elem) {
  vtree::CAVLTreeElem* found = nullptr;
  if (!Find(elem, found) || found != elem) return false;
  vtree::CAVLTreeElem* out = nullptr;
  return Remove(elem, out);
}

CIdTreeElem* CIdTree::Lookup(DWORD high, const char* name, CIdSection* section) {
  CSearchHelperIdTreeElem key;
  key.AssignId(high, name);
  key.Section = section;
  vtree::CAVLTreeElem* found = nullptr;
  const bool ok = Find(&key, found);
  key.Section = nullptr;
  return ok ? static_cast<CIdTreeElem*>(found) : nullptr;
}

bool CIdTree::SetSectionId(DWORD high, const char* name) {
  CIdTreeElem* e = nullptr;
  if (!SearchIdOfKind(skMember, 0, 0, 0, high, name, e) || e == nullptr || !(e->GetIdKind() & ikSection))
    return false;
  CurrentSection = static_cast<CIdSection*>(e);
  return true;
}

// how: 0 append, 1 before, 2 at index.
bool CIdTree::PlaceSection(CIdSection* section, DWORD, DWORD, CIdSection* before, DWORD index, int how) {
  section->PExpressionEngine = PExpressionEngine;
  section->Section = &RootSection;
  if (!Link(section)) {
    section->Section = nullptr;
    return false;
  }
  switch (how) {
    case 0: RootSection.AddId(section); break;
    case 1: RootSection.InsertId(before, section); break;
    default: RootSection.InsertIdIndex(index, section); break;
  }
  CurrentSection = section;
  return true;
}

CIdSection* CIdTree::NewSection(DWORD reserved, DWORD kind, DWORD flags, DWORD high, const char* name,
                               CIdSection* before, DWORD index, int how) {
  CIdSection* s = nullptr;
  if (CreateSection(kind, reserved, 0, flags, high, name, s) != 0 || s == nullptr) return nullptr;
  if (!PlaceSection(s, kind, flags, before, index, how)) {
    FreeElem(s);
    return nullptr;
  }
  return s;
}

CIdSection* CIdTree::AddSection(DWORD reserved, DWORD kind, DWORD flags, DWORD high, const char* name) {
  return NewSection(reserved, kind, flags, high, name, nullptr, 0, 0);
}

CIdSection* CIdTree::InsertSection(DWORD reserved, DWORD kind, DWORD flags, CIdSection* before, DWORD high,
                                   const char* name) {
  return NewSection(reserved, kind, flags, high, name, before, 0, 1);
}

CIdSection* CIdTree::InsertSectionToIndex(DWORD reserved, DWORD kind, DWORD flags, DWORD index, DWORD high,
                                          const char* name) {
  return NewSection(reserved, kind, flags, high, name, nullptr, index, 2);
}

bool CIdTree::AddSectionInternal(CIdSection* section) {
  if (section == nullptr) return false;
  return PlaceSection(section, 0, 0, nullptr, 0, 0);
}

bool CIdTree::RemoveSection(CIdSection* section) {
  if (section == nullptr || !Unlink(section)) return false;
  RootSection.RemoveId(section);
  if (CurrentSection == section) CurrentSection = nullptr;
  return true;
}

void CIdTree::DeleteSection(CIdSection* section) {
  if (section == nullptr) return;
  CIdTreeElem* alias = nullptr;
  if (section->HaveAlias(alias) && alias && Unlink(alias)) FreeElem(alias);
  if (!Unlink(section)) return;
  if (CurrentSection == section) CurrentSection = nullptr;
  FreeElem(section);
}

bool CIdTree::AddElement(DWORD high, const char* name, CIdTreeElem* elem) {
  DWORD handle = kNoHandle;
  return AddElementHandle(high, name, elem, handle);
}

bool CIdTree::AddElementHandle(DWORD, const char*, CIdTreeElem* elem, DWORD& handle) {
  CIdSection* section = CurrentSection;
  if (elem == nullptr || section == nullptr) return false;
  // The section takes part in the order, so it is set before the check.
  CIdSection* const old = elem->Section;
  elem->Section = section;
  vtree::CAVLTreeElem* found = nullptr;
  if (Find(elem, found)) {
    elem->Section = old;
    return false;
  }
  elem->Section = old;
  elem->PExpressionEngine = PExpressionEngine;
  section->AddId(elem);
  if (elem->RTFlags & rtfRun) elem->CreateRunData();
  Insert(elem);
  ElementAdded(elem);
  handle = elem->Handle;
  return true;
}

bool CIdTree::AddElementToSection(DWORD high, const char* name, CIdSection* section, CIdTreeElem* elem) {
  CIdSection* const saved = CurrentSection;
  CurrentSection = section;
  DWORD handle = kNoHandle;
  const bool ok = AddElementHandle(high, name, elem, handle);
  CurrentSection = saved;
  return ok;
}

namespace {

// Where an edited element goes into its section.
struct TPlace {
  int how;  // 1 before, 2 at index
  CIdTreeElem* before;
  DWORD index;
};

}  // namespace

static bool InsertEdited(CIdTree& tree, CIdSection* section, CIdTreeElem* elem, const TPlace& place,
                         bool notify) {
  if (elem == nullptr || section == nullptr || !(elem->RTFlags & rtfEdit)) return false;
  CIdSection* const old = elem->Section;
  elem->Section = section;
  vtree::CAVLTreeElem* found = nullptr;
  if (tree.Find(elem, found)) {
    elem->Section = old;
    return false;
  }
  elem->Section = old;
  elem->PExpressionEngine = tree.PExpressionEngine;
  if (place.how == 1)
    section->InsertId(place.before, elem);
  else
    section->InsertIdIndex(place.index, elem);
  tree.Insert(elem);
  if (notify) tree.ElementAdded(elem);
  return true;
}

bool CIdTree::InsertElement(CIdTreeElem* before, CIdTreeElem* elem) {
  return InsertEdited(*this, CurrentSection, elem, TPlace{1, before, 0}, true);
}

bool CIdTree::InsertElementToSection(CIdSection* section, CIdTreeElem* before, CIdTreeElem* elem) {
  return InsertEdited(*this, section, elem, TPlace{1, before, 0}, true);
}

bool CIdTree::InsertElementIndex(DWORD index, CIdTreeElem* elem) {
  return InsertEdited(*this, CurrentSection, elem, TPlace{2, nullptr, index}, false);
}

bool CIdTree::InsertElementIndexToSection(CIdSection* section, DWORD index, CIdTreeElem* elem) {
  return InsertEdited(*this, section, elem, TPlace{2, nullptr, index}, false);
}

DWORD CIdTree::CurrentAddPosition(CIdSection* section) {
  if (section == nullptr) section = CurrentSection;
  return section ? section->NumberOfElements() : 0;
}

bool CIdTree::CheckHandle(DWORD handle, CIdTreeElem*& elem) {
  CIdTreeElem* e = HandleToElem(handle);
  if (e == nullptr || e->PExpressionEngine != PExpressionEngine) return false;
  elem = e;
  return true;
}

bool CIdTree::SearchId(DWORD high, const char* name, CIdTreeElem*& elem) {
  CIdTreeElem* e = Lookup(high, name, nullptr);
  if (e == nullptr) return false;
  elem = e;
  return true;
}

bool CIdTree::SearchIdSection(DWORD high, const char* name, CIdSection* section, CIdTreeElem*& elem) {
  CIdTreeElem* e = Lookup(high, name, section);
  if (e == nullptr) return false;
  elem = e;
  return true;
}

bool CIdTree::IdExists(DWORD high, const char* name) { return Lookup(high, name, nullptr) != nullptr; }

DWORD CIdTree::GetHandle(DWORD high, const char* name) {
  CIdTreeElem* e = Lookup(high, name, nullptr);
  return e ? e->Handle : kNoHandle;
}

bool CIdTree::SearchIdOfKind(DWORD kindMask, DWORD anyMask, DWORD noneMask, DWORD allMask, DWORD high,
                             const char* name, CIdTreeElem*& elem) {
  CIdTreeElem* e = Lookup(high, name, nullptr);
  if (e == nullptr) return false;
  e = e->GetSelf2();
  if (e == nullptr || e->Section == nullptr) return false;
  if ((e->Section->SectionKind & kindMask) != kindMask) return false;
  if (kindMask & skFilterByKind) {
    if (!(e->Kind & anyMask) || (e->Kind & noneMask) || (e->Kind & allMask) != allMask) return false;
  }
  elem = e;
  return true;
}

bool CIdTree::SearchSectionOfKind(DWORD kindMask, DWORD anyMask, DWORD noneMask, DWORD allMask, DWORD high,
                                  const char* name, CIdSection*& section) {
  if (name == nullptr || name[0] == 0) {
    TSectionParseData pd;
    return GetFirstSectionOfKind(pd, kindMask, anyMask, noneMask, allMask, section);
  }
  CIdTreeElem* e = Lookup(high, name, nullptr);
  if (e == nullptr) return false;
  e = e->GetSelf2();
  if (e == nullptr || !(e->GetIdKind() & ikSection)) return false;
  auto* s = static_cast<CIdSection*>(e);
  if ((s->SectionKind & kindMask) != kindMask) return false;
  section = s;
  return true;
}

void CIdTree::GetId(DWORD handle, DWORD high, char* buf) {
  CIdTreeElem* e = nullptr;
  if (CheckHandle(handle, e))
    e->GetId(high, buf);
  else
    buf[0] = 0;
}

TStr63_ CIdTree::GetId2(DWORD handle) {
  TStr63_ s{};
  GetId(handle, kStr63IdHigh, s.Text);
  return s;
}

bool CIdTree::ChangeId(DWORD oldHigh, const char* oldName, DWORD newHigh, const char* newName) {
  CIdTreeElem* e = Lookup(oldHigh, oldName, nullptr);
  if (e == nullptr) return false;
  return Rename(e, newName, rtbase::StrLength(newHigh, newName));
}

bool CIdTree::Rename(CIdTreeElem* elem, const char* chars, DWORD length) {
  if (elem == nullptr || elem->LinkedTree != this || !Unlink(elem)) return false;
  vdstr::TDStringA* const oldId = elem->Id;
  elem->Id = nullptr;
  elem->SetIdAddress(chars, length);
  vtree::CAVLTreeElem* found = nullptr;
  const bool taken = Find(elem, found);
  vdstr::TDStringA* drop = taken ? elem->Id : oldId;
  if (taken) elem->Id = oldId;
  if (drop) {
    void* p = drop;
    rtbase::StorageFree(p);
  }
  Insert(elem);
  return !taken;
}

bool CIdTree::RemoveElement(CIdTreeElem* elem) {
  if (elem == nullptr) return true;
  ElementRemoved(elem);
  bool ok = true;
  CIdTreeElem* alias = nullptr;
  if (elem->HaveAlias(alias) && alias) {
    if (Unlink(alias)) {
      if (alias->Section) alias->Section->RemoveId(alias);
    } else {
      ok = false;
    }
  }
  if (!Unlink(elem)) ok = false;
  if (ok && elem->Section) elem->Section->RemoveId(elem);
  return ok;
}

void CIdTree::DeleteElement(CIdTreeElem* elem) {
  if (elem == nullptr) return;
  ElementRemoved(elem);
  CIdTreeElem* alias = nullptr;
  if (elem->HaveAlias(alias) && alias && Unlink(alias)) FreeElem(alias);
  if (Unlink(elem)) {
    if (CurrentSection == elem) CurrentSection = nullptr;
    FreeElem(elem);
  }
}

void CIdTree::DeleteHandle(DWORD handle) {
  CIdTreeElem* e = nullptr;
  if (CheckHandle(handle, e)) DeleteElement(e);
}

void CIdTree::DeleteId(DWORD high, const char* name) { DeleteElement(Lookup(high, name, nullptr)); }

// --- Enumerations and counts -------------------------------------------------

namespace {

bool KindMatches(DWORD kind, DWORD anyMask, DWORD noneMask, DWORD allMask) {
  return (kind & anyMask) != 0 && (kind & noneMask) == 0 && (kind & allMask) == allMask;
}

CIdSection* AsSection(CIdTreeElem* e) {
  return e && (e->GetIdKind() & ikSection) ? static_cast<CIdSection*>(e) : nullptr;
}

}  // namespace

bool CIdTree::GetFirstSectionOfKind(TSectionParseData& pd, DWORD kindMask, DWORD anyMask, DWORD noneMask,
                                    DWORD allMask, CIdSection*& section) {
  pd = TSectionParseData{0, kindMask, anyMask, noneMask, allMask, this};
  return GetNextSectionOfKind(pd, section);
}

bool CIdTree::GetNextSectionOfKind(TSectionParseData& pd, CIdSection*& section) {
  while (pd.Position < RootSection.Elements.count) {
    CIdSection* s = AsSection(RootSection.Slot(pd.Position++));
    if (s == nullptr) continue;
    if ((s->SectionKind & pd.KindMask) != pd.KindMask || (s->SectionKind & skHidden)) continue;
    if ((pd.KindMask & skFilterByKind) && !KindMatches(s->Kind, pd.AnyMask, pd.NoneMask, pd.AllMask)) continue;
    section = s;
    return true;
  }
  return false;
}

bool CIdTree::GetFirstElementOfKind(TDEParseData& pd, DWORD sectionMask, DWORD anyMask, DWORD noneMask,
                                    DWORD allMask, CIdTreeElem*& elem) {
  pd = TDEParseData{0, 0, sectionMask, anyMask, noneMask, allMask, this};
  return GetNextElementOfKind(pd, elem);
}

bool CIdTree::GetNextElementOfKind(TDEParseData& pd, CIdTreeElem*& elem) {
  const bool filter = (pd.SectionMask & skFilterByKind) != 0;
  while (pd.SectionPosition < RootSection.Elements.count) {
    CIdSection* s = AsSection(RootSection.Slot(pd.SectionPosition));
    bool entered = s && (s->SectionKind & pd.SectionMask) != 0;
    if (entered && filter) entered = (s->Kind & pd.AnyMask) != 0 && (s->Kind & pd.NoneMask) == 0;
    if (entered) {
      while (pd.ElementPosition < s->Elements.count) {
        CIdTreeElem* e = s->Slot(pd.ElementPosition++);
        if (e == nullptr) continue;
        e = e->GetSelf2();
        if (e == nullptr) continue;
        if (!filter || KindMatches(e->Kind, pd.AnyMask, pd.NoneMask, pd.AllMask)) {
          elem = e;
          return true;
        }
      }
    }
    ++pd.SectionPosition;
    pd.ElementPosition = 0;
  }
  return false;
}

DWORD CIdTree::NumberOfElementsInSection(CIdSection* section) {
  return section ? section->NumberOfElements() : 0;
}

DWORD CIdTree::NumberOfElements() {
  DWORD n = 0;
  for (DWORD i = 0; i < RootSection.Elements.count; ++i)
    if (CIdSection* s = AsSection(RootSection.Slot(i))) n += s->NumberOfElements();
  return n;
}

DWORD CIdTree::NumberOfElementsOfKindInSection(CIdSection* section, DWORD mask, DWORD anyMask, DWORD noneMask,
                                               DWORD allMask) {
  if (section == nullptr || (section->SectionKind & mask) == 0) return 0;
  if (!(mask & skFilterByKind)) return section->NumberOfElements();
  if ((section->Kind & anyMask) == 0 || (section->Kind & noneMask) != 0) return 0;
  DWORD n = 0;
  for (DWORD i = 0; i < section->Elements.count; ++i) {
    CIdTreeElem* e = section->Slot(i);
    if (e) e = e->GetSelf2();
    if (e && KindMatches(e->Kind, anyMask, noneMask, allMask)) ++n;
  }
  return n;
}

DWORD CIdTree::NumberOfElementsOfKind(DWORD mask, DWORD anyMask, DWORD noneMask, DWORD allMask) {
  DWORD n = 0;
  for (DWORD i = 0; i < RootSection.Elements.count; ++i)
    n += NumberOfElementsOfKindInSection(AsSection(RootSection.Slot(i)), mask, anyMask, noneMask, allMask);
  return n;
}

}  // namespace qk_expr
