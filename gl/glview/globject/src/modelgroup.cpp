// The model group: construction with the model group's kind, class and
// options, its mesh and material links, its release, its context
// resources, its drawing by the transfer methods, and its silhouette.
#include "globject/modelgroup.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "arrays.h"
#include "glshader/builtin.h"
#include "globject/meshobject.h"
#include "glview/glstate.h"
#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "glviewext/glviewext.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/view.h"

namespace globject {

CModelGroup::CModelGroup() {
  // The mesh deletes the group itself after Done, so the group must not carry the mark of an
  // object that the base class would release.
  OptionsBits &= ~(1u << glview::goHeapAllocated);
  OptionsBits |= (1u << kPickByBoxKind4) | (1u << kPickByBoxKind6) | (1u << kPickByBoxKind5);
}

void CModelGroup::SetName(qk::DWORD nameHigh, const char* groupName) {
  // The whole field is cleared first, so nothing of a longer old name remains behind a shorter new
  // one.
  Name.fill(0);
  rtbase::StrAssign(static_cast<qk::DWORD>(Name.size() - 2), Name.data(), nameHigh, groupName);
}

void CModelGroup::SetFacesCulling(qk::BOOLEAN on) { facesCulling = on; }
void CModelGroup::SetPMeshObject(CMeshObject* ofMesh) { mesh = ofMesh; }
// Keeps the address of the owner's pointer, not the material. The owner can thus switch materials
// without telling the group, but the pointer variable must live as long as the group is connected.
void CModelGroup::ConnectToExternalMaterial(glview::CMaterial** material) { externalMaterial = material; }

glview::CMaterial* CModelGroup::GetPMaterial() {
  // Without a mesh the answer is null even when an external material is connected.
  if (mesh == nullptr) return nullptr;
  if (externalMaterial != nullptr) {
    // The owner switches the material it points at while the render thread
    // draws: the choice is read under the group's lock, as the
    // transformations are.
    if (Lock != nullptr) w32::EnterCriticalSection(Lock);
    // The result may be null, if that is what the owner's pointer holds. The lock covers the
    // reading of the pointer only, so the material must stay alive while the caller uses it.
    glview::CMaterial* chosen = *externalMaterial;
    if (Lock != nullptr) w32::LeaveCriticalSection(Lock);
    return chosen;
  }
  // A child mesh draws with the materials of the mesh that owns it, so materialIndex counts in the
  // owner's array. A mesh without an owner falls back to its own.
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
  // The group's own data goes before the base class's Done, which takes the group out of the
  // scene.
  DisposeData();
  triangleList.DisposeList();
  glview::CGroup::Done();
}

glview::CMaterial& DefaultModelMaterial() {
  // Made on the first call and never deleted, so no destructor runs at exit while something might
  // still draw with it.
  static glview::CMaterial* material = new glview::CMaterial;  // lives as long as the library
  return *material;
}

namespace {

// A mode can carry several pass bits at once; one that fits the material's class is enough.
bool MatchesPass(glview::CMaterial& m, std::uint32_t mode) {
  return ((mode & glview::roSolid) && m.RenderAsSolid()) ||
         ((mode & glview::roAlphaTested) && m.RenderAsAlphaTransparent()) ||
         ((mode & glview::roTransparent) && m.RenderAsTransparent());
}

}  // namespace

void CModelGroup::AssignShadowShader(void* shader, std::int32_t id) {
  glview::CGroup::AssignShadowShader(shader, id);
  // A volume that already exists took its shader when it was made, so it must be told here. One
  // made later picks up the shader from the group in GLBuildSilhouetteData.
  if (silhouetteVolume != nullptr) {
    silhouetteVolume->ShadowShader = static_cast<glshader::CShadowVolumeShader*>(shader);
    silhouetteVolume->ShaderId = static_cast<std::uint32_t>(id);
  }
}

// The mesh's per-corner arrays hold three entries for each triangle, so corner k of triangle t
// stands at 3t + k. A group with the triangles 0 and 4 gets the indices 0, 1, 2, 12, 13, 14.
void CModelGroup::BuildSequentialArrays() {
  if (triangleIndices == nullptr || mesh == nullptr || mesh->geometryTransferMethod == gtmImmediate) return;
  arrays::Release(seqIndices);
  seqIndices = arrays::Allocate<std::uint32_t>(3 * std::size_t{numTriangles});
  for (std::uint32_t i = 0; i < numTriangles; ++i)
    for (std::uint32_t k = 0; k < 3; ++k) seqIndices[3 * i + k] = 3 * triangleIndices[i] + k;
}

void CModelGroup::BuildVBOs(glview::CRenderInfo*) {
  // A buffer that exists is kept, so a changed index list needs DisposeVBOs first.
  if (indexBuffer != 0 || mesh == nullptr) return;
  // The resolved method is written back to the mesh and so holds for its other groups too. A bump
  // shader on this group rules out server arrays.
  mesh->geometryTransferMethod = arrays::ResolvedMethod(mesh->geometryTransferMethod, arrays::HasBufferObjects(), BumpShader != nullptr);
  if (mesh->geometryTransferMethod != gtmServerArrays || seqIndices == nullptr) return;
  // Errors left by earlier calls are cleared first, so that the test at the end sees only those of
  // this buffer.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint b = 0;
  glviewext::glGenBuffersARB(1, &b);
  indexBuffer = b;
  glviewext::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, b);
  glviewext::glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB,
                             static_cast<GLsizeiptrARB>(sizeof(std::uint32_t) * 3 * std::size_t{numTriangles}),
                             seqIndices, GL_STATIC_DRAW_ARB);
  // Unbound again, because with an element buffer bound the index pointers of later client-array
  // draws would be read as offsets into it.
  glviewext::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  // The buffer now holds its own copy of the indices. From here on this group cannot be drawn by
  // client arrays, and GLRender checks for that.
  arrays::Release(seqIndices);
  // The method belongs to the mesh, so a failure in one group makes all its groups draw
  // immediately.
  if (glGetError() != GL_NO_ERROR) mesh->geometryTransferMethod = gtmImmediate;
}

