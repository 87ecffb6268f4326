// The model's core: its groups and materials by name, its release, the
// choice of reader by the file name, and the steps every reader takes
// before it parses.
#include "glmodel/model.h"

#include <atomic>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "globject/meshobject.h"
#include "glstream/stream.h"
#include "glview/glsettings.h"
#include "glview_/texts.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace glmodel {

namespace {

// Counts the calls of Init_; InitCallCount reads it. It is atomic because calls may come from
// several threads.
std::atomic<DWORD> g_modelInitCalls{0};

}  // namespace

// Every text here travels with its highest index, so nameHigh bounds groupName. The search runs
// from the head of the list, where AppendGroup puts new groups, so of two groups with one name the
// one made last is found.
globject::CModelGroup* CGLModel::FindGroup(DWORD nameHigh, const char* groupName) {
  if (mesh == nullptr) return nullptr;
  for (globject::CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh) {
    if (rtbase::StrCompare(glstream::kNameHigh, g->Name.data(), nameHigh, groupName) == 0) return g;
  }
  return nullptr;
}

// Null comes back when no mesh is loaded, because both calls then answer null.
globject::CModelGroup* CGLModel::AddGroup(DWORD nameHigh, const char* groupName) {
  globject::CModelGroup* g = FindGroup(nameHigh, groupName);
  return g != nullptr ? g : AppendGroup(nameHigh, groupName);
}

// Does not look for an existing group of that name, so repeated calls make duplicates; AddGroup is
// the call that avoids them.
globject::CModelGroup* CGLModel::AppendGroup(DWORD nameHigh, const char* groupName) {
  if (mesh == nullptr) return nullptr;
  globject::CModelGroup* g = mesh->CreateAndAppendGroup(nameHigh, groupName);
  g->Owner = ownerContext;
  return g;
}

// The index 0 is also a valid answer, so the caller must test found before using it. The search
// covers the root mesh's own array, and the first of several equal names wins.
DWORD CGLModel::FindMaterial(DWORD nameHigh, const char* materialName, BOOLEAN* found) {
  *found = 0;
  if (mesh == nullptr || mesh->materials == nullptr) return 0;
  char buffer[glstream::kReaderTextHigh + 1];
  for (DWORD i = 0; i < mesh->numMaterials; ++i) {
    mesh->materials[i].GetName(glstream::kReaderTextHigh, buffer);
    if (rtbase::StrCompare(glstream::kReaderTextHigh, buffer, nameHigh, materialName) == 0) {
      *found = 1;
      return i;
    }
  }
  return 0;
}

glview::CMaterial* CGLModel::FindPMaterial(DWORD nameHigh, const char* materialName) {
  BOOLEAN found = 0;
  const DWORD i = FindMaterial(nameHigh, materialName, &found);
  // A set flag implies that mesh and its materials exist, so neither is tested again. The pointer
  // leads into the mesh's array and dies with DisposeModel.
  return found ? &mesh->materials[i] : nullptr;
}

// Without a mesh the answer is 1, a factor that changes nothing when the caller multiplies by it.
float CGLModel::Unitize() { return mesh != nullptr ? mesh->UnitizeStructure() : 1.0f; }
glview::TVertex CGLModel::GetDimensions() {
  return mesh != nullptr ? mesh->GetDimensionsStructure() : glview::TVertex{0, 0, 0};
}
void CGLModel::Scale(float factor) {
  if (mesh != nullptr) mesh->ScaleStructure(factor);
}
void CGLModel::ReverseWinding() {
  if (mesh != nullptr) mesh->ReverseWindingStructure();
}
void CGLModel::FacetNormals() {
  if (mesh != nullptr) mesh->FacetNormalsStructure();
}
void CGLModel::VertexNormals(float angle) {
  if (mesh != nullptr) mesh->VertexNormalsStructure(angle);
}
void CGLModel::TangentsAndBinormals() {
  if (mesh != nullptr) mesh->TangentsAndBinormalsStructure();
}
void CGLModel::Weld(float epsilon) {
  if (mesh != nullptr) mesh->WeldStructure(epsilon);
}
void CGLModel::WeldIdenticals() {
  if (mesh != nullptr) mesh->WeldIdenticalsStructure();
}
void CGLModel::LinearTexture() {
  if (mesh != nullptr) mesh->LinearTextureStructure();
}
void CGLModel::SpheremapTexture() {
  if (mesh != nullptr) mesh->SpheremapTextureStructure();
}

// The structure's contents are ended before the storage of the root goes, since the root leads to
// them. Copies of a model share the mesh, so just one of them may dispose of it; the pointers in
// the others are dead afterwards.
void CGLModel::DisposeModel() {
  if (mesh == nullptr) return;
  mesh->DoneStructure();
  rtbase::StorageFree(mesh);
}

