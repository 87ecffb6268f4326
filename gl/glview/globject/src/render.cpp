// The mesh in the scene graph and in a rendering context: the groups'
// preparation and registration, the per-corner arrays, the buffer objects
// and the geometry transfer method, the context resources, and the
// immediate drawing of every group without the scene graph.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "arrays.h"
#include "globject/meshobject.h"
#include "globject/modelgroup.h"
#include "glview/bbox.h"
#include "glview/glstate.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "rtbase/fpu.h"
#include "rtbase/storage.h"

namespace globject {

namespace {

using glview::TVertex;

using arrays::Allocate;
using arrays::HasBufferObjects;
using arrays::Release;

// One static-draw array buffer of the data; false when the GL reports an error.
template <class T>
bool FillBuffer(std::uint32_t& name, const T* data, std::size_t count) {
  // The name is stored through the reference before the upload, so after a failed upload the
  // caller still holds it and DisposeVBOs can delete it. The buffer stays bound on return;
  // BuildVBOs unbinds once after its last call.
  GLuint b = 0;
  glviewext::glGenBuffersARB(1, &b);
  name = b;
  glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, b);
  glviewext::glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(sizeof(T) * count), data,
                             GL_STATIC_DRAW_ARB);
  // glGetError also returns errors raised earlier, so the result speaks for this buffer only if
  // the caller emptied the error queue first.
  return glGetError() == GL_NO_ERROR;
}

}  // namespace

// --- The groups in the scene graph ----------------------------------------------------

void CMeshObject::SetGroupData(qk::BOOLEAN computeBounds, qk::BOOLEAN facesCulling, std::uint32_t,
                               w32::CRITICAL_SECTION* lock, void* context, glview::CGroup* parent, TVertex point) {
  for (CModelGroup* g = groups; g != nullptr; g = g->nextInMesh) {
    g->SetFacesCulling(facesCulling);
    // Init reads the name from this copy, so its argument holds still even if g->Name is written
    // during the call.
    const glviewext::TStr255_ groupName = g->Name;
    g->Init(kMeshNameHigh, groupName.data(), kModelGroupKind, lock, context);
    if (parent != nullptr) {
      g->SelectionMode4 = parent->SelectionMode4;
      g->SelectionMode5 = parent->SelectionMode5;
      g->SelectionMode6 = parent->SelectionMode6;
      g->BoundingBox.Mode = parent->BoundingBox.Mode;
    }
    // The box is computed after the parent's bounding mode has been copied in. A group owns no
    // geometry: its triangleIndices pick entries from the mesh's shared triangle array, and those
    // entries index the shared vertices. Empty groups and a mesh without vertices are left out.
    if (computeBounds && g->numTriangles != 0 && vertices != nullptr)
      g->BoundingBox.ComputeOrientedBoundings(static_cast<std::int32_t>(g->numTriangles),
                                              reinterpret_cast<const glview::XT6_*>(triangles),
                                              reinterpret_cast<const glview::XT1_*>(g->triangleIndices),
                                              &vertices[0].x, point);
  }
}

void CMeshObject::SetGroupDataTree(qk::BOOLEAN computeBounds, qk::BOOLEAN facesCulling, std::uint32_t reserved,
                                   w32::CRITICAL_SECTION* lock, void* context, glview::CGroup* parent,
                                   TVertex point) {
  // The same parent and point go to every mesh visited, so groups of child meshes take their modes
  // from that one parent too.
  ForTree([&](CMeshObject* m) { m->SetGroupData(computeBounds, facesCulling, reserved, lock, context, parent, point); });
}

void CMeshObject::SetGroupDataStructure(qk::BOOLEAN computeBounds, qk::BOOLEAN facesCulling, std::uint32_t reserved,
                                        w32::CRITICAL_SECTION* lock, void* context, glview::CGroup* parent,
                                        TVertex point) {
  ForStructure(
      [&](CMeshObject* m) { m->SetGroupData(computeBounds, facesCulling, reserved, lock, context, parent, point); });
}

void CMeshObject::RegisterGroups(glview::CGroup* parent) {
  // A group that already has a parent is passed over below, so it is not moved to this one.
  if (parent == nullptr) return;
  for (CModelGroup* g = groups; g != nullptr; g = g->nextInMesh)
    if (g->Parent == nullptr) parent->Register(g);
}

