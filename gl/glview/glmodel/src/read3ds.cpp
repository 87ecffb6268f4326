// The 3DS reader: the chunk tree of the editor data (named objects with
// their triangle meshes, and material entries), each chunk bounded by its
// parent, one mesh and group a triangle object, and the materials finished
// onto the root mesh with their textures.
#include <cfenv>
#include <cstring>
#include <vector>

#include "glmodel/model.h"
#include "glview_/texts.h"
#include "rtbase/case.h"
#include "rtbase/fpu.h"
#include "rtbase/redir.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace glmodel {

namespace {

using glstream::AppendError;
using glstream::SetError;

// The identifiers this reader acts on. A chunk with another identifier is not an error: the loops
// step over it with Leave.
constexpr qk::WORD kChunkVersion = 0x0002;
constexpr qk::WORD kChunkEditor = 0x3D3D;
constexpr qk::WORD kChunkObject = 0x4000;
constexpr qk::WORD kChunkTriMesh = 0x4100;
constexpr qk::WORD kChunkVertices = 0x4110;
constexpr qk::WORD kChunkFaces = 0x4120;
constexpr qk::WORD kChunkFaceMaterial = 0x4130;
constexpr qk::WORD kChunkTexCoords = 0x4140;
constexpr qk::WORD kChunkMaterial = 0xAFFF;
constexpr qk::WORD kChunkMaterialName = 0xA000;
constexpr qk::WORD kChunkAmbient = 0xA010;
constexpr qk::WORD kChunkDiffuse = 0xA020;
constexpr qk::WORD kChunkSpecular = 0xA030;
constexpr qk::WORD kChunkShininess = 0xA040;
constexpr qk::WORD kChunkTransparency = 0xA050;
constexpr qk::WORD kChunkTextureMap = 0xA200;
constexpr qk::WORD kChunkTextureMask = 0xA33E;
constexpr qk::WORD kChunkMapName = 0xA300;
// A two-byte identifier and a four-byte length; the length counts these six bytes as well.
constexpr DWORD kChunkHeaderBytes = 6;
constexpr DWORD kLowestVersion = 2;
// Colours and percentages lie in a sub-chunk of their own, so fewer bytes than its header cannot
// hold a value.
constexpr DWORD kSubChunkBytes = 6;
// 50 percent gives a shininess of 64, and 100 percent gives 128, OpenGL's upper limit.
constexpr float kShininessPerPercent = 1.28f;
// Turns transparency into opacity: 25 percent leaves 1 - 0.25 = 0.75.
constexpr float kOpacityPerPercent = 0.01f;
constexpr DWORD kMaskFormat = 1;
// Named objects nested in one another at most: far beyond what a modeller
// writes, well within the stack (each level keeps a name on it).
constexpr DWORD kMaxObjectNesting = 64;

// Why a reading stops.
enum class E3DS { kOk, kHeader, kFormat, kDamaged, kCutOff, kVersion };

// A recursive descent over the chunks, one object a reading. Each method receives the end of its
// own chunk, passes narrower ends to its children and hands the first result other than kOk
// straight up. Meshes go into the model at once, while materials wait in entries_ until the whole
// file has been read.
class C3DSReader {
 public:
  C3DSReader(CGLModel* model, glstream::CStream* stream) : model_(model), s_(stream) {}
  // Frees entries that FinishMaterials did not take over: those of a failed reading or of a file
  // without a mesh.
  ~C3DSReader() {
    for (glview::CMaterial* m : entries_) {
      m->DisposeData(0);
      rtbase::StorageFree(m);
    }
  }

  E3DS ReadTopLevel();
  void FinishMaterials(glstream::CResourceOBJ* resource);

 private:
  // The next sub-chunk before end: its identifier and its end. kOk with
  // id 0 when the data end before a whole header.
  E3DS Header(DWORD end, qk::WORD* id, DWORD* chunkEnd);
  // Past a chunk to its end (the stream's end at most).
  void Leave(DWORD chunkEnd);
  E3DS Editor(DWORD end);
  E3DS NamedObject(DWORD end, globject::CMeshObject* parentMesh);
  E3DS TriangleObject(DWORD end, const char* objectName, globject::CMeshObject* parentMesh);
  E3DS FaceList(DWORD end, globject::CMeshObject* mesh, globject::CModelGroup* group);
  E3DS MaterialEntry(DWORD end);
  // The map name of a texture or mask chunk.
  E3DS MapName(DWORD end, glview::CMaterial* m, bool mask);
  E3DS Color(DWORD end, glview::T4GLfloat* color);
  E3DS Percent(DWORD end, float* value);
  // Answers 0 when the position has passed the end; the bare subtraction would wrap to a huge
  // count.
  DWORD Left(DWORD end) const { return end > s_->position ? end - s_->position : 0; }

