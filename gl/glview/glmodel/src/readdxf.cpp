// The DXF reader: 3DFACE entities grouped by layer and polyface meshes, one
// group each, counted (with each group's size), allocated once and filled;
// equal vertices welded at the end.
#include <cstring>
#include <unordered_map>

#include "glmodel/model.h"
#include "glview_/texts.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace glmodel {

namespace {

using glstream::AppendError;
using glstream::SetError;

constexpr std::uint32_t kDxfMaterialWord = 64;

// The group of an entity: its layer's, "default" without one.
globject::CModelGroup* DxfGroup(CGLModel* model, const char* layer, bool make) {
  // A layer really called "default" shares its group with the entities that have no layer, since
  // the lookup goes by name alone.
  const char* name = layer[0] != 0 ? layer : "default";
  const auto high = static_cast<DWORD>(std::strlen(name));
  // Only the counting pass makes groups. The filling pass looks them up, so a null result there
  // means the two passes saw different layer names.
  return make ? model->AddGroup(high, name) : model->FindGroup(high, name);
}

// The counting pass: counts, and the groups with their sizes.
BOOLEAN CountDxf(CGLModel* model, glstream::CStream* s, DWORD errHigh, char* err, DWORD* vertices, DWORD* faces) {
  // FillDxf resets the same two things, so both passes walk the entities from an identical
  // starting state.
  s->polyfaceCount = 0;
  s->Seek(0);
  char layer[glstream::kNameHigh + 1];
  for (;;) {
    DWORD kind = 0;
    // Running out of pairs is the only successful end. A file without entities also ends here,
    // with both counts at zero, and ReadDXF refuses it.
    if (s->DXF_Find3DEntity(errHigh, err, &kind) == glstream::dxfPairEnd) return 1;
    const DWORD before = *faces;
    if (kind == glstream::dxf3DFace)
      s->DXF_Count3DFaceVerticesAndFaces(errHigh, err, vertices, faces, glstream::kNameHigh, layer);
    else
      s->DXF_CountPolyFaceVerticesAndFaces(errHigh, err, vertices, faces, glstream::kNameHigh, layer);
    // Checked after each entity, so an oversized file is given up before anything is allocated
    // from these totals.
    if (*vertices > glstream::kMaxModelElements || *faces > glstream::kMaxModelElements) {
      AppendError(errHigh, err, glview_::_File_damaged.data());
      return 0;
    }
    // During counting, numTriangles holds the size the group will need: if the entity took faces
    // from 10 to 14, its group grows by 4.
    DxfGroup(model, layer, true)->numTriangles += *faces - before;
  }
}

// One material per group, in the order of the group list; each group's
// index array, to be filled.
void PrepareDxfGroups(globject::CMeshObject* mesh, std::unordered_map<globject::CModelGroup*, DWORD>* capacity) {
  DWORD groups = 0;
  for (globject::CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh) ++groups;
  glview::CMaterial pattern;
  pattern.MaterialWord = kDxfMaterialWord;
  glview::CMaterial* block = nullptr;
  // The storage is raw, so each material is constructed in place from the pattern. Room for at
  // least one is requested even when there are no groups.
  rtbase::StorageAllocate(block, sizeof(glview::CMaterial) * (groups ? groups : 1));
  for (DWORD i = 0; i < groups; ++i) new (block + i) glview::CMaterial(pattern);
  pattern.DisposeData(0);
  mesh->materials = block;
  mesh->numMaterials = groups;
  DWORD number = 0;
  for (globject::CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh, ++number) {
    g->materialIndex = number;
    // Room for the four characters of the prefix, up to kNameHigh of the group name and the
    // closing zero.
    char materialName[glstream::kNameHigh + 5];
    std::memcpy(materialName, "mat_", 5);
    rtbase::StrAppend(sizeof materialName - 1, materialName, glstream::kNameHigh, g->Name.data());
    mesh->materials[number].SetName(sizeof materialName - 1, materialName);
    (*capacity)[g] = g->numTriangles;
    if (g->numTriangles > 0) rtbase::StorageAllocate(g->triangleIndices, sizeof(std::uint32_t) * g->numTriangles);
    // The counted size now lives in the capacity map, and the field starts again at zero as the
    // fill position of triangleIndices.
    g->numTriangles = 0;
  }
}

BOOLEAN FillDxf(CGLModel* model, glstream::CStream* s, DWORD errHigh, char* err,
                const std::unordered_map<globject::CModelGroup*, DWORD>& capacity) {
  globject::CMeshObject* mesh = model->mesh;
  s->polyfaceCount = 0;
  s->Seek(0);
  DWORD vertexIndex = 0, faceIndex = 0;
  char layer[glstream::kNameHigh + 1];
  for (;;) {
    DWORD kind = 0;
    const int r = s->DXF_Find3DEntity(errHigh, err, &kind);
    if (r == glstream::dxfPairEnd) break;
    const DWORD before = faceIndex;
    BOOLEAN ok = 0;
    if (kind == glstream::dxf3DFace) {
      ok = s->DXF_Read3DFaceVerticesAndFaces(errHigh, err, &vertexIndex, &faceIndex, mesh->numVertices,
                                             mesh->numTriangles, mesh->vertices, mesh->triangles,
                                             glstream::kNameHigh, layer);
    } else {
      // The name given here has to equal the one the counting pass got for this polyface, or the
      // group lookup below fails and the file is refused.
      s->DXF_NamePolyface(glstream::kNameHigh, layer);
      ok = s->DXF_ReadPolyFaceVerticesAndFaces(errHigh, err, vertexIndex, &vertexIndex, &faceIndex,
                                               mesh->numVertices, mesh->numTriangles, mesh->vertices,
                                               mesh->triangles);
    }
    if (!ok) return 0;
    // The entity's faces join its group, within what the counting gave it.
    globject::CModelGroup* group = DxfGroup(model, layer, false);
    const auto room = group != nullptr ? capacity.find(group) : capacity.end();
    // The sum is made in 64 bits so it cannot wrap, and it is tested before any index is written.
    // With room for 12 and 10 already stored, an entity of 4 faces is refused.
    if (room == capacity.end() || std::uint64_t{group->numTriangles} + (faceIndex - before) > room->second) {
      AppendError(errHigh, err, glview_::_File_damaged.data());
      return 0;
    }
    for (DWORD f = before; f < faceIndex; ++f) group->triangleIndices[group->numTriangles++] = f;
  }
  // Too few elements is an error as well: the tail of the arrays would keep its initial values and
  // show up as false geometry.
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
    std::unordered_map<globject::CModelGroup*, DWORD> capacity;
    // Has to run between the two passes: it turns the counted group sizes into arrays and
    // capacities, which FillDxf relies on.
    PrepareDxfGroups(mesh, &capacity);
    rtbase::StorageAllocate(mesh->vertices, sizeof(glview::TVertex) * vertices);
    std::memset(mesh->vertices, 0, sizeof(glview::TVertex) * vertices);
    rtbase::StorageAllocate(mesh->triangles, sizeof(glview::TTriangle) * faces);
    for (DWORD i = 0; i < faces; ++i) {
      glview::InitTriangle(&mesh->triangles[i]);
      mesh->triangles[i].material = 0;
    }
    ok = FillDxf(this, &s, errHigh, err, capacity);
  }
  s.DisposeData();
  if (!ok) {
    DisposeModel();
    return 0;
  }
  // Welding comes last because FillDxf addresses vertices by their place in the file and compares
  // its final count with numVertices.
  WeldIdenticals();
  return 1;
}

}  // namespace glmodel
