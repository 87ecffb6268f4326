// gl_model (vi_mod/model.h): construction and reset, the section and its
// description, the built-in empty model, the placement of a model in the
// instrument's space, its groups' passes and options, the colours and the
// three procedures.
#include "vi_mod/model.h"

#include <cstring>
#include <new>
#include <string>

#include "glstream/stream.h"
#include "glviewext/glviewext.h"
#include "globject/meshobject.h"
#include "globject/modelgroup.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_comp/compiler.h"
#include "qk_expr/convert.h"
#include "qk_main/log.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "vi_3dcommon/value.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_objmodel/library.h"
#include "vi_objmodel_/vocabulary.h"

namespace vi_mod {

namespace {

// Handed to FirstRun by Init_, which returns at once when FirstRun answers false; the libraries
// below are initialised on the run it accepts.
int gModelInitRuns = 0;

// The error buffer of the built-in model's reading (not shown).
constexpr DWORD kEmptyModelErrHigh = 255;
// The description flags of the colours block: changed, and as defaulted.
constexpr std::uint64_t kColorsChanged = 0x80000002;
constexpr std::uint64_t kColorsDefault = 0x80000000;
// Texturing unit 0 of a group whose material has a picture.
constexpr std::uint32_t kTextureUnit0 = 0;

// The entries stand in the order of the ids Invoke switches on: 0 SetSmoothingAngle, 1 LoadModel,
// 2 ModelInfo. A new procedure needs an entry here, an id in the header, a higher count and a case
// in Invoke.
const vi_3dcommon::TMethodEntry kModelMethods[] = {
    {vi_objmodel_::procSetSmoothingAngle, vi_objmodel_::procdSetSmoothingAngle},
    {vi_objmodel_::procLoadModel, vi_objmodel_::procdLoadModel},
    {vi_objmodel_::procModelInfo, vi_objmodel_::procdModelInfo},
};
// Also the bound of Invoke's id check: 0 to 2 are this class's procedures, and 3 or more is
// refused.
constexpr DWORD kModelMethodCount = 3;

// The comparison is exact, case included, so a word has to arrive in the same spelling as the
// keyword constant.
bool IsModelWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// The words of a keyword table of the models library, for ReadEquChoice.
template <std::size_t N>
bool ReadEquTableWord(qk_3d::C3DInstrument& i, DWORD high, char* err,
                      const std::array<std::array<char, 64>, N>& words,
                      const std::array<std::uint32_t, N>& codes, std::uint32_t& code) {
  // The choices are written out one by one for each table size, so a table of any other length
  // stops the build here instead of losing words.
  static_assert(N == 4 || N == 8);
  DWORD index = 0;
  bool read = false;
  if constexpr (N == 4)
    read = vi_3dcommon::ReadEquChoice(
        i, high, err, {words[0].data(), words[1].data(), words[2].data(), words[3].data()}, index,
        false);
  else
    read = vi_3dcommon::ReadEquChoice(i, high, err,
                                      {words[0].data(), words[1].data(), words[2].data(),
                                       words[3].data(), words[4].data(), words[5].data(),
                                       words[6].data(), words[7].data()},
                                      index, false);
  // The position of the word is translated through the codes table, since a code need not equal
  // its index. After a failed read the caller's value stays as it was.
  if (read) code = codes[index];
  return read;
}

// The selection lock of the 3D support for the scope.
class TModelSelectLock {
public:
  // Entering in the constructor and leaving in the destructor keeps the two calls paired on every
  // way out of the scope.
  TModelSelectLock() { qk_3d::EnterSelectCS(); }
  ~TModelSelectLock() { qk_3d::LeaveSelectCS(); }
  // A copy would leave the critical section a second time, so copying is ruled out.
  TModelSelectLock(const TModelSelectLock&) = delete;
  TModelSelectLock& operator=(const TModelSelectLock&) = delete;
};

// Every mesh of the structure (the roots' ring and their trees).
template <class F>
void ForEachMesh(globject::CMeshObject* first, F visit) {
  // The walk uses its own stack rather than recursion. With roots A and B, and A's child ring
  // entered at a2 and going on to a1, the visits run B, A, a1, a2.
  if (first == nullptr) return;
  std::vector<globject::CMeshObject*> stack;
  globject::CMeshObject* root = first;
  // The ring of roots ends at null, back at the first mesh, or at a mesh that has a parent; the
  // last keeps a child from being taken for a root.
  do {
    stack.push_back(root);
    root = root->next;
  } while (root != nullptr && root != first && root->parent == nullptr);
  while (!stack.empty()) {
    globject::CMeshObject* m = stack.back();
    stack.pop_back();
    visit(m);
    // The children are looked up after the visit, so a visitor must not free the mesh it is given.
    // The ring is entered at lastChild and followed until it comes round again.
    if (globject::CMeshObject* c = m->lastChild) {
      globject::CMeshObject* at = c;
      do {
        stack.push_back(at);
        at = at->next;
      } while (at != nullptr && at != c);
    }
  }
}

} // namespace

// Returns null when memory runs out, as the allocation does not throw.
qk_vinst::CInstrument* MakeGLModel() {
  return new (std::nothrow) CGLModel;
}

void Init_() {
  if (!vi_frame::FirstRun(gModelInitRuns)) return;
  qk_3d::Init_();
  qk_3dm::Init_();
  glmodel::Init_();
  glstream::Init_();
  globject::Init_();
  vi_objmodel::Init_();
  vi_objmodel_::Init_();
}

// The class defaults come first, then the instrument's own fields. The model has no mesh yet, so
// the release inside InitData finds no groups to unlink. Virtual calls made from here reach this
// class's versions, even when a derived class is being built.
CGLModel::CGLModel() {
  vi_3dcommon::SetClassDefaults(*this, kModelSystemMethods, kDefaultSpace, kDefaultSize);
  InitData();
}

// --- Reset and the model ------------------------------------------------------------------------

void CGLModel::InitData() {
  // The old model goes first, while its mesh pointer still leads to the groups that must be
  // unlinked from the scene.
  ReleaseModel();
  model.ownerContext = this;
  filePath[0] = '\0';
  fileConst = qk_vinst::kLiteralConst;
  ShowBackground(0);
  normalsMode = nmAutomatic;
  shadowMode = smSilhouette;
  smoothingAngle = kDefaultSmoothingAngle;
  smoothingAngleConst = qk_vinst::kLiteralConst;
  ClearInfoRecord();
}

// Each group is taken from its parent before DisposeModel releases the model; otherwise the scene
// would keep pointers to groups that are gone. The walk covers child meshes too, not just the
// first mesh.
void CGLModel::ReleaseModel() {
  ForEachMesh(model.mesh, [](globject::CMeshObject* m) {
    for (globject::CModelGroup* g = m->groups; g != nullptr; g = g->nextInMesh)
      if (g->Parent != nullptr) g->Parent->Forget(g);
  });
  model.DisposeModel();
  // ModelLoaded tests this pointer, so clearing it turns the other methods into no-ops until a new
  // model is read.
  model.mesh = nullptr;
  glview::CGroup* root = PGroupNode;
  if (root == nullptr) return;
  // Only what is left below the root goes; the root stays in its scene.
  const std::uint32_t keep = root->OptionsBits & (1u << goReplacing);
  // The earlier state of the bit is put back afterwards rather than simply cleared. LoadModel
  // calls this with the bit already set and needs it to stay set until its own end; from InitData
  // the bit usually starts clear and ends clear.
  root->OptionsBits |= 1u << goReplacing;
  DisposeGroups();
  root->OptionsBits = (root->OptionsBits & ~(1u << goReplacing)) | keep;
}

// The groups receive the address of the instrument's CS, the scene root and the space before they
// are registered under the root. Without a mesh or a root nothing happens.
void CGLModel::CreateGroups() {
  if (!ModelLoaded() || PGroupNode == nullptr) return;
  model.mesh->SetGroupDataStructure(model.computeGroupBounds, model.backFacesCulling, 0, &CS, this,
                                    PGroupNode, Space);
  model.mesh->RegisterGroupsStructure(PGroupNode);
}

// Unlike CreateGroups this does not register the groups again; it repeats just the data step.
// Passing false leaves out the group bounds.
void CGLModel::SetGroupData(bool buildGroups) {
  if (!ModelLoaded() || PGroupNode == nullptr) return;
  model.mesh->SetGroupDataStructure(buildGroups ? model.computeGroupBounds : 0,
                                    model.backFacesCulling, 0, &CS, this, PGroupNode, Space);
}

// Scaling by Space.x alone keeps the model's proportions. With the default space, the unitized
// model is enlarged 100 times. The mesh is resized even when there is no scene root to make groups
// under.
void CGLModel::PlaceModel() {
  if (!ModelLoaded()) return;
  model.Unitize();
  model.Scale(Space.x);
  if (PGroupNode == nullptr) return;
  glview::TVertex position, axis, center, scale, offset;
  float angle = 0;
  // The root's location is read before the groups are made and then set through the whole
  // hierarchy, so the new groups take it over as well.
  PGroupNode->GetLocation(&position, &angle, &axis, &center, &scale, &offset);
  CreateGroups();
  PGroupNode->SetLocationHierarchy(position, angle, axis, center, scale, offset);
}

// Facet normals must come before vertex normals, which are built from them within the smoothing
// angle. Tangents and binormals depend on the finished normals, so they come last, and just when
// GLSL is available.
void CGLModel::ApplyNormals() {
  if (!ModelLoaded()) return;
  const bool glsl = glviewext::glviewext_GLSL != 0;
  const float angle = float(smoothingAngle);
  switch (normalsMode) {
    // Nothing is computed in place of missing normals here: a mesh without its own stays without
    // them in this mode.
    case nmOriginal:
      if (model.mesh->numNormals != 0 && glsl) model.TangentsAndBinormals();
      break;
    case nmComputedSmooth:
      model.FacetNormals();
      model.VertexNormals(angle);
      if (glsl) model.TangentsAndBinormals();
      break;
    // Besides nmAutomatic this branch takes any value other than 1 and 2. Normals from the file
    // are kept, but the tangents are computed for them too.
    default:
      if (model.mesh->numNormals == 0) {
        model.FacetNormals();
        model.VertexNormals(angle);
      }
      if (glsl) model.TangentsAndBinormals();
      break;
  }
}

// The material is asked in a fixed order and the first yes decides: solid, alpha-tested, then
// blended. A group with no material, or one whose material answers no to all three, is drawn
// solid. Only the first mesh's own group list is covered.
void CGLModel::UpdateRModeOfGroups() {
  if (!ModelLoaded()) return;
  globject::CMeshObject* mesh = model.mesh;
  for (globject::CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh) {
    if (mesh->materials == nullptr || mesh->numMaterials == 0) {
      g->RenderPasses = kAllSurfacePasses;
      continue;
    }
    glview::CMaterial* m = g->GetPMaterial();
    if (m == nullptr || m->RenderAsSolid())
      g->RenderPasses = glview::roSolid;
    else if (m->RenderAsAlphaTransparent())
      g->RenderPasses = glview::roAlphaTested;
    else if (m->RenderAsTransparent())
      g->RenderPasses = glview::roTransparent;
    else
      g->RenderPasses = glview::roSolid;
  }
}

// ModelInfo hands out this stored record without counting again, so each load has to refresh it.
// ReadFileEntry and LoadModel call this before they split groups and before normals are computed,
// so the record holds the counts as they were read.
void CGLModel::UpdateInfoRecord() {
  if (!ModelLoaded()) {
    ClearInfoRecord();
    return;
  }
  const globject::CMeshObject* mesh = model.mesh;
  info.Vertices = mesh->numVertices;
  info.Faces = mesh->numTriangles;
  // The mesh is not asked for a group count; its list is walked instead, and the counter must
  // start from zero on each refresh.
  info.Groups = 0;
  for (const globject::CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh) ++info.Groups;
  info.Materials = mesh->numMaterials;
  info.Normals = mesh->numNormals;
  info.TexCoords = mesh->numTexCoords;
}

void CGLModel::ClearInfoRecord() {
  info = TModelInfo{};
}

// Either sign is enough: the instrument's ready flag or the compiler's run-time flag. The compiler
// may be absent, hence the null test.
bool CGLModel::InRunMode() const {
  return (StateFlags & qk_vinst::sfReady) != 0 ||
         (PCompiler != nullptr && (PCompiler->Flags & qk_expr::efRunTime) != 0);
}

// The lengths named high are highest indices, so path must have room for high + 1 characters. An
// empty name is not looked up, and an empty answer from the redirection counts as not found.
void CGLModel::ResolvePath(const char* name, DWORD high, char* path) {
  const DWORD length = rtbase::StrLength(high, name);
  char found[kFileHigh + 1] = "";
  if (PRed != nullptr && name[0] != '\0' && PRed->GetFullPath(length, name, kFileHigh, found) &&
      found[0] != '\0')
    rtbase::StrAssign(high, path, rtbase::StrLength(kFileHigh, found), found);
  else if (path != name)
    rtbase::StrAssign(high, path, length, name);
}

// --- Lifecycle --------------------------------------------------------------------------------

void CGLModel::Done() {
  // The instrument leaves the scene before its model is released, and the base class is ended last
  // because the release still uses the scene root.
  vi_3dcommon::LeaveScene(*this);
  InitData();
  qk_3d::C3DInstrument::Done();
}

void CGLModel::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  if (!ModelLoaded() && !InRunMode()) {
    glstream::CResourceOBJ resource;
    resource.SetObj(vi_objmodel::HThisDLLInstance, qk_err::High(vi_objmodel_::txOBJBinary),
                    vi_objmodel_::txOBJBinary, kEmptyModelResource);
    resource.SetMtl(qk_err::High(vi_objmodel_::txEmptyModelMtl), vi_objmodel_::txEmptyModelMtl,
                    qk_err::High(vi_objmodel_::txOBJBinary), vi_objmodel_::txOBJBinary,
                    kEmptyMaterialResource);
    char err[kEmptyModelErrHigh + 1] = "";
    // The file name is empty because the data comes from the resource object. That object's data
    // is given back whether or not the reading succeeded, and a failure ends here without a
    // message.
    const bool read = model.ReadOBJ(kEmptyModelErrHigh, err, 0, "", &resource) != 0;
    resource.DisposeData();
    if (!read) return;
    UpdateInfoRecord();
    PlaceModel();
  }
  if (!ModelLoaded() || PGroupNode == nullptr) return;
  // The passes and normals wait until the whole section is read. Entries such as normals_mode or
  // smoothing_angle may follow the file entry, so ReadFileEntry cannot apply them itself.
  UpdateRModeOfGroups();
  ApplyNormals();
  glview::CGroup* root = PGroupNode;
  // The switches are spread over the tree at this point because the model's groups now exist below
  // the root; setting a bit on the root alone would not put it on them.
  if (model.backFacesCulling) root->BitsTree(qk::TRUE_, glview::bkOptions, goCullFaces);
  for (std::uint32_t bit : {glview::goNoOption15Passes, glview::goCastsNoShadow})
    if ((root->OptionsBits >> bit) & 1u) root->BitsTree(qk::TRUE_, glview::bkOptions, bit);
  // Here it is the cleared state that is carried down: a root without environment mapping switches
  // it off in its groups as well.
  if (!((root->TexturingEnables >> qk_3d::kEnvironmentMappingBit) & 1u))
    root->BitsTree(qk::FALSE_, glview::bkTexturingEnables, qk_3d::kEnvironmentMappingBit);
  if (shadowMode == smSafety) root->BitsTree(qk::TRUE_, glview::bkOptions, goSafetyShadow);
}

