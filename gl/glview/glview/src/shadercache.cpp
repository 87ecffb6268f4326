// The shader cache: reference counts of shader objects by id.
#include "glview/shadercache.h"

#include "utilkit/storage_new.h"

namespace glview {

namespace {

// Keeps shader pointers in a tree ordered by id, each with a reference count. AddPShader files an
// entry with a count of 1, GetPShader adds one for each successful lookup, and ForgetPShader takes
// one off through DisposeElement, which deletes the entry at zero.
CShaderTreeElem* FindId(CShaderManager& tree, std::uint32_t id) {
  CShaderTreeElem key;
  key.ShaderId = id;
  vtree::CAVLTreeElem* found = nullptr;
  tree.Find(&key, found);
  return static_cast<CShaderTreeElem*>(found);
}

}  // namespace

qk::INT CShaderTreeElem::Compare(vtree::CAVLTreeElem* other) {
  const std::uint32_t o = static_cast<CShaderTreeElem*>(other)->ShaderId;
  return ShaderId < o ? -1 : ShaderId > o ? 1 : 0;
}

void* CShaderManager::GetPShader(std::uint32_t id) {
  CShaderTreeElem* e = FindId(*this, id);
  if (!e) return nullptr;
  ++e->RefCount;
  return e->Shader;
}

qk::BOOLEAN CShaderManager::ForgetPShader(std::uint32_t id) {
  CShaderTreeElem* e = FindId(*this, id);
  return e ? DisposeElement(&e) : 0;
}

void CShaderManager::AddPShader(void* shader, std::uint32_t id) {
  CShaderTreeElem* e = utilkit::StorageNew<CShaderTreeElem>();
  e->Shader = shader;
  e->ShaderId = id;
  e->RefCount = 1;
  Insert(e);
}

// Returns 1 only when this call dropped the last reference and deleted the entry, else 0. The
// caller's pointer ends up null in either case.
qk::BOOLEAN CShaderManager::DisposeElement(CShaderTreeElem** elem) {
  if (!*elem) return 0;
  CShaderTreeElem* e = *elem;
  *elem = nullptr;
  if (--e->RefCount > 0) return 0;
  Delete(e);
  return 1;
}

void CShaderManager::DisposeData() { DisposeTree(); }

}  // namespace glview
