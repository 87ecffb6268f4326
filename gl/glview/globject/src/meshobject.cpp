// The mesh object's data: its tree and root ring, its groups, its release,
// the welding of identical vertices, and the module's keyword tables.
#include "globject/meshobject.h"

#include <atomic>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "glmodel/model.h"
#include "glshader/shader.h"
#include "glview/glsettings.h"
#include "glview/shadowvolume.h"
#include "glviewext/glviewext.h"
#include "glview_/texts.h"
#include "globject/modelgroup.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace globject {

namespace {

// Counts the calls of Init_, not the modules' state; the value never goes down here.
std::atomic<DWORD> g_objectInitCalls{0};

template <class T>
void FreeIfSet(T*& p) {
  if (p != nullptr) rtbase::StorageFree(p);
}

}  // namespace

// The joined names are exactly 47 characters long, so the array of 48 is full with its closing
// zero. A longer name or a further method needs a larger size.
std::array<char, 48> GeometryTransferMethodString =
    glview_::MakeText<47>("automatic;immediate;client_arrays;server_arrays");
std::array<std::array<char, 64>, 4> GeometryTransferMethodStringArray = {
    glview_::MakeText<63>("automatic"), glview_::MakeText<63>("immediate"), glview_::MakeText<63>("client_arrays"),
    glview_::MakeText<63>("server_arrays")};
// Runs parallel to the name array: the same position holds the name and its value, so both must be
// changed together.
std::array<std::uint32_t, 4> GeometryTransferMethodCardArray = {gtmAutomatic, gtmImmediate, gtmClientArrays,
                                                                 gtmServerArrays};

// A mesh starts as its own owner. Done relies on this to tell a mesh whose storage it must release
// from one it must not.
CMeshObject::CMeshObject() : owner(this) {}

// Children form a closed ring entered at the last one, whose next is the first. After registering
// A and then B, lastChild is B, B.next is A and A.next is B. A mesh that already has a parent is
// refused, because its next pointer belongs to that parent's ring.
void CMeshObject::Register(CMeshObject* mesh) {
  if (mesh == nullptr || mesh == this || mesh->parent != nullptr) return;
  // The owner is taken over because the groups look for their materials in the owner's array.
  mesh->owner = owner;
  if (lastChild == nullptr) {
    mesh->next = mesh;
  } else {
    mesh->next = lastChild->next;
    lastChild->next = mesh;
  }
  lastChild = mesh;
  mesh->parent = this;
}

// Walks to the mesh just before this one in the root ring, so the new mesh comes last as seen from
// here. A lone mesh has no next yet and becomes a ring of two.
void CMeshObject::AppendRootLast(CMeshObject* mesh) {
  if (mesh == nullptr || mesh == this || mesh->parent != nullptr) return;
  mesh->owner = owner;
  CMeshObject* at = this;
  while (at->next != nullptr && at->next != this) at = at->next;
  at->next = mesh;
  mesh->next = this;
}

void CMeshObject::AppendRoot(CMeshObject* mesh) {
  if (mesh == nullptr || mesh == this || mesh->parent != nullptr) return;
  mesh->owner = owner;
  // A lone mesh has no ring, so the new one points back here and closes it.
  mesh->next = next != nullptr ? next : this;
  next = mesh;
}

void CMeshObject::Forget(CMeshObject* mesh) {
  if (mesh == nullptr) return;
  // Clearing the owner comes before the search, so it also happens for a mesh that is not a child
  // here. Done then finds an owner other than the mesh itself and releases its storage.
  mesh->owner = nullptr;
  if (lastChild == nullptr) return;
  CMeshObject* before = lastChild;
  while (before->next != mesh) {
    before = before->next;
    // Back at the starting point without a hit means that the mesh is not among the children, and
    // the ring stays as it is.
    if (before == lastChild || before == nullptr) return;
  }
  if (before == mesh) {  // the only child
    lastChild = nullptr;
  } else {
    if (mesh == lastChild) lastChild = before;
    before->next = mesh->next;
  }
  mesh->next = nullptr;
  mesh->parent = nullptr;
}

// The mesh's own name is tried before its children's. After the first hit the walk still passes
// the remaining children, but no longer searches them.
CMeshObject* CMeshObject::FindMeshObjectTree(DWORD nameHigh, const char* meshName) {
  if (rtbase::StrCompare(kMeshNameHigh, name.data(), nameHigh, meshName) == 0) return this;
  CMeshObject* hit = nullptr;
  ForEachChildFromLast([&](CMeshObject* c) {
    if (hit == nullptr) hit = c->FindMeshObjectTree(nameHigh, meshName);
  });
  return hit;
}

