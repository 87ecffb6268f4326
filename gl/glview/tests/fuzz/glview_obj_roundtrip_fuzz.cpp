// Fuzz target: an OBJ model and its MTL library (the bytes up to the first
// 0 the model, the rest the library) read twice, from resources and as the
// files m.obj and m.mtl of a folder, edited and compared. A model the files
// give, the resources give too, with the same vertices, normals, triangles
// and materials. The model offers no format to save in: writing it answers
// false and leaves the message as it was. Turning every triangle's winding
// round twice gives the model back as read.
#include <cstring>
#include <string>
#include <vector>

#include "model_fuzz.h"

namespace {

struct TMeshImage {
  std::vector<std::uint8_t> bytes;
  qk::DWORD materials = 0;
  bool operator==(const TMeshImage&) const = default;
};

template <class T>
void Append(std::vector<std::uint8_t>& out, const T* items, qk::DWORD count) {
  if (items == nullptr || count == 0) return;
  const auto* b = reinterpret_cast<const std::uint8_t*>(items);
  out.insert(out.end(), b, b + sizeof(T) * count);
}

// The root mesh's arrays as bytes, with its count of materials.
TMeshImage ImageOf(const glmodel::CGLModel& m) {
  TMeshImage image;
  const globject::CMeshObject* mesh = m.mesh;
  if (mesh == nullptr) return image;
  const qk::DWORD counts[] = {mesh->numVertices, mesh->numNormals, mesh->numTexCoords, mesh->numTriangles};
  Append(image.bytes, counts, 4);
  Append(image.bytes, mesh->vertices, mesh->numVertices);
  Append(image.bytes, mesh->normals, mesh->numNormals);
  Append(image.bytes, mesh->texCoords, mesh->numTexCoords);
  for (qk::DWORD i = 0; i < mesh->numTriangles; ++i) {
    Append(image.bytes, mesh->triangles[i].w, 9);
    Append(image.bytes, &mesh->triangles[i].material, 1);
  }
  image.materials = mesh->numMaterials;
  for (qk::DWORD i = 0; i < mesh->numMaterials; ++i) Append(image.bytes, &mesh->materials[i].Shininess, 1);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > model_fuzz::kMaxInput) return 0;
  static const qk_fuzz::Folder folder("qk_fuzz_obj_roundtrip");
  const void* zero = std::memchr(data, 0, size);
  const std::size_t modelSize = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
  const std::size_t libraryAt = zero ? modelSize + 1 : size;

  glstream::CResourceOBJ res;
  model_fuzz::Connect(&res, data, modelSize, data + libraryAt, size - libraryAt);
  glmodel::CGLModel fromResources;
  char err[512] = {};
  const bool readResources = fromResources.ReadOBJ(511, err, 0, "", &res) != 0;
  res.DisposeData();

  folder.Write("m.mtl", data + libraryAt, size - libraryAt);
  const std::string path = folder.Write("m.obj", data, modelSize);
  glmodel::CGLModel fromFiles;
  const bool readFiles = fromFiles.ReadOBJ(511, err, static_cast<qk::DWORD>(path.size()), path.c_str(), nullptr) != 0;
  // The files may hold what is not text, and their library must be named
  // as it is; beyond that both ways read alike.
  if (readFiles) {
    QK_FUZZ_CHECK(readResources);
    QK_FUZZ_CHECK(ImageOf(fromFiles) == ImageOf(fromResources));
  }

  if (readResources) {
    std::strcpy(err, "kept");
    QK_FUZZ_CHECK(fromResources.WriteOBJ(511, err, static_cast<qk::DWORD>(path.size()), path.c_str(), 0) == 0);
    QK_FUZZ_CHECK(std::strcmp(err, "kept") == 0);
    const TMeshImage before = ImageOf(fromResources);
    fromResources.ReverseWinding();
    fromResources.ReverseWinding();
    QK_FUZZ_CHECK(ImageOf(fromResources) == before);
  }
  model_fuzz::CheckAndDispose(&fromResources, readResources);
  model_fuzz::CheckAndDispose(&fromFiles, readFiles);
  return 0;
}