// The base class runs first, and then each material is given the instrument's texture manager.
// Groups whose material has a picture also need texturing unit 0 enabled.
void CGLModel::InstrumentRegistered() {
  qk_3d::C3DInstrument::InstrumentRegistered();
  if (!ModelLoaded()) return;
  globject::CMeshObject* mesh = model.mesh;
  if (mesh->materials != nullptr)
    for (DWORD k = 0; k < mesh->numMaterials; ++k)
      mesh->materials[k].SetTextureManager(GetPTextureManager());
  for (globject::CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh) {
    glview::CMaterial* m = g->GetPMaterial();
    if (m != nullptr && m->IsImage()) g->SetTexturingEnablesBit(kTextureUnit0);
  }
}

void CGLModel::BuildSelf(const view::TRect& rect) {
  NewRect(rect);
}

// --- The section --------------------------------------------------------------------------------

bool CGLModel::ReadSelf(DWORD high, char* err) {
  // The call names CInstrument directly and so passes over any C3DInstrument version; the 3D
  // keywords are handled in the entry loop below.
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Resetting before the entries are read means that an entry left out of the section takes its
  // default, and that an earlier model does not survive a second reading.
  InitData();
  view::TRect rect{0, 0, kDefaultSize, kDefaultSize};
  const bool read = ReadSectionEntries(
      high, err, [&] { return ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h); },
      [&](const char* word) {
        // The 3D support's keywords are tried first, so an own entry of the same spelling would
        // not be reached.
        DWORD id = 0;
        if (Is3DSystemKeyword(DWORD(std::strlen(word)), word, id))
          return Read3DSystemKeyword(high, err, id);
        bool known = false;
        const bool ok = ReadOwnEntry(high, err, word, known);
        // Another identifier is passed over.
        return known ? ok : true;
      });
  // The size is applied last, once every entry has been accepted. Without a rectangle entry it
  // stays at 0, 0, 100, 100.
  if (!read || !FinalizeReadSelf(high, err)) return false;
  BuildSelf(rect);
  return true;
}