CMeshObject* CMeshObject::FindMeshObjectStructure(DWORD nameHigh, const char* meshName) {
  CMeshObject* at = this;
  do {
    if (CMeshObject* hit = at->FindMeshObjectTree(nameHigh, meshName)) return hit;
    at = at->next;
  } while (at != nullptr && at != this);
  return nullptr;
}

CModelGroup* CMeshObject::CreateAndAppendGroup(DWORD nameHigh, const char* groupName) {
  auto* group = new CModelGroup();
  group->Owner = ownerContext;
  group->SetPMeshObject(this);
  group->SetName(nameHigh, groupName);
  // New groups go to the front, so the list runs from the newest group to the oldest.
  group->nextInMesh = groups;
  groups = group;
  return group;
}

void CMeshObject::DisposeData() {
  FreeIfSet(vertices);
  FreeIfSet(normals);
  FreeIfSet(texCoords);
  FreeIfSet(facetNorms);
  FreeIfSet(tangents);
  FreeIfSet(binormals);
  FreeIfSet(triangles);
  if (materials != nullptr) glview::FreeMaterialsArray(&materials, numMaterials);
  while (groups != nullptr) {
    CModelGroup* group = groups;
    // The next group is read before this one is deleted.
    groups = group->nextInMesh;
    group->Done();
    delete group;
  }
  FreeIfSet(seqVertices);
  FreeIfSet(seqNormals);
  FreeIfSet(seqTexCoords);
  FreeIfSet(seqTangents);
  FreeIfSet(seqBinormals);
  delete shadowVolume;
  shadowVolume = nullptr;
}

void CMeshObject::Done() {
  while (lastChild != nullptr) lastChild->Done();
  if (parent != nullptr) parent->Forget(this);
  DisposeData();
  // Decided last, when the data is gone: a mesh that still owns itself leaves its storage to
  // whoever made it.
  if (owner != this) {
    CMeshObject* self = this;
    rtbase::StorageFree(self);
  }
}

void CMeshObject::DoneStructure() {
  if (groups != nullptr) groups->ForgetAllNodes();
  // Done may release this mesh, so its next is read first. Afterwards the address of this serves
  // only for the comparison that ends the ring.
  CMeshObject* at = next;
  Done();
  while (at != nullptr && at != this) {
    CMeshObject* following = at->next;
    at->Done();
    at = following;
  }
}

void CMeshObject::WeldIdenticals() {
  if (vertices == nullptr || numVertices == 0) return;
  auto count = static_cast<std::int32_t>(numVertices);
  glview::TVertex* kept = glview::WeldIdenticalVectors(vertices, &count);  // sets count
  TakeWelded(kept, count);
}

// Takes over the kept array and releases it. For vertices A, B, A the welding leaves the indices
// 0, 1, 0 and a count of 2, so a corner naming vertex 2 now names 0. The new index travels as a
// float, which is exact for whole numbers up to 16777216. Null leaves the mesh unchanged.
void CMeshObject::TakeWelded(glview::TVertex* kept, std::int32_t count) {
  if (kept == nullptr) return;
  for (DWORD i = 0; i < numTriangles; ++i) {
    for (int k = 0; k < 3; ++k) {
      const DWORD old = triangles[i].w[k];
      // Only the vertex indices are renumbered; the normal and texture indices refer to arrays
      // that welding leaves alone.
      if (old < numVertices) triangles[i].w[k] = static_cast<DWORD>(vertices[old].x);
    }
  }
  rtbase::StorageFree(vertices);
  numVertices = static_cast<DWORD>(count);
  rtbase::StorageAllocate(vertices, sizeof(glview::TVertex) * numVertices);
  std::memcpy(vertices, kept, sizeof(glview::TVertex) * numVertices);
  rtbase::StorageFree(kept);
}

void CMeshObject::WeldIdenticalsTree() {
  WeldIdenticals();
  ForEachChildFromLast([](CMeshObject* c) { c->WeldIdenticalsTree(); });
}

void CMeshObject::WeldIdenticalsStructure() {
  CMeshObject* at = this;
  do {
    at->WeldIdenticalsTree();
    at = at->next;
  } while (at != nullptr && at != this);
}

void Init_() {
  // The call that finds the count at zero starts the modules; later calls only raise the count.
  if (g_objectInitCalls.fetch_add(1) != 0) return;
  glview::Init_();
  glshader::Init_();
  glviewext::Init_();
  glmodel::Init_();
  dbgcon::Init_();
}
DWORD InitCallCount() { return g_objectInitCalls.load(); }

}  // namespace globject
