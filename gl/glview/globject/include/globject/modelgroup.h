// The model group: a scene-graph node that stands for a subset of a mesh's
// triangles drawn with one material (its triangle indices, its material
// choice and the number of material switches the reader met), and the list
// element in which a reader collects triangle indices before the group's
// array exists.
//
// Ownership: a group belongs to its mesh, which makes it with new and
// deletes it after Done; the group owns its index arrays (storage service)
// and its triangle list. It does not own the mesh, the external material or its scene-graph
// relatives.
// Threads: as its mesh; no lock of its own. The external material's
// pointer is the owner's: it writes it under the lock it gave in Init (see
// glview/group.h), and the group reads it there.
// Errors: none reported.
#pragma once

#include <cstdint>

#include "glview/glthread.h"
#include "glview/group.h"
#include "qk/types.h"
#include "utilkit/list.h"

namespace glview {
class CMaterial;
class CShadowVolume;
}  // namespace glview

namespace globject {

class CMeshObject;

// The group kind of model groups, and their class bits.
// The material that groups of a mesh without materials are drawn with, by
// the instrument's passes and by the preview alike (made once, lives as
// long as the library).
glview::CMaterial& DefaultModelMaterial();

inline constexpr std::uint32_t kModelGroupKind = 13;
inline constexpr std::uint32_t kClassPlainGroup = 1u << 0;
inline constexpr std::uint32_t kClassModelGroup = 1u << 1;
// Render options a model group sets: picked by its bounding box in the
// selection passes of kinds 4, 6 and 5.
inline constexpr std::uint32_t kPickByBoxKind4 = 21;
inline constexpr std::uint32_t kPickByBoxKind6 = 22;
inline constexpr std::uint32_t kPickByBoxKind5 = 23;
// The render-option bit that makes the group's silhouette an open surface
// extruded triangle by triangle (occluder kind 1).
inline constexpr std::uint32_t kOccluderKindOption = 20;

// The state a model's drawing starts from: the grey colour (unless render
// option 17 keeps the state), the standard state of the mode, and with
// culling the back faces culled (the front ones in a mirrored scene).
void PrepareModelRender(std::uint32_t mode, bool culling);

class CTriangleIndexElem : public vlist::CListElem {
 public:
  std::uint32_t index = 0;
};

class CModelGroup : public glview::CGroup {
 public:
  CModelGroup();
  CModelGroup(const CModelGroup&) = delete;
  CModelGroup& operator=(const CModelGroup&) = delete;

  // The name, cut at 255 characters.
  void SetName(qk::DWORD nameHigh, const char* groupName);
  virtual void SetFacesCulling(qk::BOOLEAN on);
  virtual void SetPMeshObject(CMeshObject* ofMesh);
  virtual void ConnectToExternalMaterial(glview::CMaterial** material);
  // The external material when connected (read under Lock when the group
  // has one), else the owner mesh's material at materialIndex; null without
  // mesh or materials.
  glview::CMaterial* GetPMaterial() override;
  // Releases the index arrays and the silhouette volume.
  virtual void DisposeData();
  // DisposeData and the triangle list; then the scene group's Done (its
  // children first, then out of its parent). The storage stays the mesh's
  // to release.
  void Done() override;

  // --- Drawing (in the current rendering context) ------------------------------------
  // The group's triangles in the pass by its material's class (every
  // triangle in a selection pass), by the mesh's transfer method:
  // immediate, client arrays or buffer objects.
  void GLRender(glview::CRenderInfo* info) override;
  // The mesh's resources (with the bump-mapped flag of the material), the
  // scene group's, the index array and buffer, the shaders; once.
  void GLBuildRCResources(glview::CRenderInfo* info) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  // The group's occluder: the mesh's shared source vertices, the group's
  // own triangles, keyed vertices updated by the current matrix.
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** own) override;
  // Also the silhouette volume's shader when the volume exists.
  void AssignShadowShader(void* shader, std::int32_t id) override;
  // Corner indices into the mesh's per-corner arrays (none for the
  // immediate method).
  virtual void BuildSequentialArrays();
  // The element buffer for the server method; an error makes the mesh draw
  // immediately.
  virtual void BuildVBOs(glview::CRenderInfo* info);
  virtual void DisposeVBOs();
  // The grey colour (unless option 17 keeps the state), the standard state
  // and the face culling.
  virtual void GLPrepareRender(glview::CRenderInfo* info);

  std::uint32_t numTriangles = 0;
  std::uint32_t* triangleIndices = nullptr;
  std::uint32_t materialIndex = 0;
  std::uint32_t* seqIndices = nullptr;
  std::uint32_t indexBuffer = 0;
  // The thread whose context holds the index buffer.
  glview::CBuildingThread builtOn;
  CModelGroup* nextInMesh = nullptr;
  CMeshObject* mesh = nullptr;
  glview::CMaterial** externalMaterial = nullptr;
  glview::CShadowVolume* silhouetteVolume = nullptr;
  qk::BOOLEAN facesCulling = 0;
  std::uint32_t materialSwitches = 0;
  vlist::CList triangleList;
  std::uint32_t groupKind = kModelGroupKind;
  std::uint32_t classBits = kClassModelGroup;
};

}  // namespace globject