void CModelGroup::DisposeVBOs() {
  if (indexBuffer == 0 || !glviewext::glviewext_GL_ARB_vertex_buffer_object ||
      glviewext::glDeleteBuffersARB == nullptr)
    return;
  // The extension takes the address of a name, so the member is copied into a variable of OpenGL's
  // type. Clearing the member lets BuildVBOs make a new buffer later.
  const GLuint b = indexBuffer;
  glviewext::glDeleteBuffersARB(1, &b);
  indexBuffer = 0;
}

void CModelGroup::GLBuildRCResources(glview::CRenderInfo* info) {
  if (RCBuilt) return;
  // The thread is noted before anything is made, since GLFreeRCResources asks this record whether
  // it may release.
  builtOn.Record();
  if (triangleIndices != nullptr) {
    if (mesh != nullptr) {
      glview::CMaterial* m = GetPMaterial();
      // The flag is how the mesh learns during its build that this group's material has a bump
      // map. It is cleared right after the call, so that the builds that follow do not see it.
      info->RendererFlag = m != nullptr && m->IsBumpmapImage() ? 1 : 0;
      mesh->GLBuildRCResources(info);
      info->RendererFlag = 0;
    }
    glview::CGroup::GLBuildRCResources(info);
    // The order matters: the buffer is filled from the sequential indices, and BuildVBOs does
    // nothing without them.
    if (seqIndices == nullptr) BuildSequentialArrays();
    if (indexBuffer == 0) BuildVBOs(info);
    if (Shader != nullptr) static_cast<glshader::CShader*>(Shader)->GLBuildRCShader();
    if (ShadowShader != nullptr) static_cast<glshader::CShader*>(ShadowShader)->GLBuildRCShader();
  }
  // Set even when the group has no triangles yet. Triangles added later are built only after the
  // resources have been freed and built again.
  RCBuilt = 1;
}

