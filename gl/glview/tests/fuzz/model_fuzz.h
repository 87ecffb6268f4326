// What the model readers' fuzz targets share: the input handed to a reader
// as the data of resources of the fuzz program ("OBJBINARY" 1 the model, 2
// its material library), and the checks every reading must pass: a failed
// reading leaves no mesh; a successful one holds only indices inside its
// arrays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "glmodel/model.h"
#include "qk_fuzz.h"
#include "w32/resource.h"

namespace model_fuzz {

inline constexpr std::size_t kMaxInput = 1u << 20;

// The resources of the fuzz program; their bytes change with every input.
inline w32::ResourceEntry g_entries[] = {
    {0, 1, nullptr, nullptr, 0, u"OBJBINARY"},
    {0, 2, nullptr, nullptr, 0, u"OBJBINARY"},
};
inline const w32::ResourceTable g_table(g_entries, 2);

// The model (and library) bytes as resources, in a description of them.
inline void Connect(glstream::CResourceOBJ* res, const std::uint8_t* model, std::size_t modelSize,
                    const std::uint8_t* library, std::size_t librarySize) {
  g_entries[0].data = model;
  g_entries[0].size = static_cast<qk::DWORD>(modelSize);
  g_entries[1].data = library;
  g_entries[1].size = static_cast<qk::DWORD>(librarySize);
  res->SetObj(w32::ModuleOfAddress(g_entries), 8, "OBJBINARY", 1);
  res->SetMtl(5, "m.mtl", 8, "OBJBINARY", 2);
}

inline void CheckMesh(const globject::CMeshObject* m, const globject::CMeshObject* owner) {
  QK_FUZZ_CHECK(m->numVertices <= glstream::kMaxModelElements && m->numTriangles <= glstream::kMaxModelElements);
  QK_FUZZ_CHECK(m->numTriangles == 0 || m->triangles != nullptr);
  for (qk::DWORD i = 0; i < m->numTriangles; ++i) {
    const glview::TTriangle& t = m->triangles[i];
    for (int k = 0; k < 3; ++k) {
      QK_FUZZ_CHECK(t.w[k] < m->numVertices);
      QK_FUZZ_CHECK(m->numNormals == 0 || t.w[3 + k] < m->numNormals);
      QK_FUZZ_CHECK(m->numTexCoords == 0 || t.w[6 + k] < m->numTexCoords);
    }
    QK_FUZZ_CHECK(t.material >= -1);
    QK_FUZZ_CHECK(t.material <= 0 || static_cast<qk::DWORD>(t.material) < owner->numMaterials);
  }
  for (const globject::CModelGroup* g = m->groups; g != nullptr; g = g->nextInMesh) {
    QK_FUZZ_CHECK(g->numTriangles == 0 || g->triangleIndices != nullptr);
    for (qk::DWORD i = 0; i < g->numTriangles; ++i) QK_FUZZ_CHECK(g->triangleIndices[i] < m->numTriangles);
    QK_FUZZ_CHECK(g->triangleList.IsEmpty());
  }
}

// The checks, then the model disposed.
inline void CheckAndDispose(glmodel::CGLModel* model, bool read) {
  if (!read) {
    QK_FUZZ_CHECK(model->mesh == nullptr);
    return;
  }
  globject::CMeshObject* root = model->mesh;
  if (root != nullptr) {
    for (globject::CMeshObject* m = root;;) {
      CheckMesh(m, root);
      for (globject::CMeshObject* c = m->lastChild; c != nullptr;) {
        CheckMesh(c, root);
        c = c->next == m->lastChild ? nullptr : c->next;
      }
      m = m->next;
      if (m == nullptr || m == root) break;
    }
  }
  model->DisposeModel();
  QK_FUZZ_CHECK(model->mesh == nullptr);
}

using Reader = qk::BOOLEAN (glmodel::CGLModel::*)(qk::DWORD, char*, qk::DWORD, const char*, glstream::CResourceOBJ*);

// One reading of the bytes through the reader, checked.
inline void ReadAndCheck(Reader read, const std::uint8_t* model, std::size_t modelSize, const std::uint8_t* library,
                         std::size_t librarySize) {
  glstream::CResourceOBJ res;
  Connect(&res, model, modelSize, library, librarySize);
  glmodel::CGLModel m;
  char err[512] = {};
  const bool ok = (m.*read)(511, err, 0, "", &res) != 0;
  CheckAndDispose(&m, ok);
  res.DisposeData();
}

}  // namespace model_fuzz