  CGLModel* model_;
  glstream::CStream* s_;
  // Handed to the stream's read calls; the bounds here rest on the stream's position instead.
  DWORD count_ = 0;
  // The material entries read so far (storage service), in file order.
  std::vector<glview::CMaterial*> entries_;
  // The totals span the objects of the file and are 64 bits wide, so adding 32-bit counts does not
  // wrap before they are compared with the limit.
  std::uint64_t totalVertices_ = 0;
  std::uint64_t totalTriangles_ = 0;
  DWORD nesting_ = 0;  // named objects being read
};

// Callers must test both the result and id: kOk with id 0 is the normal end of a list. An
// identifier of 0 in the file ends the list in the same way.
E3DS C3DSReader::Header(DWORD end, qk::WORD* id, DWORD* chunkEnd) {
  *id = 0;
  const DWORD start = s_->position;
  if (s_->EndOfStream() || Left(end) < kChunkHeaderBytes) return E3DS::kOk;
  *id = s_->_3DS_ReadChunk(&count_);
  const DWORD length = s_->_3DS_ReadChunkLength(&count_);
  if (s_->EndOfStream()) {
    *id = 0;
    return E3DS::kOk;
  }
  // The sum is made in 64 bits: at start 100 a length of 4294967295 would wrap to 99 in 32 bits
  // and pass as inside the parent. A length below 6 could not even cover the header, while exactly
  // 6 is an empty chunk.
  if (length < kChunkHeaderBytes || std::uint64_t{start} + length > end) return E3DS::kFormat;
  *chunkEnd = start + length;
  return E3DS::kOk;
}

// Never moves backwards. With a stream of 1000 bytes, a chunk ending at 1000 puts the position at
// 999; one byte is then left, so the next Header reports the end. The size is at least 1 here,
// because chunkEnd lies above the position and within the stream.
void C3DSReader::Leave(DWORD chunkEnd) {
  if (s_->position < chunkEnd) s_->position = chunkEnd < s_->size ? chunkEnd : s_->size - 1;
}

// Bounded by the stream's size. Read3DS has already consumed the header of the outermost chunk, so
// its children are met here directly.
E3DS C3DSReader::ReadTopLevel() {
  const DWORD end = s_->size;
  for (;;) {
    qk::WORD id = 0;
    DWORD chunkEnd = 0;
    E3DS r = Header(end, &id, &chunkEnd);
    if (r != E3DS::kOk) return r;
    if (id == 0) return E3DS::kOk;
    if (id == kChunkVersion) {
      // A version below 2 stops the reading. The comparison sets no upper limit.
      if (s_->_3DS_ReadCardinal(&count_) < kLowestVersion) return E3DS::kVersion;
    } else if (id == kChunkEditor) {
      r = Editor(chunkEnd);
      if (r != E3DS::kOk) return r;
    }
    Leave(chunkEnd);
  }
}

E3DS C3DSReader::Editor(DWORD end) {
  for (;;) {
    qk::WORD id = 0;
    DWORD chunkEnd = 0;
    E3DS r = Header(end, &id, &chunkEnd);
    if (r != E3DS::kOk || id == 0) return r;
    // The null parent marks an object that is not nested in another mesh.
    if (id == kChunkObject) r = NamedObject(chunkEnd, nullptr);
    else if (id == kChunkMaterial) r = MaterialEntry(chunkEnd);
    if (r != E3DS::kOk) return r;
    Leave(chunkEnd);
  }
}

// Reads the name that opens the chunk, then its sub-chunks. Recursion can return here through
// TriangleObject and FaceList too, so the level is counted in this one place.
E3DS C3DSReader::NamedObject(DWORD end, globject::CMeshObject* parentMesh) {
  // Without this limit a file of objects within objects could exhaust the stack; the 65th level is
  // refused.
  if (nesting_ >= kMaxObjectNesting) return E3DS::kFormat;
  // The destructor lowers the count on each of the returns below, so siblings do not add up as if
  // they were nested.
  struct TLevel {
    DWORD& n;
    explicit TLevel(DWORD& depth) : n(++depth) {}
    ~TLevel() { --n; }
  } level(nesting_);
  char objectName[glstream::kNameHigh + 1];
  s_->_3DS_ReadString(&count_, glstream::kNameHigh, objectName);
  // The string read is not bounded by the chunk, so a name that ran past its end is caught here.
  if (s_->position > end) return E3DS::kFormat;
  for (;;) {
    qk::WORD id = 0;
    DWORD chunkEnd = 0;
    E3DS r = Header(end, &id, &chunkEnd);
    if (r != E3DS::kOk || id == 0) return r;
    if (id == kChunkTriMesh) r = TriangleObject(chunkEnd, objectName, parentMesh);
    else if (id == kChunkObject) r = NamedObject(chunkEnd, parentMesh);
    if (r != E3DS::kOk) return r;
    Leave(chunkEnd);
  }
}

// The mesh is attached to the model before its data are read. Whatever fails afterwards, Read3DS
// can then release the partial mesh through DisposeModel.
E3DS C3DSReader::TriangleObject(DWORD end, const char* objectName, globject::CMeshObject* parentMesh) {
  auto* mesh = utilkit::StorageNew<globject::CMeshObject>();
  rtbase::StrAssign(glstream::kNameHigh, mesh->name.data(), glstream::kNameHigh, objectName);
  mesh->ownerContext = model_->ownerContext;
  mesh->geometryTransferMethod = model_->geometryTransferMethod;
  globject::CModelGroup* group = mesh->CreateAndAppendGroup(glstream::kNameHigh, objectName);
  globject::CMeshObject* root = model_->mesh;
  // The first triangle object of the file becomes the root. Later ones at the top level are
  // appended to it, and nested ones are registered with it, their group along with the mesh.
  if (root == nullptr) {
    model_->mesh = mesh;
  } else if (parentMesh == nullptr) {
    root->AppendRootLast(mesh);
  } else {
    root->Register(mesh);
    if (root->groups != nullptr) root->groups->Register(group);
  }
  for (;;) {
    qk::WORD id = 0;
    DWORD chunkEnd = 0;
    E3DS r = Header(end, &id, &chunkEnd);
    if (r != E3DS::kOk) return r;
    if (id == 0) break;
    if (id == kChunkVertices) {
      // A repeated chunk replaces the earlier one: its array is freed and its count leaves the
      // total before the new count arrives.
      if (mesh->vertices != nullptr) rtbase::StorageFree(mesh->vertices);
      totalVertices_ -= mesh->numVertices;
      if (!s_->_3DS_ReadVertices(&count_, Left(chunkEnd), &mesh->numVertices, &mesh->vertices)) {
        // On a failed read the count returns to zero, so the release does not go by a count
        // without data behind it.
        mesh->numVertices = 0;
        return E3DS::kFormat;
      }
      totalVertices_ += mesh->numVertices;
    } else if (id == kChunkFaces) {
      r = FaceList(chunkEnd, mesh, group);
    } else if (id == kChunkTexCoords) {
      if (mesh->texCoords != nullptr) rtbase::StorageFree(mesh->texCoords);
      if (!s_->_3DS_ReadTexCoords(&count_, Left(chunkEnd), &mesh->numTexCoords, &mesh->texCoords)) {
        mesh->numTexCoords = 0;
        return E3DS::kFormat;
      }
    } else if (id == kChunkObject) {
      r = NamedObject(chunkEnd, mesh);
    }
    if (r != E3DS::kOk) return r;
    Leave(chunkEnd);
  }
  // These checks wait for the end of the object because its faces may come before its vertices.
  // Nested objects have run their own by then.
  if (totalVertices_ > glstream::kMaxModelElements || totalTriangles_ > glstream::kMaxModelElements) {
    return E3DS::kDamaged;
  }
  // Every face names vertices of its own object.
  for (DWORD i = 0; i < mesh->numTriangles; ++i) {
    const glview::TTriangle& t = mesh->triangles[i];
    if (t.w[0] >= mesh->numVertices || t.w[1] >= mesh->numVertices || t.w[2] >= mesh->numVertices) {
      return E3DS::kDamaged;
    }
  }
  // With one texture coordinate a vertex, the corners use the same numbers for both: vertices 4,
  // 7, 2 put 4, 7, 2 into w[6] to w[8]. With differing counts these entries stay as they were
  // read, since a vertex number might lie outside the coordinates.
  if (mesh->numVertices != 0 && mesh->numVertices == mesh->numTexCoords) {
    for (DWORD i = 0; i < mesh->numTriangles; ++i) {
      glview::TTriangle& t = mesh->triangles[i];
      t.w[6] = t.w[0];
      t.w[7] = t.w[1];
      t.w[8] = t.w[2];
    }
  }
  return E3DS::kOk;
}

// Starts with the faces themselves; the material lists follow as sub-chunks and refer to them by
// index. A repeated chunk replaces the faces of the earlier one.
E3DS C3DSReader::FaceList(DWORD end, globject::CMeshObject* mesh, globject::CModelGroup* group) {
  if (mesh->triangles != nullptr) rtbase::StorageFree(mesh->triangles);
  if (group->triangleIndices != nullptr) rtbase::StorageFree(group->triangleIndices);
  totalTriangles_ -= mesh->numTriangles;
  group->numTriangles = 0;
  if (!s_->_3DS_ReadTriangles(&count_, Left(end), &mesh->numTriangles, &mesh->triangles)) {
    mesh->numTriangles = 0;
    return E3DS::kFormat;
  }
  totalTriangles_ += mesh->numTriangles;
  if (mesh->numTriangles > 0) {
    rtbase::StorageAllocate(group->triangleIndices, sizeof(std::uint32_t) * mesh->numTriangles);
    // The group holds the whole mesh, so its index list is simply 0, 1, 2 and so on.
    for (DWORD i = 0; i < mesh->numTriangles; ++i) group->triangleIndices[i] = i;
    group->numTriangles = mesh->numTriangles;
  }
  for (;;) {
    qk::WORD id = 0;
    DWORD chunkEnd = 0;
    E3DS r = Header(end, &id, &chunkEnd);
    if (r != E3DS::kOk || id == 0) return r;
    if (id == kChunkFaceMaterial) {
      char materialName[glstream::kNameHigh + 1];
      s_->_3DS_ReadTrianglesMaterialName(&count_, glstream::kNameHigh, materialName);
      if (s_->position > chunkEnd) return E3DS::kFormat;
      // The position in entries_ is the material's final index, because FinishMaterials keeps the
      // order: with "red" and "blue" read, "blue" gives 1. An unmatched name keeps 0. The search
      // sees the entries read so far.
      std::uint32_t index = 0;
      char entryName[glstream::kNameHigh + 1];
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        entries_[i]->GetName(glstream::kNameHigh, entryName);
        if (rtbase::StrCompare(glstream::kNameHigh, entryName, glstream::kNameHigh, materialName) == 0) {
          index = static_cast<std::uint32_t>(i);
          break;
        }
      }
      group->materialIndex = index;
      // Counts the material lists of the group. SplitMultiMaterialGroups takes this number to
      // decide whether to split and how many slots to make.
      ++group->materialSwitches;
      // Assigns the index to the listed faces. It gets the number of triangles so that a face
      // index can be checked; 1 reports a malformed list and 2 damaged data.
      const int faces = s_->_3DS_ReadTrianglesMaterialFaces(&count_, Left(chunkEnd), mesh->triangles,
                                                             mesh->numTriangles, index);
      if (faces == 1) return E3DS::kFormat;
      if (faces == 2) return E3DS::kDamaged;
    } else if (id == kChunkObject) {
      r = NamedObject(chunkEnd, mesh);
      if (r != E3DS::kOk) return r;
    }
    Leave(chunkEnd);
  }
}