void CModelGroup::GLFreeRCResources(glview::CRenderInfo* info) {
  // If the record does not allow the release, everything stays as it is, including the built flag,
  // so a later call can still release it.
  if (RCBuilt && !builtOn.FreeAllowed("model group")) return;
  if (RCBuilt) {
    if (mesh != nullptr) mesh->GLFreeRCResources(info);
    DisposeVBOs();
    // The group's own material, where it draws from (its mesh's owner's
    // array), so that its texture is released.
    glview::CMaterial* m = GetPMaterial();
    if (m != nullptr && m->IsTexture()) m->DoneGLTexture(info->Options);
    if (Shader != nullptr) static_cast<glshader::CShader*>(Shader)->GLFreeRCShader();
    if (ShadowShader != nullptr) static_cast<glshader::CShader*>(ShadowShader)->GLFreeRCShader();
    RCBuilt = 0;
  }
  // The base class is called even when this group had built nothing.
  glview::CGroup::GLFreeRCResources(info);
}

void PrepareModelRender(std::uint32_t mode, bool culling) {
  // The colour is what shows when the material sets none. It is skipped when the caller wants
  // geometry only and keeps its own state.
  if (!(mode & glview::roGeometryOnly)) glColor4f(0.5f, 0.5f, 0.5f, 1);
  glview::GLSetStandardRenderingParameters(mode);
  if (culling) {
    // Mirroring reverses the winding seen on the screen, so the faces to be dropped are then the
    // ones OpenGL takes for front faces.
    glCullFace(mode & glview::roMirroredScene ? GL_FRONT : GL_BACK);
    glEnable(GL_CULL_FACE);
  }
}

void CModelGroup::GLPrepareRender(glview::CRenderInfo* info) {
  if (mesh != nullptr) PrepareModelRender(info->Options, facesCulling != 0);
}

