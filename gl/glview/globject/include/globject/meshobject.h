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
#include "glview/glthread.h"
#include "glview/material.h"
#include "qk/types.h"
#include "w32/sync.h"

namespace glview {
class CGroup;
class CRenderInfo;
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
// An extent not yet set: the largest float.
inline constexpr float kUnsetExtent = 3.4028235e38f;
// The corner words of a triangle: vertices, normals, texture coordinates, facet normal.
inline constexpr int kTriVertex = 0;
inline constexpr int kTriNormal = 3;
inline constexpr int kTriTexture = 6;
inline constexpr int kTriFacet = 9;
inline constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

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

  // Prepares every group for an instrument's scene graph: faces culling,
  // Init with its name, kind 13, the lock and the owner context, the
  // parent's selection and bounding-box modes, and with computeBounds its
  // oriented box from its triangles and the point.
  virtual void SetGroupData(qk::BOOLEAN computeBounds, qk::BOOLEAN facesCulling, std::uint32_t reserved,
                            w32::CRITICAL_SECTION* lock, void* ownerContext, glview::CGroup* parent,
                            glview::TVertex point);
  virtual void SetGroupDataTree(qk::BOOLEAN computeBounds, qk::BOOLEAN facesCulling, std::uint32_t reserved,
                                w32::CRITICAL_SECTION* lock, void* ownerContext, glview::CGroup* parent,
                                glview::TVertex point);
  virtual void SetGroupDataStructure(qk::BOOLEAN computeBounds, qk::BOOLEAN facesCulling, std::uint32_t reserved,
                                     w32::CRITICAL_SECTION* lock, void* ownerContext, glview::CGroup* parent,
                                     glview::TVertex point);
  // Every group without a scene-graph parent becomes a child of parent.
  virtual void RegisterGroups(glview::CGroup* parent);
  virtual void RegisterGroupsStructure(glview::CGroup* parent);

  // --- Life cycle -----------------------------------------------------------------
  virtual void DisposeData();
  // Children first, then out of the parent, DisposeData; a mesh that is not
  // its own owner releases its storage.
  virtual void Done();
  // The groups' scene-graph links given up (ForgetAllNodes of the first
  // group), then Done on this mesh and every other root of its ring.
  virtual void DoneStructure();

  // --- Rendering resources (in the current rendering context) -------------------------
  // The per-corner arrays (none for the immediate method).
  virtual void BuildSequentialArrays();
  // Whether every triangle's corners and every group's triangles lie
  // inside their arrays (the readers check them; this is checked once more
  // before arrays or buffers are built from them). A mesh that fails is
  // reported on standard error and drawn immediately, where each triangle
  // is checked as it is drawn.
  bool IndicesInside() const;
  bool VerticesInside(const std::uint32_t* corners) const {
    return corners[kTriVertex] < numVertices && corners[kTriVertex + 1] < numVertices &&
           corners[kTriVertex + 2] < numVertices;
  }
  // Resolves the geometry transfer method (the render information's flag
  // tells a bump-mapped material) and moves the arrays into buffer objects
  // for the server method; any GL error falls back to client arrays.
  virtual void BuildVBOs(glview::CRenderInfo* info);
  virtual void DisposeVBOs();
  // The textures of its own materials, the arrays and buffers; once.
  virtual void GLBuildRCResources(glview::CRenderInfo* info);
  virtual void GLBuildRCResourcesTree(glview::CRenderInfo* info);
  virtual void GLBuildRCResourcesStructure(glview::CRenderInfo* info);
  virtual void GLFreeRCResources(glview::CRenderInfo* info);
  virtual void GLFreeRCResourcesTree(glview::CRenderInfo* info);
  virtual void GLFreeRCResourcesStructure(glview::CRenderInfo* info);
  // Every group in immediate mode without the scene graph, in the solid,
  // alpha-tested and transparent passes; the Structure form builds the
  // resources of this mesh first and masks the floating-point faults
  // meanwhile.
  virtual void GLLinearRender(glview::CRenderInfo* info);
  virtual void GLLinearRenderTree(glview::CRenderInfo* info);
  virtual void GLLinearRenderStructure(glview::CRenderInfo* info);