E3DS C3DSReader::Color(DWORD end, glview::T4GLfloat* color) {
  if (Left(end) < kSubChunkBytes) return E3DS::kCutOff;
  *color = s_->_3DS_ReadColor(&count_);
  // Checked after the read as well, since the value's own sub-chunk may be longer than the six
  // bytes tested before.
  if (s_->EndOfStream() || s_->position > end) return E3DS::kCutOff;
  return E3DS::kOk;
}

E3DS C3DSReader::Percent(DWORD end, float* value) {
  if (Left(end) < kSubChunkBytes) return E3DS::kCutOff;
  *value = s_->_3DS_ReadPercent(&count_);
  if (s_->EndOfStream() || s_->position > end) return E3DS::kCutOff;
  return E3DS::kOk;
}

// A chunk without a map name is accepted and leaves the material's path unchanged.
E3DS C3DSReader::MapName(DWORD end, glview::CMaterial* m, bool mask) {
  for (;;) {
    qk::WORD id = 0;
    DWORD chunkEnd = 0;
    const E3DS r = Header(end, &id, &chunkEnd);
    if (r != E3DS::kOk || id == 0) return r;
    if (id == kChunkMapName) {
      char file[glstream::kNameHigh + 1];
      s_->_3DS_ReadString(&count_, glstream::kNameHigh, file);
      if (s_->position > chunkEnd) return E3DS::kFormat;
      if (mask) m->SetTextureMaskPath(glstream::kNameHigh, file);
      else m->SetTexturePath(glstream::kNameHigh, file);
    }
    Leave(chunkEnd);
  }
}