bool CGLModel::ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) {
  using namespace vi_objmodel_;
  // Assumed known until every comparison has failed. The result alone cannot tell the caller,
  // since an unknown word also returns true.
  known = true;
  if (IsModelWord(word, kwGEOMETRY_TRANSFER_METHOD))
    return ReadEquTableWord(*this, high, err, globject::GeometryTransferMethodStringArray,
                            globject::GeometryTransferMethodCardArray,
                            model.geometryTransferMethod);
  if (IsModelWord(word, kwFILE)) return ReadFileEntry(high, err);
  if (IsModelWord(word, kwNORMALS_MODE))
    return vi_3dcommon::ReadEquChoice(*this, high, err,
                                      {"automatic", "original", "computed_smooth"}, normalsMode,
                                      false);
  if (IsModelWord(word, kwSHADOW_MODE))
    return vi_3dcommon::ReadEquChoice(*this, high, err, {"silhouette", "safety"}, shadowMode,
                                      false);
  if (IsModelWord(word, kwTEXTURE_MODE))
    return ReadEquTableWord(*this, high, err, glstream::TextureModeStringArray,
                            glstream::TextureModeCardArray, model.options.textureMode);
  if (IsModelWord(word, kwSMOOTHING_ANGLE))
    return ReadEqu(high, err) &&
           ReadReal(high, err, true, smoothingAngle, smoothingAngleConst) &&
           ReadSemicolon(high, err);
  // This entry has no value: its presence switches culling on, and leaving it out is the way to
  // keep culling off.
  if (IsModelWord(word, kwCULL_FACES)) {
    model.SetBackFacesCulling(1);
    return ReadSemicolon(high, err);
  }
  if (IsModelWord(word, qk_3d_::kwCOLORS)) return ReadColors(high, err);
  known = false;
  return true;
}

