// The material editor: a modal window ("Editor materiálu") that edits a
// copy of one material with sliders, number boxes, combo boxes and file
// boxes, and shows it on the library's test model turning in a small
// OpenGL preview. Every change reaches the preview at once; OK (4) hands
// the copy back, Cancel (5) and the close box leave the caller's material
// as it was.
//
// The test model and its material library are resources of the library
// ("OBJBINARY" 501 and 502, made by tools/make_test_model.py).
//
// Ownership: the window owns its material copy, its controls and the
// preview; the preview owns its model. The redirection table and the
// compiler are borrowed. Threads: the GUI thread; the preview's OpenGL
// work holds qk_3d::SelectCS and makes its own context current only for
// that work. Errors: images that cannot be loaded are not reported (the
// file names stay); a library without its test model builds no preview
// model (Init answers false).
#pragma once

#include <cstdint>

#include "glmodel/model.h"
#include "glview/glview.h"
#include "glview/material.h"
#include "qk/types.h"
#include "qk_sdiv/path_boxes.h"
#include "rtbase/redir.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_3dm {

// The resources of the test model and its material library, and the
// material it paints with.
inline constexpr qk::DWORD kTestModelResource = 501;
inline constexpr qk::DWORD kTestLibraryResource = 502;
inline constexpr char kTestLibraryName[] = "mattest.mtl";
inline constexpr char kTestMaterialName[] = "mat";
// The image files the file boxes of materials offer, and the OpenGL scale
// of a shininess that the editors show as 0 .. 1.
inline constexpr char kImageFileFilter[] = "*.bmp;*.jpg;*.png;*.tga;*.gif;*.tif;*.pcx";
inline constexpr double kShininessScale = 128.0;
// The preview's turn per tick and its tick.
inline constexpr float kPreviewStep = 2.0f;
inline constexpr std::uint32_t kPreviewTickMs = 40;
// The window's size below its pane, and its style (titled fixed dialog).
inline constexpr std::int32_t kEditorWidth = 640;
inline constexpr std::int32_t kEditorHeight = 390;
inline constexpr std::uint32_t kEditorStyle = 2819;
// Bits of a material's lock set (glview::CMaterial::MaterialWord): a set
// bit disables the controls of its property.
enum : std::uint32_t {
  lkAmbient = 3,
  lkDiffuse = 4,
  lkSpecular = 5,
  lkEmissive = 6,
  lkShininess = 7,
  lkImageFormat = 8,
  lkTextureFilter = 9,
  lkBlendingMode = 10,
  lkTransparencyGamma = 11,
  lkTexture = 12,
  lkTextureMask = 13,
  lkMaps = 16,
  lkAlpha = 20,
};

// Slider positions 0 .. 1000 for values 0 .. 1.
std::int32_t ValueToSliderPosition(double value);
double SliderPositionToValue(std::int32_t position);

class CMaterialPreviewView : public glview::CGLView {
 public:
  CMaterialPreviewView();
  // Places the view and reads the test model from the library's
  // resources; false when the library has no readable model with "mat".
  bool Init(const vcore::TRect& rect, FIOR::CRed2A* redirection);
  // Loads the images of the model material's files (faults unreported).
  void LoadImages();
  // One frame into the view's window (nothing without a window or context).
  using view::CView::Render;
  void Render();
  // Draws a wanted frame (see RequestFrame); the presented frame is the
  // view's picture.
  void PaintView() override;
  // A new frame at the next paint.
  void RequestFrame();
  // A timer tick turns the model by kPreviewStep degrees.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Frees the model's resources of the view's context, then the model.
  void Done() override;

  glmodel::CGLModel Model;
  glview::CMaterial* ModelMaterial = nullptr;
  FIOR::CRed2A* Redirection = nullptr;
  float Angle = 0;
  bool FrameWanted = true;
  // Frames drawn (for its users' checks).
  int Frames = 0;

 private:
  bool timer_ = false;
};

class CMaterialEditorWindow : public vwin::CWindow {
 public:
  CMaterialEditorWindow();
  // Builds the window in rect for a copy of material; false when the
  // preview's model is missing (the window is then built without it).
  bool Init(const vcore::TRect& rect, glview::CMaterial* material, FIOR::CRed2A* redirection,
            qk_comp::CCompiler* compiler);
  void Done() override;
  // Control events change the material and the preview; the close box is
  // Cancel.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until OK or Cancel; with the mask box disabled the material ends
  // with no texture mask.
  std::uint32_t Exec() override;

  void ApplyLockedProperties();
  void UpdateFormatControls();
  void ApplyTextureFiles();
  void AddColorLabels(std::int32_t x, std::int32_t y);

  // The colour groups in the order ambient, diffuse, specular, emissive.
  static constexpr int kColorGroups = 4;
  struct TColorGroup {
    vcont::CStaticText Caption;
    vcont::CStaticText Letters[4];
    vcont::CValueBar Sliders[4];
    vcont::CRealCountBox Boxes[4];
  };

  glview::CMaterial Material;
  CMaterialPreviewView Preview;
  bool PreviewLoaded = false;
  char Name[glview::kMaterialNameMax + 1] = "";
  TColorGroup Colors[kColorGroups];
  vcont::CStaticText ShininessCaption;
  vcont::CValueBar ShininessSlider;
  vcont::CRealCountBox ShininessBox;
  vcont::CStaticText FilterCaption, FormatCaption, BlendingCaption;
  vcont::CComboBox FilterBox, FormatBox, BlendingBox;
  vcont::CStaticText TextureCaption, MaskCaption, NormalmapCaption, HeightmapCaption;
  qk_sdiv::CFilePathBox TextureBox, MaskBox, NormalmapBox, HeightmapBox;
  vcont::CStaticText GammaCaption;
  vcont::CRealCountBox GammaBox;
  vcont::CStaticText NameCaption, NameLabel;
  vcont::CButton OkButton, CancelButton;

 private:
  // The colour component a slider or box of a group edits.
  glview::T4GLfloat* GroupColor(glview::CMaterial& m, int group);
  void SetColor(int group, int component, float value);
  void SetShininess(double value);
  void ComboChanged(vcont::CComboBox* box);
};

// Opens the editor below the pane's rectangle (moved onto the screen),
// runs it modally in owner and, on OK, copies its material (values and
// file names, no images) into target. True on OK.
bool RunMaterialEditor(view::CNodeView* owner, glview::CMaterial* material, const vcore::TRect& paneRect,
                       FIOR::CRed2A* redirection, qk_comp::CCompiler* compiler, glview::CMaterial* target);

}  // namespace qk_3dm