E3DS C3DSReader::MaterialEntry(DWORD end) {
  auto* entry = utilkit::StorageNew<glview::CMaterial>();
  // Stored before it is filled, so the destructor frees the entry when a sub-chunk fails.
  entries_.push_back(entry);
  glview::CMaterial& m = *entry;
  E3DS r = E3DS::kOk;
  for (;;) {
    qk::WORD id = 0;
    DWORD chunkEnd = 0;
    r = Header(end, &id, &chunkEnd);
    // Leaves the loop instead of returning, so the texture directory below is set on every path.
    if (r != E3DS::kOk || id == 0) break;
    float percent = 0;
    switch (id) {
      case kChunkMaterialName: {
        char materialName[glstream::kNameHigh + 1];
        s_->_3DS_ReadString(&count_, glstream::kNameHigh, materialName);
        if (s_->position > chunkEnd) r = E3DS::kFormat;
        else m.SetName(glstream::kNameHigh, materialName);
        break;
      }
      case kChunkAmbient: r = Color(chunkEnd, &m.Ambient); break;
      case kChunkDiffuse: r = Color(chunkEnd, &m.Diffuse); break;
      case kChunkSpecular: r = Color(chunkEnd, &m.Specular); break;
      case kChunkShininess:
        r = Percent(chunkEnd, &percent);
        // The clamp keeps percentages beyond the normal range within what OpenGL accepts.
        m.Shininess = glview::ClampShininess(percent * kShininessPerPercent);
        break;
      case kChunkTransparency:
        r = Percent(chunkEnd, &percent);
        m.Opacity = 1.0f - percent * kOpacityPerPercent;
        break;
      case kChunkTextureMap: r = MapName(chunkEnd, &m, false); break;
      case kChunkTextureMask: r = MapName(chunkEnd, &m, true); break;
      default: break;
    }
    if (r != E3DS::kOk) break;
    Leave(chunkEnd);
  }
  m.SetTextureDirectory(glstream::kPathHigh, model_->directory.data());
  return r;
}