void CMeshObject::RegisterGroupsStructure(glview::CGroup* parent) {
  // The walk ends at a null link or on coming back to the start, so it serves both an open list
  // and a ring; a lone mesh is handled once either way.
  CMeshObject* at = this;
  do {
    at->RegisterGroups(parent);
    at = at->next;
  } while (at != nullptr && at != this);
}

// --- Arrays and buffers ---------------------------------------------------------------

bool CMeshObject::IndicesInside() const {
  // A mesh with no triangles passes this test even when its arrays are null.
  if (numTriangles != 0 && (triangles == nullptr || vertices == nullptr)) return false;
  // Normals and texture coordinates are checked under the same conditions on which
  // BuildSequentialArrays reads them, so indices into an absent array do not fail the mesh.
  const bool withNormals = numNormals != 0 && normals != nullptr;
  const bool withTexCoords = numTexCoords != 0 && texCoords != nullptr;
  for (DWORD i = 0; i < numTriangles; ++i) {
    const std::uint32_t* w = triangles[i].w;
    if (!VerticesInside(w)) return false;
    for (int k = 0; k < 3; ++k) {
      if (withNormals && w[kTriNormal + k] >= numNormals) return false;
      // kNoIndex is accepted for a texture corner, because the copying skips it; a normal corner
      // has no such exception.
      if (withTexCoords && w[kTriTexture + k] != kNoIndex && w[kTriTexture + k] >= numTexCoords) return false;
    }
  }
  // The group lists index triangles rather than vertices and need their own test against
  // numTriangles. A group without a list is skipped.
  for (const CModelGroup* g = groups; g != nullptr; g = g->nextInMesh)
    for (std::uint32_t i = 0; i < g->numTriangles && g->triangleIndices != nullptr; ++i)
      if (g->triangleIndices[i] >= numTriangles) return false;
  return true;
}

void CMeshObject::BuildSequentialArrays() {
  if (geometryTransferMethod == gtmImmediate) return;
  Release(seqVertices);
  Release(seqNormals);
  Release(seqTexCoords);
  Release(seqTangents);
  Release(seqBinormals);
  // The count is widened before multiplying: in 32 bits, 1431655766 triangles would give
  // 4294967298 corners, which wraps to 2.
  const std::size_t corners = 3 * std::size_t{numTriangles};
  seqVertices = Allocate<TVertex>(corners);
  if (numNormals != 0 && normals != nullptr) seqNormals = Allocate<TVertex>(corners);
  if (numTexCoords != 0 && texCoords != nullptr) seqTexCoords = Allocate<glview::TVec2>(corners);
  if (tangents != nullptr && binormals != nullptr) {
    seqTangents = Allocate<TVertex>(corners);
    seqBinormals = Allocate<TVertex>(corners);
  }
  for (DWORD i = 0; i < numTriangles; ++i) {
    const std::uint32_t* w = triangles[i].w;
    for (int k = 0; k < 3; ++k) {
      // Corners are laid out without sharing: corner 2 of triangle 5 lands at 17 in every array.
      // No index is range-checked here, so IndicesInside has to have passed beforehand.
      const std::size_t at = 3 * std::size_t{i} + static_cast<std::size_t>(k);
      seqVertices[at] = vertices[w[kTriVertex + k]];
      if (seqNormals != nullptr) seqNormals[at] = normals[w[kTriNormal + k]];
      if (seqTexCoords != nullptr && w[kTriTexture + k] != kNoIndex) seqTexCoords[at] = texCoords[w[kTriTexture + k]];
      if (seqTangents != nullptr) {
        // Tangents and binormals have no index of their own; they run parallel to the normals and
        // use the normal's index.
        seqTangents[at] = tangents[w[kTriNormal + k]];
        seqBinormals[at] = binormals[w[kTriNormal + k]];
      }
    }
  }
}

