// The model group's data: construction with the model group's kind, class
// and options, its mesh and material links, and its release.
#include "globject/modelgroup.h"

#include "glview/shadowvolume.h"
#include "globject/meshobject.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace globject {

CModelGroup::CModelGroup() {
  OptionsBits &= ~(1u << glview::goHeapAllocated);
  OptionsBits |= (1u << kPickByBoxKind4) | (1u << kPickByBoxKind6) | (1u << kPickByBoxKind5);
}

void CModelGroup::SetName(qk::DWORD nameHigh, const char* groupName) {
  Name.fill(0);
  rtbase::StrAssign(static_cast<qk::DWORD>(Name.size() - 2), Name.data(), nameHigh, groupName);
}

void CModelGroup::SetFacesCulling(qk::BOOLEAN on) { facesCulling = on; }
void CModelGroup::SetPMeshObject(CMeshObject* ofMesh) { mesh = ofMesh; }
void CModelGroup::ConnectToExternalMaterial(glview::CMaterial** material) { externalMaterial = material; }

glview::CMaterial* CModelGroup::GetPMaterial() {
  if (mesh == nullptr) return nullptr;
  if (externalMaterial != nullptr) return *externalMaterial;
  CMeshObject* holder = mesh->owner != nullptr ? mesh->owner : mesh;
  if (holder->materials == nullptr || materialIndex >= holder->numMaterials) return nullptr;
  return &holder->materials[materialIndex];
}

void CModelGroup::DisposeData() {
  if (triangleIndices != nullptr) rtbase::StorageFree(triangleIndices);
  if (seqIndices != nullptr) rtbase::StorageFree(seqIndices);
  delete silhouetteVolume;
  silhouetteVolume = nullptr;
}

void CModelGroup::Done() {
  DisposeData();
  triangleList.DisposeList();
  glview::CGroup::Done();
}

}  // namespace globject