  // --- Welding --------------------------------------------------------------------
  // Merges vertices with equal coordinates and renumbers the triangles.
  virtual void WeldIdenticals();
  virtual void WeldIdenticalsTree();
  virtual void WeldIdenticalsStructure();

  // --- Geometry (each with its Tree and Structure form) --------------------------------
  // Widens min and max by the mesh's vertices (both start at
  // kUnsetExtent: then they are first set to vertex 0).
  virtual void GetMinMaxVertices(glview::TVertex* min, glview::TVertex* max);
  virtual void GetMinMaxVerticesTree(glview::TVertex* min, glview::TVertex* max);
  virtual void GetMinMaxVerticesStructure(glview::TVertex* min, glview::TVertex* max);
  // Every vertex v := (v - centre) x scale.
  virtual void SetCenterAndScale(glview::TVertex centre, float scale);
  virtual void SetCenterAndScaleTree(glview::TVertex centre, float scale);
  virtual void SetCenterAndScaleStructure(glview::TVertex centre, float scale);
  // Centres the structure and scales its largest extent to 2; the scale
  // (1 and nothing changed for a structure without extent).
  virtual float UnitizeStructure();
  virtual glview::TVertex GetDimensionsStructure();
  virtual void Scale(float factor);
  virtual void ScaleTree(float factor);
  virtual void ScaleStructure(float factor);
  // Flips every triangle and every normal.
  virtual void ReverseWinding();
  virtual void ReverseWindingTree();
  virtual void ReverseWindingStructure();
  // One unit normal a triangle ((0, 0, 1) for a degenerate one).
  virtual void FacetNormals();
  virtual void FacetNormalsTree();
  virtual void FacetNormalsStructure();
  // Normals shared by the corners around a vertex whose facets lie within
  // the angle (degrees) of their cluster's first facet; the facet normals
  // are made first when the mesh has none.
  virtual void VertexNormals(float angle);
  virtual void VertexNormalsTree(float angle);
  virtual void VertexNormalsStructure(float angle);
  // A tangent and binormal for each normal, from the texture coordinates;
  // needs vertices, normals and texture coordinates (else nothing is done).
  virtual void TangentsAndBinormals();
  virtual void TangentsAndBinormalsTree();
  virtual void TangentsAndBinormalsStructure();
  // Merges vertices closer than epsilon on every axis.
  virtual void Weld(float epsilon);
  virtual void WeldTree(float epsilon);
  virtual void WeldStructure(float epsilon);
  // Planar coordinates from x and z over the structure's extent.
  virtual void LinearTexture();
  virtual void LinearTextureTree();
  virtual void LinearTextureStructure();
  // Sphere-map coordinates from the normals.
  virtual void SpheremapTexture();
  virtual void SpheremapTextureTree();
  virtual void SpheremapTextureStructure();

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
  // The thread whose context holds the textures, arrays and buffers.
  glview::CBuildingThread builtOn;
  CMeshObject* parent = nullptr;
  CMeshObject* next = nullptr;
  CMeshObject* lastChild = nullptr;

 private:
  // Calls visit on the mesh and its whole tree (the Tree forms), or on
  // every tree of the structure from this root on (the Structure forms).
  template <class F>
  void ForTree(F visit) {
    visit(this);
    ForEachChildFromLast([&](CMeshObject* c) { c->ForTree(visit); });
  }
  template <class F>
  void ForStructure(F visit) {
    CMeshObject* at = this;
    do {
      at->ForTree(visit);
      at = at->next;
    } while (at != nullptr && at != this);
  }
  // Applies weld's old-to-new map (in the vertices' x) to the triangles
  // and keeps the first count vertices of kept.
  void TakeWelded(glview::TVertex* kept, std::int32_t count);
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

// The module's run-once initialiser: the first call starts glview, glshader,
// glviewext, glmodel and dbgcon, in that order; every call is counted.
void Init_();
DWORD InitCallCount();

}  // namespace globject
