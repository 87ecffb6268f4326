// The built-in models' shared steps (vi_models/builtin.h).
#include "vi_models/builtin.h"

#include <cstring>

#include "glstream/stream.h"
#include "glview/group.h"
#include "qk_3d/render.h"
#include "qk_err/record.h"
#include "vi_3dcommon/value.h"
#include "vi_models/library.h"
#include "vi_models_/vocabulary.h"

namespace vi_models {

bool ReadBuiltInModel(glmodel::CGLModel& model, qk::DWORD obj, qk::DWORD mtl, const char* library,
                      float extent, qk::DWORD errHigh, char* err) {
  glstream::CResourceOBJ resource;
  const qk::DWORD typeHigh = qk_err::High(vi_models_::resOBJBINARY);
  resource.SetObj(HThisDLLInstance, typeHigh, vi_models_::resOBJBINARY, obj);
  resource.SetMtl(qk::DWORD(std::strlen(library)), library, typeHigh, vi_models_::resOBJBINARY,
                  mtl);
  // A non-zero result without a mesh also counts as a failure, so that the steps below can rely on
  // the mesh.
  const bool read = model.ReadOBJ(errHigh, err, 0, "", &resource) != 0 && model.mesh != nullptr;
  // Disposed before the result is tested, so that a failed read gives up the resource data as
  // well.
  resource.DisposeData();
  if (!read) return false;
  // The unit box has to come first: unitizing after the scaling would normalize the extent away
  // again.
  model.Unitize();
  model.Scale(extent);
  return true;
}

void ReapplyRootLocation(qk_3d::C3DInstrument& instrument) {
  glview::CGroup* root = instrument.PGroupNode;
  if (root == nullptr) return;
  glview::TVertex position, axis, center, scale, offset;
  float angle = 0;
  // The same six values go back unchanged; the call is made for its effect on the groups below the
  // root.
  root->GetLocation(&position, &angle, &axis, &center, &scale, &offset);
  root->SetLocationHierarchy(position, angle, axis, center, scale, offset);
}

void ShareModelTextures(qk_3d::C3DInstrument& instrument, glmodel::CGLModel& model) {
  if (model.mesh == nullptr) return;
  for (qk::DWORD k = 0; k < model.mesh->numMaterials; ++k)
    model.mesh->materials[k].SetTextureManager(instrument.GetPTextureManager());
  for (globject::CModelGroup* g = model.mesh->groups; g != nullptr; g = g->nextInMesh) {
    glview::CMaterial* m = g->GetPMaterial();
    if (m != nullptr && m->IsImage()) g->SetTexturingEnablesBit(0);
  }
}

void WriteMovingGroup(qk_3d::C3DInstrument& instrument, glview::CGroup* group,
                      const std::function<void()>& write) {
  if (group == nullptr) return;
  // A group that is not drawn in passes takes this branch in any mode, so the modes differ just
  // for a group that is.
  if (instrument.Has3DState(qk_3d::s3SyncLock) || !vi_3dcommon::DrawnInPasses(group)) {
    {
      vi_3dcommon::TInstrumentLock lock(instrument);
      write();
    }
    // The inner block has already released the instrument's lock here, whereas the branch below
    // invalidates while it still holds the selection lock.
    instrument.InvalidateView();
  } else if (instrument.Has3DState(qk_3d::s3SyncLockOnCollision)) {
    // The lock is left by a plain call, so write has to return normally.
    qk_3d::EnterSelectCS();
    write();
    instrument.InvalidateView();
    qk_3d::LeaveSelectCS();
  }
}

} // namespace vi_models