// "colors ; background = c ; end_colors ;": another identifier in the
// block is passed over.
bool CGLModel::ReadColors(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  // The loop ends at end_colors or at the first reading error. Several background entries are
  // allowed, and the last one wins.
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (IsModelWord(word, qk_3d_::kwEND_COLORS)) return ReadSemicolon(high, err);
    if (!IsModelWord(word, qk_3d_::kwBACKGROUND)) continue;
    // The colour is read into a local, so an entry that fails leaves the shown background as it
    // was.
    DWORD color = backgroundColor;
    if (!ReadEquColor(high, err, color)) return false;
    ShowBackground(color);
  }
}

// "file = name ;": the model is read at once, from where the redirection
// finds the name.
bool CGLModel::ReadFileEntry(DWORD high, char* err) {
  char name[kFileHigh + 1] = "";
  if (!ReadEquFile(high, err, kFileHigh, name, fileConst)) return false;
  name[kFileHigh] = '\0';
  // A second file entry in the same section replaces the model of the first, so the old groups and
  // counts go before anything is read.
  ReleaseModel();
  ClearInfoRecord();
  // The name is kept as the section wrote it, not as resolved, so the inspector shows the user's
  // own text and not a path of this computer.
  rtbase::StrAssign(kFileHigh, filePath, rtbase::StrLength(kFileHigh, name), name);
  char path[kFileHigh + 1] = "";
  ResolvePath(name, kFileHigh, path);
  if (!model.ReadModel(high, err, rtbase::StrLength(kFileHigh, path), path, nullptr)) return false;
  UpdateInfoRecord();
  if (!ModelLoaded() || PGroupNode == nullptr) return true;
  model.Unitize();
  model.Scale(Space.x);
  glview::TVertex position, axis, center, scale, offset;
  float angle = 0;
  PGroupNode->GetLocation(&position, &angle, &axis, &center, &scale, &offset);
  // Group bounds are held back for the first pass because the split below still changes the
  // groups. The setting is then restored, and SetGroupData works the bounds out for the final
  // groups.
  const qk::BOOLEAN build = model.computeGroupBounds;
  model.computeGroupBounds = 0;
  CreateGroups();
  model.computeGroupBounds = build;
  model.SplitMultiMaterialGroups(PGroupNode);
  SetGroupData(true);
  // The location is set after the split so that the groups made by it are reached too.
  PGroupNode->SetLocationHierarchy(position, angle, axis, center, scale, offset);
  return true;
}