// Stores the flag alone; it reaches OpenGL with the next GLPrepareRender.
void CGLModel::SetBackFacesCulling(BOOLEAN on) { backFacesCulling = on; }

// The extension decides even when a resource supplies the data, so path needs one in that case
// too: "wing.3ds" goes to Read3DS. An unknown extension leaves the model as it was.
BOOLEAN CGLModel::ReadModel(DWORD errHigh, char* err, DWORD pathHigh, const char* path,
                            glstream::CResourceOBJ* resource) {
  if (rtbase::PathHasExt(pathHigh, path, 2, "OBJ")) return ReadOBJ(errHigh, err, pathHigh, path, resource);
  if (rtbase::PathHasExt(pathHigh, path, 2, "3DS")) return Read3DS(errHigh, err, pathHigh, path, resource);
  if (rtbase::PathHasExt(pathHigh, path, 2, "DXF")) return ReadDXF(errHigh, err, pathHigh, path, resource);
  glstream::SetError(errHigh, err, glview_::_Unknowm_model_file_format.data());
  return 0;
}

BOOLEAN CGLModel::WriteOBJ(DWORD, char*, DWORD, const char*, DWORD) { return 0; }

BOOLEAN CGLModel::BeginReading(DWORD errHigh, char* err, DWORD pathHigh, const char* path,
                               glstream::CResourceOBJ* resource, const char* extension, bool binary,
                               glstream::CStream* stream) {
  // Refused before anything is touched, so a loaded model survives the attempt. The caller must
  // not dispose of the mesh on this failure.
  if (mesh != nullptr) {
    glstream::SetError(errHigh, err, glview_::_Model_is_not_empty.data());
    return 0;
  }
  // A resource bypasses the extension test and the path handling, so filePath and directory keep
  // their earlier contents.
  if (resource != nullptr) {
    if (!resource->LoadObjResource(errHigh, err)) return 0;
    if (binary) stream->ConnectToExtermalData(resource->objData, resource->objSize);
    else stream->CopyText(resource->objData, resource->objSize);
  } else {
    // Tested again although ReadModel has chosen by extension, because each reader can also be
    // called directly.
    if (!rtbase::PathHasExt(pathHigh, path, 2, extension)) {
      glstream::SetError(errHigh, err, glview_::_Unknowm_model_file_format.data());
      return 0;
    }
    // When RedLocate gives no location, the path is taken as it was passed; the reading stops here
    // if that copy is refused as well.
    if (!rtbase::RedLocate(pathHigh, path, glstream::kPathHigh, filePath.data()) &&
        !rtbase::StrAssignTerminated(pathHigh, path, glstream::kPathHigh, filePath.data())) {
      filePath[0] = 0;
      glstream::SetError(errHigh, err, glview_::_Unable_to_open_file.data());
      glstream::AppendPathTooLong(errHigh, err);
      return 0;
    }
    char name[glstream::kPathHigh + 1];
    // The directory is kept because texture names in the file are later joined to it; the bare
    // name is dropped.
    rtbase::PathSplitName(glstream::kPathHigh, filePath.data(), glstream::kPathHigh, directory.data(),
                          glstream::kPathHigh, name);
    const BOOLEAN loaded = binary ? stream->LoadBinary(errHigh, err, glstream::kPathHigh, filePath.data())
                                  : stream->LoadASCII(errHigh, err, glstream::kPathHigh, filePath.data());
    if (!loaded) {
      stream->DisposeData();
      return 0;
    }
  }
  // The options go to the stream before the first parsed value, so a reader must have set its own,
  // such as the vertex mode, before calling BeginReading.
  stream->SetModelOptions(&options);
  glstream::SetError(errHigh, err, glview_::_File.data());
  rtbase::StrAppend(errHigh, err, glstream::kPathHigh, filePath.data());
  glstream::AppendError(errHigh, err, " ");
  return 1;
}

// The new mesh is not attached to the model: the caller must store it in mesh, or DisposeModel
// will not find it.
globject::CMeshObject* CGLModel::CreateRootMesh() {
  auto* root = utilkit::StorageNew<globject::CMeshObject>();
  root->ownerContext = ownerContext;
  root->geometryTransferMethod = geometryTransferMethod;
  return root;
}

void Init_() {
  // fetch_add returns the count before the call: the first caller gets 0 and starts the modules,
  // the second gets 1 and leaves. Counting first also lets a nested call from one of these modules
  // return at once.
  if (g_modelInitCalls.fetch_add(1) != 0) return;
  glstream::Init_();
  globject::Init_();
  glview::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vcore::Init_();
  glview_::Init_();
  dbgcon::Init_();
}
DWORD InitCallCount() { return g_modelInitCalls.load(); }

}  // namespace glmodel