void CMeshObject::BuildVBOs(glview::CRenderInfo* info) {
  // A nonzero vertex buffer name marks the buffers as made, so a second call changes nothing until
  // DisposeVBOs has cleared it.
  if (vboVertices != 0) return;
  const bool extension = HasBufferObjects();
  // The render information's spare flag carries "bump-mapped material",
  // set by the group around this build.
  const bool bump = info != nullptr && info->RendererFlag != 0;
  geometryTransferMethod = arrays::ResolvedMethod(geometryTransferMethod, extension, bump);
  // With any other method the sequential arrays stay allocated in client memory.
  if (geometryTransferMethod != gtmServerArrays || seqVertices == nullptr) return;
  // Errors left by earlier GL calls are drained, as FillBuffer would otherwise take them for its
  // own failure.
  while (glGetError() != GL_NO_ERROR) {
  }
  const std::size_t corners = 3 * std::size_t{numTriangles};
  bool ok = FillBuffer(vboVertices, seqVertices, corners);
  // FillBuffer stands to the left of the &&, so it runs even when an earlier buffer failed.
  if (seqNormals != nullptr) ok = FillBuffer(vboNormals, seqNormals, corners) && ok;
  if (seqTexCoords != nullptr) ok = FillBuffer(vboTexCoords, seqTexCoords, corners) && ok;
  glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  // One failed buffer moves the whole mesh to client arrays. That works because the sequential
  // arrays have not been released yet; the buffer names already made stay until DisposeVBOs.
  if (!ok) {
    geometryTransferMethod = gtmClientArrays;
    return;
  }
  // The buffers now hold the data. Building them again needs BuildSequentialArrays first, which is
  // the order GLBuildRCResources keeps.
  Release(seqVertices);
  Release(seqNormals);
  Release(seqTexCoords);
  Release(seqTangents);
  Release(seqBinormals);
}

void CMeshObject::DisposeVBOs() {
  if (!glviewext::glviewext_GL_ARB_vertex_buffer_object || glviewext::glDeleteBuffersARB == nullptr) return;
  // Permission is asked only when there is a buffer to delete; if it is refused, the names are
  // kept.
  if ((vboVertices != 0 || vboNormals != 0 || vboTexCoords != 0) && !builtOn.FreeAllowed("mesh buffers")) return;
  for (std::uint32_t* name : {&vboVertices, &vboNormals, &vboTexCoords}) {
    if (*name == 0) continue;
    const GLuint b = *name;
    glviewext::glDeleteBuffersARB(1, &b);
    *name = 0;
  }
}

// --- Context resources ----------------------------------------------------------------

void CMeshObject::GLBuildRCResources(glview::CRenderInfo* info) {
  if (rcResourcesBuilt) return;
  // Recorded before the first resource is made; both GLFreeRCResources and DisposeVBOs consult
  // builtOn before freeing.
  builtOn.Record();
  const std::uint32_t mode = info != nullptr ? info->Options : 0;
  for (DWORD i = 0; i < numMaterials && materials != nullptr; ++i) {
    glview::CMaterial& m = materials[i];
    if (m.IsImage() && !m.IsTexture()) m.InitGLTexture(mode);
  }
  // This has to come before BuildSequentialArrays, which follows the indices unchecked. Immediate
  // drawing tests each triangle itself, so a mesh with bad indices can still show its valid ones.
  // The method is not reset on freeing, so later builds stay immediate too.
  if (geometryTransferMethod != gtmImmediate && !IndicesInside()) {
    std::fprintf(stderr, "glview: mesh \"%s\" refers outside its arrays: drawn immediately\n", name.data());
    geometryTransferMethod = gtmImmediate;
  }
  BuildSequentialArrays();
  BuildVBOs(info);
  rcResourcesBuilt = 1;
}

void CMeshObject::GLBuildRCResourcesTree(glview::CRenderInfo* info) {
  ForTree([&](CMeshObject* m) { m->GLBuildRCResources(info); });
}

void CMeshObject::GLBuildRCResourcesStructure(glview::CRenderInfo* info) {
  ForStructure([&](CMeshObject* m) { m->GLBuildRCResources(info); });
}

void CMeshObject::GLFreeRCResources(glview::CRenderInfo* info) {
  if (!rcResourcesBuilt || !builtOn.FreeAllowed("mesh")) return;
  const std::uint32_t mode = info != nullptr ? info->Options : 0;
  for (DWORD i = 0; i < numMaterials && materials != nullptr; ++i) {
    glview::CMaterial& m = materials[i];
    if (m.IsTexture()) m.DoneGLTexture(mode);
  }
  // DisposeVBOs asks builtOn again, so the record is cleared only after it.
  DisposeVBOs();
  rcResourcesBuilt = 0;
  builtOn.Clear();
}

