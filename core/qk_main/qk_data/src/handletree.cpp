// The handle and id tree (see qk_data/handletree.h).
#include "qk_data/handletree.h"

#include <cstring>

#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_data {

INT CHandleAndIdTreeElem::Compare1(vtree::CAVLTreeElem2* other) {
  const DWORD h = static_cast<CHandleAndIdTreeElem*>(other)->Handle;
  return Handle > h ? 1 : Handle < h ? -1 : 0;
}

INT CHandleAndIdTreeElem::Compare2(vtree::CAVLTreeElem2* other) {
  auto* o = static_cast<CHandleAndIdTreeElem*>(other);
  // A probe compares from its side, so the order agrees both ways.
  if (auto* probe = dynamic_cast<CSearchHelperHandleAndIdTreeElem*>(o)) return -probe->Compare2(this);
  return utilkit::DStrCompare(Id, o->Id);
}

void CHandleAndIdTreeElem::Done() {
  utilkit::DStrAssign(Id, nullptr);
  vtree::CAVLTreeElem2::Done();
}

void CHandleAndIdTreeElem::SetId(DWORD high, const char* name) {
  if (high < kTreeIdHigh) {
    char copy[kTreeIdHigh + 1] = {};
    rtbase::StrAssign(kTreeIdHigh, copy, high, name);
    utilkit::DStrAssignArray(Id, kTreeIdHigh, copy);
    return;
  }
  utilkit::DStrAssignArray(Id, high, name);
}

void CHandleAndIdTreeElem::GetId(DWORD high, char* buffer) const { utilkit::DStrToArray(high, buffer, Id); }

qk_expr::TStr63_ CHandleAndIdTreeElem::GetId2() const {
  qk_expr::TStr63_ s{};
  GetId(kTreeIdHigh, s.Text);
  return s;
}

INT CSearchHelperHandleAndIdTreeElem::Compare2(vtree::CAVLTreeElem2* other) {
  const DWORD high = BorrowedHigh < kTreeIdHigh ? BorrowedHigh : kTreeIdHigh;
  const INT r = utilkit::DStrCompareArray(static_cast<CHandleAndIdTreeElem*>(other)->Id, high, Borrowed);
  return -r;
}

void CSearchHelperHandleAndIdTreeElem::SetId(DWORD high, const char* name) {
  Borrowed = name;
  BorrowedHigh = high;
}

// The tree's own (re-entrant) lock.
CHandleAndIdTree::CHandleAndIdTree() { InitLock(nullptr); }

CHandleAndIdTree::~CHandleAndIdTree() { DisposeTree(); }

DWORD CHandleAndIdTree::AddId(DWORD high, const char* name) {
  auto* e = utilkit::StorageNew<CHandleAndIdTreeElem>();
  e->SetId(high, name);
  return AddElement(e);
}

DWORD CHandleAndIdTree::AddElement(CHandleAndIdTreeElem* element) {
  Lock();
  element->Handle = NextHandle++;
  const DWORD handle = element->Handle;
  Insert(element);  // re-enters the lock
  Unlock();
  return handle;
}

bool CHandleAndIdTree::SearchHandle(DWORD handle, CHandleAndIdTreeElem*& element) {
  CHandleAndIdTreeElem probe;
  probe.Handle = handle;
  vtree::CAVLTreeElem2* out = nullptr;
  const bool found = Find1(&probe, out);
  element = static_cast<CHandleAndIdTreeElem*>(out);
  return found;
}

bool CHandleAndIdTree::SearchId(DWORD high, const char* name, CHandleAndIdTreeElem*& element) {
  CSearchHelperHandleAndIdTreeElem probe;
  probe.SetId(high, name);
  vtree::CAVLTreeElem2* out = nullptr;
  const bool found = Find2(&probe, out);
  element = static_cast<CHandleAndIdTreeElem*>(out);
  return found;
}

bool CHandleAndIdTree::IdExists(DWORD high, const char* name) {
  CHandleAndIdTreeElem* e = nullptr;
  return SearchId(high, name, e);
}

void CHandleAndIdTree::DeleteHandle(DWORD handle) {
  CHandleAndIdTreeElem probe;
  probe.Handle = handle;
  Delete1(&probe);
}

void CHandleAndIdTree::DeleteId(DWORD high, const char* name) {
  CSearchHelperHandleAndIdTreeElem probe;
  probe.SetId(high, name);
  Delete2(&probe);
}

DWORD CHandleAndIdTree::GetHandle(DWORD high, const char* name) {
  Lock();
  CHandleAndIdTreeElem* e = nullptr;
  const DWORD h = SearchId(high, name, e) ? e->Handle : kNoTreeHandle;
  Unlock();
  return h;
}

void CHandleAndIdTree::GetId(DWORD handle, DWORD high, char* buffer) {
  Lock();
  CHandleAndIdTreeElem* e = nullptr;
  if (SearchHandle(handle, e))
    e->GetId(high, buffer);
  else if (buffer)
    buffer[0] = '\0';
  Unlock();
}

void CHandleAndIdTree::DisposeTree() {
  Lock();
  NextHandle = 0;
  vtree::CLockedAVLTree2::DisposeTree();
  Unlock();
}

}  // namespace qk_data
