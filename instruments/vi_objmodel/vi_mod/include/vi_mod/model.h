// gl_model, the model viewer instrument: one 3D model read from an OBJ,
// 3DS or DXF file (glmodel::CGLModel, the models library's reader and
// mesh), brought to the instrument's space and shown through the groups
// the mesh makes under the instrument's scene root, which the 3D support
// draws on its render thread. A section that names no file shows the
// library's built-in empty model while the application is edited. The
// application asks for the model's counts ("ModelInfo"), replaces the
// model ("LoadModel") and recomputes its normals ("SetSmoothingAngle").
//
// Ownership: the instrument owns its model (and through it the mesh, the
// groups and the materials). The groups are linked under the scene root
// while a model is loaded and are taken out of the scene before the model
// is released.
// Threads: the section, the procedures and the palette's drop on the GUI
// thread; the scene on the render thread. The model is replaced and its
// normals recomputed under qk_3d's SelectCS, after the instrument's GL
// resources were freed through the render thread; the background colour
// is guarded by the instrument's lock CS, which the groups share.
// Errors: a file of the section that cannot be read refuses the section
// with the models library's message; "LoadModel" of such a file leaves no
// model, answers TRUE with the message in the caller's buffer and writes
// it to the error log with the instrument's name.
#pragma once

#include <cstdint>

#include "glmodel/model.h"
#include "glview/material.h"
#include "qk_3d/instrument.h"

namespace glstream {
class CResourceOBJ;
}
namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_mod {

using qk::DWORD;
using qk::INT;

// The models' counts ModelInfo hands out, in its order.
struct TModelInfo {
  std::uint32_t Vertices = 0;
  std::uint32_t Faces = 0;
  std::uint32_t Groups = 0;
  std::uint32_t Materials = 0;
  std::uint32_t Normals = 0;
  std::uint32_t TexCoords = 0;
};

// Normals modes and shadow modes.
inline constexpr DWORD nmAutomatic = 0;
inline constexpr DWORD nmOriginal = 1;
inline constexpr DWORD nmComputedSmooth = 2;
inline constexpr DWORD smSilhouette = 0;
inline constexpr DWORD smSafety = 1;
inline constexpr double kDefaultSmoothingAngle = 60.0;
// The longest file name the instrument keeps (highest index).
inline constexpr DWORD kFileHigh = 259;
// The longest argument of LoadModel taken (highest index).
inline constexpr DWORD kLoadArgumentHigh = 255;
// The procedures' ids.
inline constexpr DWORD kSetSmoothingAngle = 0;
inline constexpr DWORD kLoadModel = 1;
inline constexpr DWORD kModelInfo = 2;
// The offered system procedures of the class.
inline constexpr DWORD kModelSystemMethods = 0x2B85;
// The default space (half extents) and view size.
inline constexpr float kDefaultSpace = 100.0f;
inline constexpr INT kDefaultSize = 100;
// The render-pass mode of a group of a mesh without materials: solid,
// alpha-tested and blended passes.
inline constexpr std::uint32_t kAllSurfacePasses = 13;
// The built-in empty model: resources "OBJBINARY" 101 (the model) and 102
// (its material library).
inline constexpr DWORD kEmptyModelResource = 101;
inline constexpr DWORD kEmptyMaterialResource = 102;
// Group options the section's switches carry over the model's groups.
inline constexpr std::uint32_t goCullFaces = 19;
inline constexpr std::uint32_t goSafetyShadow = 20;
// The option of the scene root that holds drawing off while the model is
// replaced (its Done then ends only the children).
inline constexpr std::uint32_t goReplacing = glview::goDisposeChildrenOnly;

class CGLModel : public qk_3d::C3DInstrument {
public:
  CGLModel();

  void Done() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  void Action(DWORD reasons) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void ReadFinalized() override;
  void InstrumentRegistered() override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                    char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void CreateGroups() override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  virtual void BuildSelf(const view::TRect& rect);
  // Each model group's passes by its material (all three surface passes
  // without materials).
  virtual void UpdateRModeOfGroups();
  virtual void UpdateInfoRecord();
  virtual void ClearInfoRecord();

  bool ModelLoaded() const { return model.mesh != nullptr; }
  // Back to the defaults: the model and its groups released, no file.
  void InitData();
  // Unitize, scale to the space's x half extent, and the groups made under
  // the scene root with the root's location kept.
  void PlaceModel();
  // The normals by normalsMode (the automatic mode computes them only for
  // a mesh without its own).
  void ApplyNormals();
  // The mesh's groups out of the scene, the model released, and what is
  // left below the scene root ended (the root itself stays).
  void ReleaseModel();
  // The procedures.
  void SetSmoothingAngle(double angle);
  bool LoadModel(const char* name, DWORD errHigh, char* err);
  // Whether the instrument runs in a compiled application (else it is
  // being edited).
  bool InRunMode() const;

  glmodel::CGLModel model;
  char filePath[kFileHigh + 1] = "";
  DWORD fileConst = qk_vinst::kLiteralConst;
  DWORD backgroundColor = 0;
  DWORD normalsMode = nmAutomatic;
  DWORD shadowMode = smSilhouette;
  double smoothingAngle = kDefaultSmoothingAngle;
  DWORD smoothingAngleConst = qk_vinst::kLiteralConst;
  TModelInfo info;

private:
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known);
  bool ReadColors(DWORD high, char* err);
  bool ReadFileEntry(DWORD high, char* err);
  // A name through the file-name redirection (as given when none is found).
  void ResolvePath(const char* name, DWORD high, char* path);
  // Each mesh group's scene data once more (after the split made new ones).
  void SetGroupData(bool buildGroups);
  void ShowBackground(DWORD color);
};

qk_vinst::CInstrument* MakeGLModel();
void Init_();

} // namespace vi_mod