void CMeshObject::GLFreeRCResourcesTree(glview::CRenderInfo* info) {
  ForTree([&](CMeshObject* m) { m->GLFreeRCResources(info); });
}

void CMeshObject::GLFreeRCResourcesStructure(glview::CRenderInfo* info) {
  ForStructure([&](CMeshObject* m) { m->GLFreeRCResources(info); });
}

// --- Immediate drawing ------------------------------------------------------------------

void CMeshObject::GLLinearRender(glview::CRenderInfo* info) {
  const std::uint32_t mode = info->Options;
  // The solid, alpha-tested and transparent passes (the preview view draws
  // alpha-tested surfaces in a pass of its own).
  if ((mode & (glview::roSolid | glview::roAlphaTested | glview::roTransparent)) == 0) return;
  glview::GLSetStandardRenderingParameters(mode);
  // A mesh with an owner takes its materials from there, and the groups' materialIndex counts in
  // the owner's list.
  CMeshObject* materialsOwner = owner != nullptr ? owner : this;
  for (CModelGroup* g = groups; g != nullptr; g = g->nextInMesh) {
    // This starting value decides only for a group whose materialIndex is out of range. With 3
    // materials and index 5, the group is drawn untextured in a solid pass without the transparent
    // flag, in whatever material is current.
    bool draw = (mode & glview::roSolid) && !(mode & glview::roTransparent);
    bool textured = false;
    const bool own = materialsOwner->numMaterials != 0 && materialsOwner->materials != nullptr;
    // A mesh without materials is drawn in the default material, as the
    // instrument's passes draw it.
    if (!own || g->materialIndex < materialsOwner->numMaterials) {
      glview::CMaterial& m = own ? materialsOwner->materials[g->materialIndex] : DefaultModelMaterial();
      if (((mode & glview::roSolid) && m.RenderAsSolid()) || ((mode & glview::roAlphaTested) && m.RenderAsAlphaTransparent()) ||
          ((mode & glview::roTransparent) && m.RenderAsTransparent())) {
        m.SetGLMaterial(mode, 0, 1);
        textured = m.IsTexture() != 0;
        draw = true;
      } else {
        draw = false;
      }
    }
    // Selection passes draw every group, including those whose material belongs to another pass.
    if (mode & glview::roSelectionPasses) draw = true;
    if (!draw) continue;
    glBegin(GL_TRIANGLES);
    for (std::uint32_t i = 0; i < g->numTriangles; ++i) {
      // Bad triangles are dropped one by one here, since meshes that failed IndicesInside are
      // drawn this way.
      if (g->triangleIndices[i] >= numTriangles) continue;
      const std::uint32_t* w = triangles[g->triangleIndices[i]].w;
      if (!VerticesInside(w)) continue;
      for (int k = 0; k < 3; ++k) {
        // glVertex3fv emits the corner with the current normal and texture coordinate, so both are
        // set before it. A corner without a valid index reuses the last value set.
        if (normals != nullptr && w[kTriNormal + k] < numNormals) glNormal3fv(&normals[w[kTriNormal + k]].x);
        if (textured && w[kTriTexture + k] != kNoIndex && w[kTriTexture + k] < numTexCoords)
          glTexCoord2fv(&texCoords[w[kTriTexture + k]].s);
        glVertex3fv(&vertices[w[kTriVertex + k]].x);
      }
    }
    glEnd();
  }
  // Colour material is left enabled on return, whether or not any group was drawn.
  glEnable(GL_COLOR_MATERIAL);
}

void CMeshObject::GLLinearRenderTree(glview::CRenderInfo* info) {
  ForTree([&](CMeshObject* m) { m->GLLinearRender(info); });
}

void CMeshObject::GLLinearRenderStructure(glview::CRenderInfo* info) {
  // Floating-point exceptions stay off for the whole walk, and the saved state is put back after
  // the last mesh.
  const std::uint32_t saved = rtbase::DisableFloatExceptions();
  // Only this mesh's resources are built here. The drawing below reads the indexed arrays
  // directly, so it does not depend on buffers or sequential arrays.
  GLBuildRCResources(info);
  CMeshObject* at = this;
  do {
    at->GLLinearRenderTree(info);
    at = at->next;
  } while (at != nullptr && at != this);
  rtbase::RestoreFloatExceptions(saved);
}

}  // namespace globject