// --- The inspector --------------------------------------------------------------------------------

void CGLModel::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  using vi_frame::TextHigh;
  using namespace vi_objmodel_;
  // The base class describes its own share for the main part and for the parts above kFirst3DPart.
  // The colours part is answered here alone.
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  if (part == vi_3dcommon::kPartColors) {
    DescribeKeywordEquColor(e, TextHigh(qk_3d_::kwBACKGROUND), qk_3d_::kwBACKGROUND,
                            TextHigh(qk_3d_::kwBACKGROUNDc), qk_3d_::kwBACKGROUNDc, backgroundColor,
                            0);
    return;
  }
  if (part != vi_3dcommon::kPartOwn) return;
  DescribeKeywordEquIdentifier(e, TextHigh(kwNORMALS_MODE), kwNORMALS_MODE,
                               TextHigh(kwNORMALS_MODEc), kwNORMALS_MODEc, normalsMode != 0,
                               normalsMode, qk_err::High(NormalsModeWords), NormalsModeWords);
  // Comparing the floating-point values exactly is sound here: an untouched angle holds the very
  // constant it is compared with.
  DescribeKeywordEquReal(e, TextHigh(kwSMOOTHING_ANGLE), kwSMOOTHING_ANGLE,
                         TextHigh(kwSMOOTHING_ANGLEc), kwSMOOTHING_ANGLEc,
                         smoothingAngle != kDefaultSmoothingAngle, smoothingAngle,
                         smoothingAngleConst);
  DescribeKeywordEquIdentifier(e, TextHigh(kwSHADOW_MODE), kwSHADOW_MODE, TextHigh(kwSHADOW_MODEc),
                               kwSHADOW_MODEc, shadowMode != 0, shadowMode,
                               qk_err::High(ShadowModeWords), ShadowModeWords);
  DescribeFlag(e, TextHigh(kwCULL_FACES), kwCULL_FACES, TextHigh(kwCULL_FACESc), kwCULL_FACESc,
               model.backFacesCulling != 0);
  DescribeKeywordEquIdentifier(e, TextHigh(kwTEXTURE_MODE), kwTEXTURE_MODE,
                               TextHigh(kwTEXTURE_MODEc), kwTEXTURE_MODEc,
                               model.options.textureMode != 0, model.options.textureMode,
                               TextHigh(glstream::TextureModeString.data()),
                               glstream::TextureModeString.data());
  DescribeKeywordEquIdentifier(e, TextHigh(kwGEOMETRY_TRANSFER_METHOD), kwGEOMETRY_TRANSFER_METHOD,
                               TextHigh(kwGEOMETRY_TRANSFER_METHODc), kwGEOMETRY_TRANSFER_METHODc,
                               model.geometryTransferMethod != 0, model.geometryTransferMethod,
                               TextHigh(globject::GeometryTransferMethodString.data()),
                               globject::GeometryTransferMethodString.data());
  DescribeKeywordEquFileIAttr(e, TextHigh(kwFILE), kwFILE, TextHigh(kwFILEc), kwFILEc,
                              filePath[0] != '\0', rtbase::StrLength(kFileHigh, filePath), filePath,
                              qk_err::High(ModelFileFilter), ModelFileFilter, fileConst);
  // The colours appear as a nested block, whose contents are asked for by a further call with
  // kPartColors. The block is marked changed by the same test as the background inside it.
  Rule(qk_desc::stBlock, vi_3dcommon::kPartColors, TextHigh(qk_3d_::kwCOLORS), qk_3d_::kwCOLORS,
       TextHigh(qk_msg_::_Color_settings), qk_msg_::_Color_settings,
       backgroundColor != 0 ? kColorsChanged : kColorsDefault, qk_desc::eaNone, 0, "", nullptr, e);
}

