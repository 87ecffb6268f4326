// The mesh of a loaded model: positions, normals, tangents, texture
// coordinates, facet normals, the indexed triangles, the materials and the
// list of model groups that partition the triangles; meshes linked into a
// tree (a ring of children under a parent) and a structure (a ring of
// roots); the geometry-transfer keyword tables.
//
// Ownership: a mesh owns its arrays (storage service) and its groups (made
// with new), and releases them in DisposeData. Child meshes and further roots are heap
// objects (utilkit::StorageNew) that release themselves in Done, since they
// are not their own owner; the mesh that is its own owner (a model's root)
// is released by whoever holds it. The materials of a whole structure live
// in the array of the owner mesh.
// Threads: no lock; a mesh is filled and changed on the thread that loads
// its model.
// Errors: none are reported here. Every index a reader stores lies below
// the count of its array (the readers check them); operations take them as
// given.
#pragma once

#include <array>
#include <cstdint>

#include "glview/glmath.h"
#include "glview/material.h"
#include "qk/types.h"

namespace glview {
class CShadowVolume;
}

namespace globject {

using qk::DWORD;

class CModelGroup;

// Geometry transfer methods: resolved on the first build, immediate calls,
// client arrays, buffer objects.
inline constexpr std::uint32_t gtmAutomatic = 0;
inline constexpr std::uint32_t gtmImmediate = 1;
inline constexpr std::uint32_t gtmClientArrays = 2;
inline constexpr std::uint32_t gtmServerArrays = 3;

extern std::array<char, 48> GeometryTransferMethodString;
extern std::array<std::array<char, 64>, 4> GeometryTransferMethodStringArray;
extern std::array<std::uint32_t, 4> GeometryTransferMethodCardArray;

inline constexpr DWORD kMeshNameHigh = 255;

class CMeshObject {
 public:
  CMeshObject();
  // Member-wise, pointers included.
  CMeshObject(const CMeshObject&) = default;
  CMeshObject& operator=(const CMeshObject&) = default;

  // --- Organisation ---------------------------------------------------------------
  // mesh as the last child; a mesh that has a parent is left alone.
  virtual void Register(CMeshObject* mesh);
  // mesh at the end of this mesh's root ring, or directly after this mesh.
  virtual void AppendRootLast(CMeshObject* mesh);
  virtual void AppendRoot(CMeshObject* mesh);
  // Takes mesh out of the child ring; its owner is cleared first.
  virtual void Forget(CMeshObject* mesh);
  // The mesh of that name: this one, then its children from the last one
  // around the ring; the Structure form goes on along the root ring.
  virtual CMeshObject* FindMeshObjectTree(DWORD nameHigh, const char* meshName);
  virtual CMeshObject* FindMeshObjectStructure(DWORD nameHigh, const char* meshName);
  // A new group of the mesh (owner context, mesh and name set) at the head
  // of groups.
  virtual CModelGroup* CreateAndAppendGroup(DWORD nameHigh, const char* groupName);

  // --- Life cycle -----------------------------------------------------------------
  virtual void DisposeData();
  // Children first, then out of the parent, DisposeData; a mesh that is not
  // its own owner releases its storage.
  virtual void Done();
  // The groups' scene-graph links given up (ForgetAllNodes of the first
  // group), then Done on this mesh and every other root of its ring.
  virtual void DoneStructure();

  // --- Welding --------------------------------------------------------------------
  // Merges vertices with equal coordinates and renumbers the triangles.
  virtual void WeldIdenticals();
  virtual void WeldIdenticalsTree();
  virtual void WeldIdenticalsStructure();

  std::array<char, kMeshNameHigh + 1> name{};
  void* ownerContext = nullptr;
  DWORD numVertices = 0;
  glview::TVertex* vertices = nullptr;
  DWORD numNormals = 0;
  glview::TVertex* normals = nullptr;
  glview::TVertex* tangents = nullptr;
  glview::TVertex* binormals = nullptr;
  DWORD numTexCoords = 0;
  glview::TVec2* texCoords = nullptr;
  DWORD numFacetNorms = 0;
  glview::TVertex* facetNorms = nullptr;
  DWORD numTriangles = 0;
  glview::TTriangle* triangles = nullptr;
  DWORD numMaterials = 0;
  glview::TMaterialArray* materials = nullptr;
  CModelGroup* groups = nullptr;
  std::uint32_t geometryTransferMethod = gtmAutomatic;
  glview::TVertex* seqVertices = nullptr;
  glview::TVertex* seqNormals = nullptr;
  glview::TVec2* seqTexCoords = nullptr;
  glview::TVertex* seqTangents = nullptr;
  glview::TVertex* seqBinormals = nullptr;
  std::uint32_t vboVertices = 0;
  std::uint32_t vboNormals = 0;
  std::uint32_t vboTexCoords = 0;
  glview::CShadowVolume* shadowVolume = nullptr;
  CMeshObject* owner;
  qk::BOOLEAN rcResourcesBuilt = 0;
  CMeshObject* parent = nullptr;
  CMeshObject* next = nullptr;
  CMeshObject* lastChild = nullptr;

 private:
  // Calls visit on each child, from the last one around the ring.
  template <class F>
  void ForEachChildFromLast(F visit) {
    if (lastChild == nullptr) return;
    CMeshObject* c = lastChild;
    do {
      CMeshObject* following = c->next;
      visit(c);
      c = following;
    } while (c != lastChild && c != nullptr);
  }
};

// The module's run-once initialiser; later calls only count.
void Init_();
DWORD InitCallCount();

}  // namespace globject
