// The loaded 3D model as the plug-ins see it: the root mesh with its groups
// and materials, where it came from, the reading options, the readers of
// the OBJ/MTL, 3DS and DXF formats (from files or from a plug-in's
// resources), and the lookups of groups and materials by name.
//
// Ownership: the model owns its root mesh (and through it the structure)
// from a successful reading until DisposeModel. A copy shares the mesh.
// Threads: no lock; a model is read and changed on the thread that loads
// it.
// Errors: the readers return a one-byte flag; on failure the caller's buffer
// holds the system's message (after "Soubor : " and the model's path once
// parsing began) and the model holds no mesh. A file is never trusted: every
// count and index is checked against the data before it is used.
#pragma once

#include <array>
#include <cstdint>

#include "glstream/stream.h"
#include "glview/material.h"
#include "globject/meshobject.h"
#include "globject/modelgroup.h"
#include "qk/types.h"

namespace glmodel {

using qk::BOOLEAN;
using qk::DWORD;

class CGLModel {
 public:
  CGLModel() = default;
  CGLModel(const CGLModel&) = default;
  CGLModel& operator=(const CGLModel&) = default;

  // The first group of the root mesh's list with that name (null when none
  // or nothing is loaded).
  virtual globject::CModelGroup* FindGroup(DWORD nameHigh, const char* groupName);
  // FindGroup, else AppendGroup.
  virtual globject::CModelGroup* AddGroup(DWORD nameHigh, const char* groupName);
  // A new group at the head of the root mesh's list.
  virtual globject::CModelGroup* AppendGroup(DWORD nameHigh, const char* groupName);
  // Index of the first material of that name; 0 with found false when none.
  virtual DWORD FindMaterial(DWORD nameHigh, const char* materialName, BOOLEAN* found);
  virtual glview::CMaterial* FindPMaterial(DWORD nameHigh, const char* materialName);
  // The geometry of the whole structure (the root mesh's Structure forms);
  // nothing on an empty model (Unitize answers 1, GetDimensions zeros).
  virtual float Unitize();
  virtual glview::TVertex GetDimensions();
  virtual void Scale(float factor);
  virtual void ReverseWinding();
  virtual void FacetNormals();
  virtual void VertexNormals(float angle);
  virtual void TangentsAndBinormals();
  virtual void Weld(float epsilon);
  virtual void WeldIdenticals();
  virtual void LinearTexture();
  virtual void SpheremapTexture();
  // The structure ended and released; paths and options stay.
  virtual void DisposeModel();
  // The reader of the name's last extension (OBJ, 3DS, DXF, in any case).
  virtual BOOLEAN ReadModel(DWORD errHigh, char* err, DWORD pathHigh, const char* path,
                            glstream::CResourceOBJ* resource);
  virtual BOOLEAN ReadOBJ(DWORD errHigh, char* err, DWORD pathHigh, const char* path,
                          glstream::CResourceOBJ* resource);
  // Writes nothing and answers false.
  virtual BOOLEAN WriteOBJ(DWORD errHigh, char* err, DWORD pathHigh, const char* path, DWORD value);
  virtual BOOLEAN Read3DS(DWORD errHigh, char* err, DWORD pathHigh, const char* path,
                          glstream::CResourceOBJ* resource);
  virtual BOOLEAN ReadDXF(DWORD errHigh, char* err, DWORD pathHigh, const char* path,
                          glstream::CResourceOBJ* resource);
  virtual void SetBackFacesCulling(BOOLEAN on);
  // The grey colour (unless option 17 keeps the state), the standard state
  // and the back-face culling.
  virtual void GLPrepareRender(glview::CRenderInfo* info);
  virtual void GLBuildRCResources(glview::CRenderInfo* info);
  virtual void GLFreeRCResources(glview::CRenderInfo* info);
  // Every group of the structure in immediate mode, without the scene graph.
  virtual void GLLinearRender(glview::CRenderInfo* info);
  // A group hierarchy holding the model's groups, through the nodes' own
  // InitGL, GLRender and DoneGL (DoneGL and the children also for a node
  // that does not draw).
  virtual void GLHierarchicalRender(glview::CRenderInfo* info, glview::CGroup* group);
  // Every model group of the hierarchy whose triangles use several
  // materials gets one child group a material (named after the group and
  // the material) and keeps its place, emptied.
  virtual void SplitMultiMaterialGroups(glview::CGroup* top);

  void* ownerContext = nullptr;
  globject::CMeshObject* mesh = nullptr;
  std::array<char, glstream::kPathHigh + 1> filePath{};
  std::array<char, glstream::kPathHigh + 1> mtlLibrary{};
  std::array<char, glstream::kPathHigh + 1> directory{};
  glview::CMaterial material;
  BOOLEAN backFacesCulling = 0;
  BOOLEAN computeGroupBounds = 1;
  std::uint32_t geometryTransferMethod = globject::gtmAutomatic;
  glstream::CModelOptions options;

  // The steps every reader takes before parsing: refused when a mesh is
  // loaded; the resource connected, or the file located and loaded (binary
  // for 3DS); the options handed over; the error text set to the
  // "Soubor : " prefix.
  BOOLEAN BeginReading(DWORD errHigh, char* err, DWORD pathHigh, const char* path, glstream::CResourceOBJ* resource,
                       const char* extension, bool binary, glstream::CStream* stream);
  // A new root mesh with the model's owner context and transfer method.
  globject::CMeshObject* CreateRootMesh();
};

// The module's run-once initialiser: the first call starts glstream,
// globject, glview, the framework's graphics, views and events modules,
// glview_ and dbgcon, in that order; every call is counted.
void Init_();
DWORD InitCallCount();

}  // namespace glmodel