void CModelGroup::GLRender(glview::CRenderInfo* info) {
  // The first index is tested here because the first triangle is read below, whichever path is
  // taken. The immediate path tests each index again.
  if (mesh == nullptr || triangleIndices == nullptr || numTriangles == 0 || triangleIndices[0] >= mesh->numTriangles)
    return;
  const std::uint32_t mode = info->Options;
  GLPrepareRender(info);
  CMeshObject* holder = mesh->owner != nullptr ? mesh->owner : mesh;
  glview::CMaterial* material = nullptr;
  // Stays null when materialIndex lies outside the owner's array; such a group is then drawn in
  // selection passes only.
  if (holder->numMaterials != 0 && holder->materials != nullptr) material = GetPMaterial();
  // The bump-map shader draws only a material with its bump textures: a
  // group given the shader for another material draws as without it.
  auto* bumpShader = static_cast<glshader::CBumpmapShader*>(BumpShader);
  const bool bump = bumpShader != nullptr && mesh->tangents != nullptr && mesh->binormals != nullptr &&
                    material != nullptr && material->IsBumpmapTexture();
  auto* shader = static_cast<glshader::CShader*>(Shader);
  auto bindShader = [&] {
    // The bump shader goes before the ordinary one, and at most one of them is bound. The
    // unbinding at the end follows the same choice.
    if (bump) {
      bumpShader->GLBindShader(info);
    } else if (shader != nullptr) {
      SetShaderData();
      shader->GLBindShader(info);
    }
  };
  bool textured = false, drawn = false, bound = false;
  if (holder->numMaterials != 0 && holder->materials != nullptr) {
    // A material of another class leaves everything unbound, and the group waits for its own pass:
    // a transparent one is skipped in a solid pass and drawn in the transparent pass.
    if (material != nullptr && MatchesPass(*material, mode)) {
      // Marked before the shader is bound, because bindShader hands over the group's shader data
      // at that point.
      if (material->IsTexture()) TexturesPresent |= 1u;
      bindShader();
      bound = true;
      material->SetGLMaterial(mode, 0, TexturingEnables);
      textured = material->IsTexture() != 0;
      drawn = true;
    }
  } else if (MatchesPass(DefaultModelMaterial(), mode)) {
    bindShader();
    bound = true;
    DefaultModelMaterial().SetGLMaterial(mode, 0, TexturingEnables);
    drawn = true;
  }
  // Selection needs the shape and not the look, so those passes go on without a matching material.
  if (!(mode & glview::roSelectionPasses) && !drawn) return;
  const std::uint32_t* first = mesh->triangles[triangleIndices[0]].w;
  // The first triangle answers for the whole group, because the array paths switch texture
  // coordinates on or off for the entire draw call.
  const bool useTexCoords = textured && mesh->texCoords != nullptr && first[kTriTexture] != kNoIndex;

  // A local copy: a fallback for this draw leaves the mesh's method unchanged, and the next draw
  // may use the faster path again. A method that is neither client nor server arrays, such as one
  // still automatic, ends in the immediate branch.
  std::uint32_t path = mesh->geometryTransferMethod;
  // With this driver error, buffers are used only in the context the group belongs to; in another
  // context the triangles are sent one by one.
  if (glviewext::DriverError05_ATI_ShareVBOs && RCHandle != info->RCHandle) path = gtmImmediate;
  else if (mode & glview::roBitmapContext) path = gtmImmediate;
  else if (path == gtmServerArrays && (mesh->vboVertices == 0 || mesh->vboNormals == 0 || indexBuffer == 0 ||
                                       (useTexCoords && mesh->vboTexCoords == 0)))
    path = gtmImmediate;
  else if (path == gtmClientArrays && (seqIndices == nullptr || mesh->seqVertices == nullptr ||
                                       mesh->seqNormals == nullptr))
    path = gtmImmediate;  // the arrays went into buffers or were never built

  const GLsizei count = static_cast<GLsizei>(3 * numTriangles);
  if (path == gtmClientArrays) {
    // The pointers lead into the mesh's own memory, which requires that no array buffer is bound
    // here.
    glVertexPointer(3, GL_FLOAT, 0, mesh->seqVertices);
    glNormalPointer(GL_FLOAT, 0, mesh->seqNormals);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    const bool tex = useTexCoords && mesh->seqTexCoords != nullptr;
    if (tex) {
      glTexCoordPointer(2, GL_FLOAT, 0, mesh->seqTexCoords);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // A location below zero means that the linked shader has no such attribute, and a negative
    // number must not reach the calls that take an unsigned index.
    const bool attributes = bump && mesh->seqTangents != nullptr && bumpShader->tangentLocation >= 0 &&
                            bumpShader->binormalLocation >= 0 && glviewext::glVertexAttribPointerARB != nullptr;
    if (attributes) {
      glviewext::glVertexAttribPointerARB(static_cast<GLuint>(bumpShader->tangentLocation), 3, GL_FLOAT, GL_FALSE, 0,
                                          mesh->seqTangents);
      glviewext::glVertexAttribPointerARB(static_cast<GLuint>(bumpShader->binormalLocation), 3, GL_FLOAT, GL_FALSE, 0,
                                          mesh->seqBinormals);
      glviewext::glEnableVertexAttribArrayARB(static_cast<GLuint>(bumpShader->tangentLocation));
      glviewext::glEnableVertexAttribArrayARB(static_cast<GLuint>(bumpShader->binormalLocation));
    }
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, seqIndices);
    // What was enabled is disabled again, since a later draw would otherwise read arrays it did
    // not set.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (tex) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (attributes) {
      glviewext::glDisableVertexAttribArrayARB(static_cast<GLuint>(bumpShader->tangentLocation));
      glviewext::glDisableVertexAttribArrayARB(static_cast<GLuint>(bumpShader->binormalLocation));
    }
  } else if (path == gtmServerArrays) {
    // Each pointer call remembers the buffer bound at that moment, so every array is bound just
    // before its own call. The null pointer then means the start of that buffer.
    glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh->vboVertices);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh->vboNormals);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (useTexCoords) {
      glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh->vboTexCoords);
      glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glviewext::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);
    // With the element buffer bound, null stands for its first index. Tangents are not passed on
    // this path, because bump mapping resolves the method to client arrays.
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (useTexCoords) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Bindings back to none, so that later client-array draws read memory.
    glviewext::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glviewext::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  } else {
    glBegin(GL_TRIANGLES);
    for (std::uint32_t i = 0; i < numTriangles; ++i) {
      // Bad triangles are skipped one by one here, so the rest of the group is still drawn.
      if (triangleIndices[i] >= mesh->numTriangles) continue;
      const std::uint32_t* w = mesh->triangles[triangleIndices[i]].w;
      if (!mesh->VerticesInside(w)) continue;
      for (int k = 0; k < 3; ++k) {
        // Each attribute is tested per corner. A corner without a valid normal is drawn with the
        // one set last.
        if (mesh->normals != nullptr && w[kTriNormal + k] < mesh->numNormals)
          glNormal3fv(&mesh->normals[w[kTriNormal + k]].x);
        if (textured && mesh->texCoords != nullptr && w[kTriTexture + k] < mesh->numTexCoords)
          glTexCoord2fv(&mesh->texCoords[w[kTriTexture + k]].s);
        if (bump && w[kTriNormal + k] < mesh->numNormals)
          bumpShader->SetVertexInputData(mesh->tangents[w[kTriNormal + k]], mesh->binormals[w[kTriNormal + k]]);
        // The position must come last: glVertex sends the corner with the attributes current at
        // that moment.
        glVertex3fv(&mesh->vertices[w[kTriVertex + k]].x);
      }
    }
    glEnd();
  }
  // In a selection pass without a matching material no shader was bound, so there is none to take
  // off.
  if (bound) {
    if (bump) bumpShader->GLUnbindShader();
    else if (shader != nullptr) shader->GLUnbindShader();
  }
}