// Runs after the whole file has been read, when the number of materials is known and one array can
// hold them in file order. With no mesh there is no place for them, and the entries stay with the
// reader's destructor.
void C3DSReader::FinishMaterials(glstream::CResourceOBJ* resource) {
  globject::CMeshObject* root = model_->mesh;
  if (root == nullptr || entries_.empty()) return;
  const auto n = static_cast<DWORD>(entries_.size());
  glview::CMaterial* block = nullptr;
  rtbase::StorageAllocate(block, sizeof(glview::CMaterial) * n);
  // The materials take over what the entries hold.
  for (DWORD i = 0; i < n; ++i) {
    new (block + i) glview::CMaterial(*entries_[i]);
    // Frees the bare storage without DisposeData, because the copy in the block now owns what the
    // entry held.
    rtbase::StorageFree(entries_[i]);
  }
  // The pointers are dead by now; left in the list, the destructor would dispose of them a second
  // time.
  entries_.clear();
  root->materials = block;
  root->numMaterials = n;
  // Messages about textures end here and the results of loading are not tested, so a missing image
  // does not fail the model.
  char quiet[glstream::kReaderTextHigh + 1];
  const char* dir = model_->directory.data();
  for (DWORD i = 0; i < n; ++i) {
    glview::CMaterial& m = block[i];
    char tex[glstream::kPathHigh + 1] = {}, mask[glstream::kPathHigh + 1] = {};
    m.GetTexturePath(glstream::kPathHigh, tex);
    m.GetTextureMaskPath(glstream::kPathHigh, mask);
    // A mask is used together with a texture; a material that names a mask alone loads no image.
    if (tex[0] == 0) continue;
    if (resource == nullptr) {
      char texPath[glstream::kPathHigh + 1], maskPath[glstream::kPathHigh + 1];
      rtbase::RedJoinPath(glstream::kPathHigh, texPath, glstream::kPathHigh, dir, glstream::kPathHigh, tex);
      if (mask[0] != 0) {
        rtbase::RedJoinPath(glstream::kPathHigh, maskPath, glstream::kPathHigh, dir, glstream::kPathHigh, mask);
        m.LoadMaskImageFromFile(glstream::kReaderTextHigh, quiet, kMaskFormat, 1.0, texPath, maskPath, nullptr);
      } else {
        m.LoadImageFromFile(glstream::kReaderTextHigh, quiet, 0, 1.0, texPath, nullptr);
      }
    } else {
      char texType[glstream::kResTypeHigh + 1] = {}, maskType[glstream::kResTypeHigh + 1] = {};
      DWORD texId = 0, maskId = 0;
      const bool haveTex = resource->FindTex(glstream::kPathHigh, tex, glstream::kResTypeHigh, texType, &texId);
      const bool haveMask =
          mask[0] != 0 && resource->FindTex(glstream::kPathHigh, mask, glstream::kResTypeHigh, maskType, &maskId);
      // Where the resources hold the texture but not its mask, the texture is loaded alone;
      // without the texture nothing is loaded.
      if (haveTex && haveMask) {
        m.LoadMaskImageFromResource(glstream::kReaderTextHigh, quiet, kMaskFormat, 1.0, resource->module,
                                    glstream::kResTypeHigh, texType, texId, maskId);
      } else if (haveTex) {
        m.LoadImageFromResource(glstream::kReaderTextHigh, quiet, 0, 1.0, resource->module, glstream::kResTypeHigh,
                                texType, texId);
      }
    }
  }
  // Covers every material, also those that the loop above passed over for lack of a texture.
  for (DWORD i = 0; i < n; ++i) block[i].SetTransparentComponents();
}

}  // namespace