// --- Colours and activation ---------------------------------------------------------------------

void CGLModel::ShowBackground(DWORD color) {
  // One lock covers both the stored value and its display, so a thread holding the same lock does
  // not find the two out of step.
  vi_3dcommon::TInstrumentLock lock(*this);
  backgroundColor = color;
  vi_3dcommon::ShowColor(*this, color);
}

void CGLModel::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  // A blinking colour or an unknown name changes nothing and raises no error, yet the view is
  // redrawn in each case.
  if (!blink && colorName != nullptr &&
      rtbase::StrCompare(nameHigh, colorName, qk_err::High(qk_3d_::kwBACKGROUND),
                         qk_3d_::kwBACKGROUND) == 0)
    ShowBackground(color);
  InvalidateView();
}

DWORD CGLModel::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  // The answer is kNoColor for whatever InstrumentSetColor would ignore, so a caller can tell a
  // missing colour from black.
  if (blink || colorName == nullptr ||
      rtbase::StrCompare(nameHigh, colorName, qk_err::High(qk_3d_::kwBACKGROUND),
                         qk_3d_::kwBACKGROUND) != 0)
    return vi_3dcommon::kNoColor;
  vi_3dcommon::TInstrumentLock lock(*this);
  return backgroundColor;
}

void CGLModel::Action(DWORD reasons) {
  qk_3d::C3DInstrument::Action(reasons);
  InvalidateView();
}