void CModelGroup::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                        glview::CShadowVolume** own) {
  if (numTriangles == 0 || mesh == nullptr || triangleIndices == nullptr) return;
  auto settle = [&](glview::CShadowVolume* v) {
    v->EventReceiver = static_cast<view::CEventHandler*>(Owner);
    v->ShadowShader = static_cast<glshader::CShadowVolumeShader*>(ShadowShader);
    v->ShaderId = static_cast<std::uint32_t>(ShadowShaderId);
  };
  // One volume per mesh holds the untransformed vertices, made by whichever group comes first and
  // shared by the others. The vertices are copied once, so moving the mesh's vertices later does
  // not reach an existing volume.
  if (mesh->shadowVolume == nullptr) {
    mesh->shadowVolume = new glview::CShadowVolume;
    settle(mesh->shadowVolume);
    mesh->shadowVolume->AllocateVertices(static_cast<std::int32_t>(mesh->numVertices), 1);
    for (DWORD i = 0; i < mesh->numVertices; ++i) mesh->shadowVolume->SourceVertices[i] = mesh->vertices[i];
  }
  if (silhouetteVolume == nullptr) {
    silhouetteVolume = new glview::CShadowVolume;
    settle(silhouetteVolume);
  }
  // Handed out on each call, whether the volume is new or not.
  if (own != nullptr) *own = silhouetteVolume;
  glview::CShadowVolume& v = *silhouetteVolume;
  // Triangles, keys and edges are set up once; the calls after that only update positions and
  // light.
  if (!v.Built) {
    v.AllocateTriangles(static_cast<std::int32_t>(numTriangles));
    v.AllocateVertices(static_cast<std::int32_t>(mesh->numVertices), 0);
    v.AllocateVerticesKeying(static_cast<std::int32_t>(mesh->numVertices));
    for (std::uint32_t i = 0; i < numTriangles; ++i) {
      const std::uint32_t* w = mesh->triangles[triangleIndices[i]].w;
      // Takes the vertex indices only. They refer to the mesh's numbering, so the group's volume
      // has room for all the mesh's vertices even if it uses few of them.
      v.Triangles[i] = glview::TShadowTriangle{static_cast<std::int32_t>(w[0]), static_cast<std::int32_t>(w[1]),
                                               static_cast<std::int32_t>(w[2]), 0};
      // Marks the vertices this group uses: a triangle (5,6,7) sets keys 5, 6 and 7. The update
      // below can then leave the others out.
      for (int k = 0; k < 3; ++k) v.VerticesKeys[w[k]] = 1;
    }
    // Gives 1 when the option bit is set and 0 otherwise.
    v.SetOccluderKind((OptionsBits >> kOccluderKindOption) & 1u);
    v.Built = 1;
    // The edges come from the triangles, so the list must be complete before this call.
    v.CreateEdgesArray();
  }
  // Done on every call, because the matrix may have changed since the last frame.
  v.KeyUpdateVerticesFromRemoteSourceByActualMatrix(mesh->shadowVolume);
  // Without a volume from the caller the light position stays as it was.
  if (volume != nullptr) v.SetLightPos(volume->LightPos);
  // Comes last, since the silhouette depends on both the updated vertices and the light position.
  v.FindValidEdges();
}

}  // namespace globject