BOOLEAN CGLModel::Read3DS(DWORD errHigh, char* err, DWORD pathHigh, const char* path,
                          glstream::CResourceOBJ* resource) {
  // Damaged data can hold float values that would raise exceptions during parsing. The previous
  // setting has to come back on both ways out.
  const std::uint32_t previous = rtbase::DisableFloatExceptions();
  glstream::CStream s;
  // Set before BeginReading, which hands the options to the stream. The mode stays in the model's
  // options afterwards.
  options.vertexMode = glstream::vmRotXMinus90;
  if (!BeginReading(errHigh, err, pathHigh, path, resource, "3DS", true, &s)) {
    rtbase::RestoreFloatExceptions(previous);
    return 0;
  }
  DWORD count = 0;
  E3DS r = E3DS::kOk;
  if (!s._3DS_ReadHeader(&count, errHigh, err)) {
    r = E3DS::kHeader;  // its message is set
  } else {
    // Steps over the length of the outermost chunk; the value is not used.
    s._3DS_ReadChunkLength(&count);
    C3DSReader reader(this, &s);
    r = reader.ReadTopLevel();
    if (r == E3DS::kOk) reader.FinishMaterials(resource);
    switch (r) {
      case E3DS::kOk:
      case E3DS::kHeader: break;
      case E3DS::kVersion: SetError(errHigh, err, glview_::_Unknown_3DS_file_version.data()); break;
      case E3DS::kFormat: SetError(errHigh, err, glview_::_Incorrect_3DS_file_format.data()); break;
      case E3DS::kCutOff: SetError(errHigh, err, glview_::_Unexpected_end_of_file.data()); break;
      case E3DS::kDamaged: AppendError(errHigh, err, glview_::_File_damaged.data()); break;
    }
  }
  s.DisposeData();
  // Releases the meshes attached before the failure, so the model is empty and can be read again.
  // After a success the error buffer may still hold the path prefix, so callers must go by the
  // returned flag.
  if (r != E3DS::kOk) DisposeModel();
  rtbase::RestoreFloatExceptions(previous);
  if (r == E3DS::kOk) std::feclearexcept(FE_ALL_EXCEPT);
  return r == E3DS::kOk ? 1 : 0;
}

}  // namespace glmodel