// --- Materials ------------------------------------------------------------------------------------

glview::CMaterial* CGLModel::FindMaterial(DWORD high, char* name) {
  // The pointer returned leads into the mesh's own material array, so it must not be used after
  // the model is released or replaced.
  if (!ModelLoaded() || name == nullptr || model.mesh->materials == nullptr) return nullptr;
  qk::BOOLEAN found = 0;
  const DWORD index = model.FindMaterial(high, name, &found);
  if (!found || index >= model.mesh->numMaterials) return nullptr;
  return &model.mesh->materials[index];
}

qk_3dm::CMaterialInfo* CGLModel::GetMaterialInfo() {
  // Null means no model, no materials or no memory. Otherwise a new list is made on each call and
  // handed to the caller; the instrument keeps no pointer to it.
  if (!ModelLoaded() || model.mesh->materials == nullptr) return nullptr;
  auto* list = new (std::nothrow) qk_3dm::CMaterialInfo;
  if (list == nullptr) return nullptr;
  for (DWORD k = 0; k < model.mesh->numMaterials; ++k) list->AddMaterial(&model.mesh->materials[k]);
  return list;
}

// --- Procedures ---------------------------------------------------------------------------------

void CGLModel::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeMethods(e, flags, kModelMethods, kModelMethodCount);
}

DWORD CGLModel::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                            char* declared) {
  return vi_3dcommon::MethodIdOf(*this, kModelMethods, kModelMethodCount, nameHigh, signature,
                                 strict, sigHigh, declared);
}

void CGLModel::SetSmoothingAngle(double angle) {
  // Without a model the call is ignored entirely, so the angle is not remembered for a later
  // LoadModel.
  if (!ModelLoaded()) return;
  smoothingAngle = angle;
  // The GL resources are freed before the selection lock is taken, and LoadModel keeps the same
  // order.
  InstrumentGLFreeRCResources();
  {
    TModelSelectLock select;
    // The normals are recomputed whatever normalsMode says, and the mode itself stays unchanged,
    // so it applies again at the next load.
    model.FacetNormals();
    model.VertexNormals(float(angle));
    if (glviewext::glviewext_GLSL) model.TangentsAndBinormals();
  }
  InvalidateView();
}

