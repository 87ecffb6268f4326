// The DXF reader: 3DFACE entities grouped by layer and polyface meshes, one
// group each, counted, allocated once and filled; equal vertices welded at
// the end.
#include <cstring>

#include "glmodel/model.h"
#include "glview_/texts.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace glmodel {

namespace {

using glstream::AppendError;
using glstream::SetError;

constexpr std::uint32_t kDxfMaterialWord = 64;

// The counting pass: counts, groups and each group's triangle list.
BOOLEAN CountDxf(CGLModel* model, glstream::CStream* s, DWORD errHigh, char* err, DWORD* vertices, DWORD* faces) {
  s->polyfaceCount = 0;
  s->Seek(0);
  char layer[glstream::kNameHigh + 1];
  for (;;) {
    DWORD kind = 0;
    int r = s->DXF_Find3DEntity(errHigh, err, &kind);
    if (r == glstream::dxfPairError) return 0;
    if (r == glstream::dxfPairEnd) return 1;
    const DWORD before = *faces;
    r = kind == glstream::dxf3DFace
            ? s->DXF_Count3DFaceVerticesAndFaces(errHigh, err, vertices, faces, glstream::kNameHigh, layer)
            : s->DXF_CountPolyFaceVerticesAndFaces(errHigh, err, vertices, faces, glstream::kNameHigh, layer);
    if (r == glstream::dxfPairError) return 0;
    if (*vertices > glstream::kMaxModelElements || *faces > glstream::kMaxModelElements) {
      AppendError(errHigh, err, glview_::_File_damaged.data());
      return 0;
    }
    globject::CModelGroup* group =
        layer[0] != 0 ? model->AddGroup(glstream::kNameHigh, layer) : model->AddGroup(7, "default");
    for (DWORD f = before; f < *faces; ++f) {
      auto* elem = utilkit::StorageNew<globject::CTriangleIndexElem>();
      elem->index = f;
      group->triangleList.Append(elem);
    }
  }
}

// One material per group, the groups' index arrays from their lists.
void PrepareDxfGroups(globject::CMeshObject* mesh) {
  DWORD groups = 0;
  for (globject::CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh) ++groups;
  glview::CMaterial pattern;
  pattern.MaterialWord = kDxfMaterialWord;
  glview::CMaterial* block = nullptr;
  rtbase::StorageAllocate(block, sizeof(glview::CMaterial) * (groups ? groups : 1));
  for (DWORD i = 0; i < groups; ++i) new (block + i) glview::CMaterial(pattern);
  pattern.DisposeData(0);
  mesh->materials = block;
  mesh->numMaterials = groups;
  DWORD number = 0;
  for (globject::CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh, ++number) {
    g->materialIndex = number;
    char materialName[glstream::kNameHigh + 5];
    std::memcpy(materialName, "mat_", 5);
    rtbase::StrAppend(sizeof materialName - 1, materialName, glstream::kNameHigh, g->Name.data());
    mesh->materials[number].SetName(sizeof materialName - 1, materialName);
    g->numTriangles = g->triangleList.count;
    if (g->numTriangles > 0) rtbase::StorageAllocate(g->triangleIndices, sizeof(std::uint32_t) * g->numTriangles);
    DWORD i = 0;
    for (vlist::CListElem* e = g->triangleList.first; e != nullptr && i < g->numTriangles; e = e->next) {
      g->triangleIndices[i++] = static_cast<globject::CTriangleIndexElem*>(e)->index;
    }
    g->triangleList.DisposeList();
  }
}

BOOLEAN FillDxf(glstream::CStream* s, DWORD errHigh, char* err, globject::CMeshObject* mesh) {
  s->Seek(0);
  DWORD vertexIndex = 0, faceIndex = 0;
  for (;;) {
    DWORD kind = 0;
    const int r = s->DXF_Find3DEntity(errHigh, err, &kind);
    if (r == glstream::dxfPairError) return 0;
    if (r == glstream::dxfPairEnd) break;
    const BOOLEAN ok =
        kind == glstream::dxf3DFace
            ? s->DXF_Read3DFaceVerticesAndFaces(errHigh, err, &vertexIndex, &faceIndex, mesh->numVertices,
                                                mesh->numTriangles, mesh->vertices, mesh->triangles)
            : s->DXF_ReadPolyFaceVerticesAndFaces(errHigh, err, vertexIndex, &vertexIndex, &faceIndex,
                                                  mesh->numVertices, mesh->numTriangles, mesh->vertices,
                                                  mesh->triangles);
    if (!ok) return 0;
  }
  if (vertexIndex != mesh->numVertices || faceIndex != mesh->numTriangles) {
    AppendError(errHigh, err, glview_::_File_damaged.data());
    return 0;
  }
  return 1;
}

}  // namespace

BOOLEAN CGLModel::ReadDXF(DWORD errHigh, char* err, DWORD pathHigh, const char* path,
                          glstream::CResourceOBJ* resource) {
  glstream::CStream s;
  if (!BeginReading(errHigh, err, pathHigh, path, resource, "DXF", false, &s)) return 0;
  mesh = CreateRootMesh();
  DWORD vertices = 0, faces = 0;
  BOOLEAN ok = CountDxf(this, &s, errHigh, err, &vertices, &faces);
  if (ok && (vertices == 0 || faces == 0)) {
    SetError(errHigh, err, glview_::_No_usable_3D_entities_found.data());
    ok = 0;
  }
  if (ok) {
    mesh->numVertices = vertices;
    mesh->numTriangles = faces;
    PrepareDxfGroups(mesh);
    rtbase::StorageAllocate(mesh->vertices, sizeof(glview::TVertex) * vertices);
    std::memset(mesh->vertices, 0, sizeof(glview::TVertex) * vertices);
    rtbase::StorageAllocate(mesh->triangles, sizeof(glview::TTriangle) * faces);
    for (DWORD i = 0; i < faces; ++i) {
      glview::InitTriangle(&mesh->triangles[i]);
      mesh->triangles[i].material = 0;
    }
    ok = FillDxf(&s, errHigh, err, mesh);
  }
  s.DisposeData();
  if (!ok) {
    DisposeModel();
    return 0;
  }
  WeldIdenticals();
  return 1;
}

}  // namespace glmodel
