// The material lists: the entries of an instrument's material list and
// the material information list the inspector walks.
#include "qk_3dm/light.h"

#include "utilkit/storage_new.h"

namespace qk_3dm {

// Allocates an array of one, so FreeEntryMaterial has to free with the same count of 1.
CMatListElem::CMatListElem() : Material(glview::CreateMaterialsArray(1)) {}

void FreeEntryMaterial(CMatListElem* element) {
  if (element == nullptr) return;
  glview::FreeMaterialsArray(&element->Material, 1);
}

// The entry gets a material object of its own and takes the content over; the list does not keep
// the caller's pointer.
void CMaterialInfo::AddMaterial(glview::CMaterial* material) {
  auto* entry = utilkit::StorageNew<CMatListElem>();
  entry->Material->InjectContent(material, qk::FALSE_);
  Append(entry);
}

// On an empty list material is set to null along with the false result.
bool CMaterialInfo::GetFirstMaterial(glview::CMaterial*& material) {
  vlist::CListElem* e = nullptr;
  const bool found = GetFirst(e);
  material = found ? static_cast<CMatListElem*>(e)->Material : nullptr;
  return found;
}

bool CMaterialInfo::GetNextMaterial(glview::CMaterial*& material) {
  vlist::CListElem* e = nullptr;
  const bool found = GetNext(e);
  material = found ? static_cast<CMatListElem*>(e)->Material : nullptr;
  return found;
}

// Materials are freed first, while the links can still be walked.
void CMaterialInfo::DisposeData() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) FreeEntryMaterial(static_cast<CMatListElem*>(e));
  DisposeList();
}

}  // namespace qk_3dm