bool CGLModel::LoadModel(const char* name, DWORD errHigh, char* err) {
  InstrumentGLFreeRCResources();
  bool read = false;
  {
    TModelSelectLock select;
    glview::CGroup* root = PGroupNode;
    // The option is raised before the old model goes and put back after the new one is finished,
    // so drawing is held off for the whole exchange. ReleaseModel, called in between, leaves it
    // raised.
    const std::uint32_t keep = root != nullptr ? root->OptionsBits & (1u << goReplacing) : 0;
    if (root != nullptr) root->OptionsBits |= 1u << goReplacing;
    if (ModelLoaded()) {
      ReleaseModel();
      filePath[0] = '\0';
      fileConst = qk_vinst::kLiteralConst;
    }
    char path[kFileHigh + 1] = "";
    ResolvePath(name, kFileHigh, path);
    read = model.ReadModel(errHigh, err, rtbase::StrLength(kFileHigh, path), path, nullptr) != 0;
    // This runs after a failed read as well: with no mesh left it clears the record, so ModelInfo
    // does not report the counts of the previous model.
    UpdateInfoRecord();
    if (read && ModelLoaded() && root != nullptr) {
      model.Unitize();
      model.Scale(Space.x);
      // The order matters: groups are made from the scaled mesh, the split may add more, and then
      // the scene data, the location and the passes are applied to the final set.
      CreateGroups();
      model.SplitMultiMaterialGroups(root);
      SetGroupData(true);
      root->SetLocationHierarchy(root->LocationPosition, root->LocationAngle, root->LocationAxis,
                                 root->LocationCenter, root->LocationScale, root->LocationOffset);
      UpdateRModeOfGroups();
    }
    if (read) ApplyNormals();
    if (root != nullptr) root->OptionsBits = (root->OptionsBits & ~(1u << goReplacing)) | keep;
  }
  // The redraw is asked for once the lock has been left and the root's option restored, and also
  // when the read failed, so that the old picture goes.
  InvalidateView();
  return read;
}

bool CGLModel::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                      DWORD errHigh, char* errText) {
  bool answer = false;
  // Inherited procedures have the first say. When one of them takes the id, its own answer is
  // returned and nothing below runs.
  if (vi_3dcommon::InvokeInherited(*this, methodId, arguments, result, errHigh, errText, answer))
    return answer;
  if (methodId >= kModelMethodCount || arguments == nullptr) return false;
  // Each case ends in a break, so every call that gets this far also reaches the matching
  // PopStackFrame. A return added inside the switch would leave the frame on the stack.
  PushStackFrame(false);
  switch (methodId) {
    case kSetSmoothingAngle:
      SetSmoothingAngle(qk_expr::ValueToLongReal(arguments[0]));
      break;
    case kLoadModel: {
      char name[kLoadArgumentHigh + 1] = "";
      qk_expr::ValueToString(arguments[0], kLoadArgumentHigh, name);
      // The caller may give no error buffer; the message then goes to this local one, so that the
      // log line still has its text.
      char scratch[qk_vinst::kErrorTextHigh + 1] = "";
      char* err = errText != nullptr ? errText : scratch;
      const DWORD high = errText != nullptr ? errHigh : qk_vinst::kErrorTextHigh;
      // A file that cannot be read stops nothing, but is logged.
      if (!LoadModel(name, high, err)) {
        // The separator makes the line at least two characters long, so size minus one cannot
        // wrap. For the name view1 and the message bad, the line has 10 characters and 9 is passed
        // as its highest index.
        const std::string line = std::string(Name.Text) + ": " + err;
        qk_main::AddLogError(0, DWORD(line.size() - 1), line.c_str());
      } else {
        // The reader leaves the file's name in the buffer as it starts.
        err[0] = '\0';
      }
      break;
    }
    // Given the check above, the one id left for this branch is 2, ModelInfo.
    default: {
      const std::uint32_t counts[] = {info.Vertices,  info.Faces,   info.Groups,
                                      info.Materials, info.Normals, info.TexCoords};
      // The arguments serve as outputs here: six are written, in the order of TModelInfo, so the
      // caller must supply all six.
      for (int k = 0; k < 6; ++k) qk_expr::AssignValueCard32Ex(&arguments[k], counts[k], this);
      break;
    }
  }
  PopStackFrame();
  return true;
}

} // namespace vi_mod
