// The element classes of the environment's lists and trees: the order of
// the reserved names and the tab control of the visual editor's
// containers.
#include "qke_com/elements.h"

#include <cstring>

#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qke_com {

qk::INT CNameElem::Compare(vtree::CAVLTreeElem* other) {
  const auto* o = static_cast<const CNameElem*>(other);
  return rtbase::StrCompare(kReservedNameHigh, Name, kReservedNameHigh, o->Name);
}

bool CEditorTab::CheckTabChangeForced(std::int32_t from, std::int32_t to) {
  (void)from, (void)to;
  return false;
}

bool NameSetHolds(vtree::CAVLTree& set, const char* name) {
  CNameElem probe;
  rtbase::StrAssign(kReservedNameHigh, probe.Name, qk::DWORD(std::strlen(name)), name);
  vtree::CAVLTreeElem* found = nullptr;
  return set.Find(&probe, found);
}

void NameSetAdd(vtree::CAVLTree& set, const char* name) {
  if (name == nullptr || *name == '\0' || NameSetHolds(set, name)) return;
  auto* e = utilkit::StorageNew<CNameElem>();
  rtbase::StrAssign(kReservedNameHigh, e->Name, qk::DWORD(std::strlen(name)), name);
  set.Insert(e);
}

}  // namespace qke_com
