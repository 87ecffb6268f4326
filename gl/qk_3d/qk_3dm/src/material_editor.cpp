// The material editor window and its turning preview: the layout of the
// controls, the lock set and the format-dependent controls, what each
// control changes in the edited material and in the preview's model
// material, the preview's model from the library's resources and its
// frames, and the modal run from the material edit pane.
#include "qk_3dm/material_editor.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "glstream/stream.h"
#include "glview/glsettings.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "rtbase/str.h"
#include "views/vmsg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "w32/resource.h"
#include "w32/thread.h"
#include "w32/window.h"

namespace qk_3dm {

namespace {

using qk::DWORD;

// The sliders count in whole numbers and the material in fractions. Scale and last position belong
// together: 0.25 is position 250, and 1.0 is position 1000, the end of the bar.
constexpr double kSliderScale = 1000.0;
constexpr std::int32_t kSliderLast = 1000;
// Ten positions are a change of 0.01 in the value.
constexpr std::int32_t kSliderStep = 10;
// The number boxes: step, range and decimals.
constexpr double kBoxStep = 0.1;
constexpr std::uint32_t kColorDecimals = 3;
// The shininess and gamma boxes show as many decimals as the colours: a
// box of this framework with none would round 0 .. 1 to 0 or 1.
constexpr std::uint32_t kPlainDecimals = 3;
// The resource type of the test model, the crease angle of its normals.
constexpr char kModelType[] = "OBJBINARY";
constexpr float kNormalAngle = 60.0f;
constexpr DWORD kErrHigh = 255;
// The stock context the name is drawn with (in the caption font).
constexpr std::uint32_t kNameContext = 16;
// The alpha of a colour group.
constexpr int kAlpha = 3;

// Layout: the colour groups' corners, captions and rows.
struct TGroupPlace {
  std::int32_t X, Y;
};
// The index is the group number used throughout: 0 ambient, 1 diffuse, 2 specular, 3 emissive.
// GroupColor, the captions in Init and kLockBitOfGroup follow the same order, so a change to one
// means a change to all.
const TGroupPlace kGroupPlaces[] = {{240, 27}, {240, 132}, {450, 27}, {450, 132}};
constexpr std::int32_t kCaptionLift = 20;
constexpr std::int32_t kLetterOffset = 10;
// Four rows of 20 fit between the groups: the upper group starts at 27, its last row at 87 ends at
// 105, and the caption of the group below stands at 132 - 20 = 112.
constexpr std::int32_t kRowStep = 20;
constexpr std::int32_t kSliderWidth = 120;
constexpr std::int32_t kControlHeight = 18;
// Measured from the slider's left edge, so with a slider width of 120 the box begins 5 pixels
// behind it: 240 + 125 = 365, the same column as the shininess and gamma boxes.
constexpr std::int32_t kBoxGap = 125;
constexpr std::int32_t kBoxWidth = 60;
constexpr std::uint32_t kLockBitOfGroup[] = {lkAmbient, lkDiffuse, lkSpecular, lkEmissive};

std::int32_t ThreadQualifier() { return static_cast<std::int32_t>(w32::GetCurrentThreadId()); }

// The library's select lock for the preview's OpenGL work, while the
// render thread (and with it the lock) exists: without a 3D instrument
// nothing else draws.
class CPreviewLock {
 public:
  // The decision is kept in held_, so the destructor leaves the lock exactly when it was entered,
  // even if RenderThread changes in between.
  CPreviewLock() : held_(qk_3d::RenderThread != nullptr) {
    if (held_) qk_3d::EnterSelectCS();
  }
  ~CPreviewLock() {
    if (held_) qk_3d::LeaveSelectCS();
  }
  // A copy would leave the lock a second time, so copying is ruled out.
  CPreviewLock(const CPreviewLock&) = delete;
  CPreviewLock& operator=(const CPreviewLock&) = delete;

 private:
  bool held_;
};

// The bit argument is a position and not a mask: with a MaterialWord of 5, bits 0 and 2 are locked
// and bit 1 is free.
bool Locked(const glview::CMaterial& m, std::uint32_t bit) { return ((m.MaterialWord >> bit) & 1u) != 0; }

// A label sized to its text at (x, y).
void PlaceLabel(vwin::CWindow& window, vcont::CStaticText& label, std::int32_t x, std::int32_t y, const char* text) {
  const std::int32_t w = vgr::GetTextW2(vgr::DefaultFont(), DWORD(std::strlen(text)), text);
  label.Init(vcore::TRect{x, y, w, vgr::GetTextD(vgr::DefaultFont())}, text);
  window.Register(&label);
}

// strnlen stops at the slot's size, so a name that fills its slot without a terminating zero is
// still read correctly.
std::string SlotName(const glview::TKeywordSlot& slot) { return std::string(slot.data(), ::strnlen(slot.data(), slot.size())); }

// A combo box of a glview name table, its code chosen.
void PlaceCombo(vwin::CWindow& window, vcont::CComboBox& box, const vcore::TRect& rect,
                const glview::TKeywordSlot* names, std::uint32_t code) {
  box.Init(rect, 272, 0);
  for (int i = 0; i < 2; ++i) box.AddString(SlotName(names[i]).c_str());
  box.ListUpdated();
  // Codes count from 0 and the box's selection from 1, so code 0 selects entry 1; ComboChanged
  // subtracts the 1 again. Only the first two names of the table are offered.
  box.SetSelIndex(std::int32_t(code) + 1);
  window.Register(&box);
}

void PlaceFileBox(vwin::CWindow& window, qk_sdiv::CFilePathBox& box, const vcore::TRect& rect,
                  qk_comp::CCompiler* compiler, const char* path) {
  box.Init(rect, 0, "", sizeof kImageFileFilter - 1, kImageFileFilter, compiler);
  box.SetFilePath(kErrHigh, path);
  window.Register(&box);
}

void PlaceBox(vwin::CWindow& window, vcont::CRealCountBox& box, const vcore::TRect& rect, double value,
              std::uint32_t decimals) {
  // The range is fixed at 0 to 1, which is why the caller has to scale a value such as the
  // shininess before it gets here.
  box.Init(rect, value, 0, 1, kBoxStep, decimals);
  window.Register(&box);
}

void PlaceSlider(vwin::CWindow& window, vcont::CValueBar& slider, const vcore::TRect& rect, double value) {
  slider.Init(rect, 0, kSliderLast, false);
  slider.Step = kSliderStep;
  slider.SetValue(ValueToSliderPosition(value));
  window.Register(&slider);
}

// The buffer has one byte more than the bound passed, which leaves room for the terminating zero.
std::string PathOf(qk_sdiv::CFilePathBox& box) {
  char path[kErrHigh + 1] = "";
  box.GetFilePath(kErrHigh, path);
  return path;
}

}  // namespace

// The cast cuts off what lies below one position: 0.2567 gives 256, which converts back to 0.256.
// A box can therefore show a slightly finer value than its slider stands for.
std::int32_t ValueToSliderPosition(double value) { return std::int32_t((value - 0) * kSliderScale); }
double SliderPositionToValue(std::int32_t position) { return position * (1.0 / kSliderScale) + 0; }

// --- The preview --------------------------------------------------------------------------------

CMaterialPreviewView::CMaterialPreviewView() {
  SceneSize = glview::TVertex{1, 1, 1};
  ClearColor = glview::TRGB{0, 0, 0};
  Projection = glview::kProjectionPerspective;
  ViewAngle = 45.0f;
  EyeDistanceFactor = 1.0f;
  // The library's locks, while they exist (see CPreviewLock).
  if (qk_3d::RenderThread != nullptr) {
    // The pointers are taken once, at construction, and refer to the library's own locks; the view
    // does not own them.
    RenderLock = &qk_3d::RenderCS;
    SelectLock = &qk_3d::SelectCS;
  }
  // The preview builds no arrays and no buffer objects.
  Model.geometryTransferMethod = globject::gtmImmediate;
}

bool CMaterialPreviewView::Init(const vcore::TRect& rect, FIOR::CRed2A* redirection) {
  Redirection = redirection;
  view::CView::Init(rect);
  w32::HMODULE module = qk_3d::HThisDLLInstance;
  // Without a stored instance handle the resources are looked up in whichever module contains this
  // very function.
  if (module == nullptr) module = w32::ModuleOfAddress(reinterpret_cast<const void*>(&ValueToSliderPosition));
  glstream::CResourceOBJ resource;
  // The lengths are given as the highest index, not as a count: "OBJBINARY" has 9 characters,
  // sizeof gives 10, and 8 is passed.
  resource.SetObj(module, sizeof kModelType - 2, kModelType, kTestModelResource);
  resource.SetMtl(sizeof kTestLibraryName - 2, kTestLibraryName, sizeof kModelType - 2, kModelType,
                  kTestLibraryResource);
  char err[kErrHigh + 1] = "";
  // Both conditions count, since everything below dereferences the mesh. The resource is disposed
  // before the result is tested, so that happens on failure as well.
  const bool read = Model.ReadOBJ(kErrHigh, err, 0, "", &resource) != 0 && Model.mesh != nullptr;
  resource.DisposeData();
  if (!read) return false;
  // Unitize comes first because it normalizes the size; a scale applied before it would be lost.
  Model.Unitize();
  Model.Scale(SceneSize.x);
  // Normals that come with the model are kept. Otherwise the facet normals have to exist first,
  // since the vertex normals are averaged from them, up to the crease angle.
  if (Model.mesh->numNormals == 0) {
    Model.FacetNormals();
    Model.VertexNormals(kNormalAngle);
  }
  // The pointer leads into Model and is not owned separately, so it is valid only until the model
  // is disposed. When the material is not found the view fails here, before a timer is registered.
  ModelMaterial = Model.FindPMaterial(sizeof kTestMaterialName - 1, kTestMaterialName);
  if (ModelMaterial == nullptr) return false;
  timer_ = view::RegisterTimer(this, kPreviewTickMs);
  return true;
}

// Works only from the paths already stored in ModelMaterial, so callers inject the edited material
// first. The error texts are not passed on: an image that cannot be loaded does not stop the rest.
void CMaterialPreviewView::LoadImages() {
  glview::CMaterial* m = ModelMaterial;
  if (m == nullptr) return;
  char texture[glview::kMaterialPathMax + 1] = "", mask[glview::kMaterialPathMax + 1] = "",
       normal[glview::kMaterialPathMax + 1] = "", height[glview::kMaterialPathMax + 1] = "";
  m->GetTexturePath(sizeof texture - 1, texture);
  m->GetTextureMaskPath(sizeof mask - 1, mask);
  m->GetTextureNormalmapPath(sizeof normal - 1, normal);
  m->GetTextureHeightmapPath(sizeof height - 1, height);
  char err[kErrHigh + 1] = "";
  // The mask is used only when a texture is there too and the image format is 1. In every other
  // case with a texture, the texture is loaded alone and the mask path is ignored.
  if (mask[0] != 0 && texture[0] != 0 && m->ImageFormat == 1)
    m->LoadMaskImageFromFile(kErrHigh, err, m->ImageFormat, m->TransparencyGamma, texture, mask, Redirection);
  else if (texture[0] != 0)
    m->LoadImageFromFile(kErrHigh, err, m->ImageFormat, m->TransparencyGamma, texture, Redirection);
  if (normal[0] != 0) m->LoadNormalmapImageFromFile(kErrHigh, err, normal, Redirection);
  if (height[0] != 0) m->LoadHeightmapImageFromFile(kErrHigh, err, height, Redirection);
  // The texture is made in the view's context; without one current the
  // next frame makes it.
  if (m->IsImage() && w32::wglGetCurrentContext() != nullptr) m->InitGLTexture(0);
}

// Draws one complete frame: the context is made current, the model is drawn in three passes from
// solid to transparent, the buffers are swapped and the context is given up again. Without a
// window, a device context or a rendering context the frame is skipped and Frames does not
// advance.
void CMaterialPreviewView::Render() {
  CPreviewLock lock;
  w32::HWND window = GetHWnd();
  w32::HDC dc = window != nullptr ? w32::GetDC(window) : nullptr;
  if (dc != nullptr && HRC != nullptr && w32::wglMakeCurrent(dc, HRC)) {
    glClearColor(0, 0, 0, 1);
    glview::CRenderInfo info;
    info.Init(0, HRC, ThreadQualifier());
    Model.GLBuildRCResources(&info);
    // Catches up on the texture that LoadImages could not make because no context was current at
    // the time.
    if (ModelMaterial != nullptr && ModelMaterial->IsImage() && !ModelMaterial->IsTexture())
      ModelMaterial->InitGLTexture(0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Angle is the full rotation and not an increment, so the matrix is saved and restored;
    // otherwise the turns of successive frames would add up.
    glPushMatrix();
    glRotatef(Angle, 0, 1, 0);
    info.Options = glview::roSolid;
    Model.GLLinearRender(&info);
    // The second pass drops fragments with an alpha of 0.5 or less: one of 0.3 vanishes and one of
    // 0.7 is drawn.
    glAlphaFunc(GL_GREATER, 0.5f);
    glEnable(GL_ALPHA_TEST);
    info.Options = glview::roAlphaTested;
    Model.GLLinearRender(&info);
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0.5f);
    // Transparent faces are drawn last and without writing depth, so that one of them does not
    // hide another behind it.
    glDepthMask(GL_FALSE);
    info.Options = glview::roTransparent;
    Model.GLLinearRender(&info);
    // Writing depth has to be switched on again because glClear obeys the mask: left off, the
    // depth clear of the next frame would have no effect.
    glDepthMask(GL_TRUE);
    glPopMatrix();
    glFinish();
    w32::SwapBuffers(dc);
    // A context can be current in only one thread at a time, so it is not held between frames.
    w32::wglMakeCurrent(nullptr, nullptr);
    ++Frames;
  }
  // Stands outside the block above so that the device context is also released when making the
  // context current failed.
  if (dc != nullptr) w32::ReleaseDC(window, dc);
}

void CMaterialPreviewView::PaintView() {
  // A frame shows in the view's picture once presented, which repaints
  // the view again: only a wanted frame is drawn, and the view paints
  // nothing over it.
  if (!FrameWanted) return;
  FrameWanted = false;
  Render();
}

void CMaterialPreviewView::RequestFrame() {
  // The flag goes up before the view is invalidated, because PaintView ignores a repaint without
  // it. Several requests before the next paint result in a single frame.
  FrameWanted = true;
  InvalidateView();
}

void CMaterialPreviewView::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == vcore::evTimer) {
    Angle += kPreviewStep;
    // Keeps the angle from growing without end: 361 becomes 1, while exactly 360 stays until the
    // next tick.
    if (Angle > 360) Angle -= 360;
    RequestFrame();
  }
  // The base class sees the timer event too, as it does every other event.
  glview::CGLView::ReceiveEvent(event);
}

// The order matters: the timer stops first so that no new frame is asked for, then the OpenGL
// resources go while window and context still exist, then the model, and the base class last.
void CMaterialPreviewView::Done() {
  if (timer_) view::ForgetTimer(this);
  timer_ = false;
  {
    CPreviewLock lock;
    w32::HWND window = GetHWnd();
    w32::HDC dc = window != nullptr ? w32::GetDC(window) : nullptr;
    if (dc != nullptr && HRC != nullptr && w32::wglMakeCurrent(dc, HRC)) {
      glview::CRenderInfo info;
      info.Init(0, HRC, ThreadQualifier());
      // OpenGL objects can only be deleted with their context current, hence the same preparation
      // as in Render.
      Model.GLFreeRCResources(&info);
      w32::wglMakeCurrent(nullptr, nullptr);
    }
    if (dc != nullptr) w32::ReleaseDC(window, dc);
  }
  Model.DisposeModel();
  // The material belonged to the model just disposed, so the pointer must not outlive it. The null
  // also makes the editor's setters skip the preview.
  ModelMaterial = nullptr;
  glview::CGLView::Done();
}

// --- The window ---------------------------------------------------------------------------------

CMaterialEditorWindow::CMaterialEditorWindow() = default;

// Returns a pointer into m itself, so the same call serves for reading and writing, and for the
// edited material as well as the preview's. Group 3 and any number not listed lead to Emissive.
glview::T4GLfloat* CMaterialEditorWindow::GroupColor(glview::CMaterial& m, int group) {
  switch (group) {
    case 0: return &m.Ambient;
    case 1: return &m.Diffuse;
    case 2: return &m.Specular;
    default: return &m.Emissive;
  }
}

void CMaterialEditorWindow::AddColorLabels(std::int32_t x, std::int32_t y) {
  static const char* const kLetters[] = {"R", "G", "B", "A"};
  for (TColorGroup& g : Colors) {
    // There is no group parameter: the call takes the first group whose first letter has no owner
    // yet. It depends on Init calling it once for each group in ascending order, and does nothing
    // when every group has its letters.
    if (g.Letters[0].Owner != nullptr) continue;
    for (int i = 0; i < 4; ++i) PlaceLabel(*this, g.Letters[i], x, y + kRowStep * i, kLetters[i]);
    return;
  }
}

bool CMaterialEditorWindow::Init(const vcore::TRect& rect, glview::CMaterial* material, FIOR::CRed2A* redirection,
                                 qk_comp::CCompiler* compiler) {
  vwin::CWindow::Init(rect, kEditorStyle, qk_3d_::_Material_Editor);
  // A preview that fails to load does not stop the window from being built. The failure is
  // remembered in PreviewLoaded, which is also the return value, and ModelMaterial is touched only
  // after success.
  PreviewLoaded = Preview.Init(vcore::TRect{5, 36, 210, 210}, redirection);
  Register(&Preview);
  // All editing happens in the window's own Material; RunMaterialEditor hands it to the target
  // only after OK.
  if (material != nullptr) Material.InjectContent(material, qk::FALSE_);
  if (PreviewLoaded) {
    Preview.ModelMaterial->InjectContent(&Material, qk::FALSE_);
    Preview.ModelMaterial->SetTextureOrder(0);
    // Zero names no texture in OpenGL, so the preview material starts without one before its own
    // images are loaded.
    Preview.ModelMaterial->TextureName = 0;
    Preview.LoadImages();
  }
  Material.GetName(sizeof Name - 1, Name);
  SetWinTitle((std::string(qk_3d_::_Material_Editor) + " - " + Name).c_str());

  // The buttons and the name row are placed from the bottom edge: with an interior height of 400
  // the buttons stand at 368.
  const std::int32_t h = InteriorRect().h;
  OkButton.Init(vcore::TRect{30, h - 32, 70, 27}, vmsg_::_OK, vcore::cmOK, true);
  Register(&OkButton);
  CancelButton.Init(vcore::TRect{120, h - 32, 70, 27}, vmsg_::_Cancel, vcore::cmCancel);
  Register(&CancelButton);
  const char* const captions[] = {qk_3d_::_ambient, qk_3d_::_diffuse, qk_3d_::_specular, qk_3d_::_emissive};
  for (int g = 0; g < kColorGroups; ++g) {
    const TGroupPlace& at = kGroupPlaces[g];
    PlaceLabel(*this, Colors[g].Caption, at.X, at.Y - kCaptionLift, captions[g]);
    AddColorLabels(at.X - kLetterOffset, at.Y);
    const glview::T4GLfloat& c = *GroupColor(Material, g);
    for (int i = 0; i < 4; ++i)
      PlaceSlider(*this, Colors[g].Sliders[i], vcore::TRect{at.X, at.Y + kRowStep * i, kSliderWidth, kControlHeight},
                  c[i]);
    for (int i = 0; i < 4; ++i)
      PlaceBox(*this, Colors[g].Boxes[i],
               vcore::TRect{at.X + kBoxGap, at.Y + kRowStep * i, kBoxWidth, kControlHeight}, c[i], kColorDecimals);
  }
  // The controls work in 0 to 1, so the stored shininess is divided here and multiplied again in
  // SetShininess.
  const double shininess = Material.Shininess / kShininessScale;
  PlaceLabel(*this, ShininessCaption, 240, 218, qk_3d_::_shininess);
  PlaceSlider(*this, ShininessSlider, vcore::TRect{240, 238, kSliderWidth, kControlHeight}, shininess);
  PlaceBox(*this, ShininessBox, vcore::TRect{365, 238, kBoxWidth, kControlHeight}, shininess, kPlainDecimals);
  PlaceLabel(*this, FilterCaption, 240, 258, qk_3d_::_texture_filter);
  PlaceCombo(*this, FilterBox, vcore::TRect{315, 258, 110, kControlHeight}, glview::TextureFilterStringArray.data(),
             Material.TextureFilter);
  PlaceLabel(*this, FormatCaption, 240, 278, qk_3d_::_image_format);
  PlaceCombo(*this, FormatBox, vcore::TRect{315, 278, 110, kControlHeight}, glview::ImageFormatStringArray.data(),
             Material.ImageFormat);
  PlaceLabel(*this, BlendingCaption, 240, 298, qk_3d_::_blending_mode);
  PlaceCombo(*this, BlendingBox, vcore::TRect{315, 298, 110, kControlHeight}, glview::BlendingModeStringArray.data(),
             Material.BlendingMode);
  // Each row ties a caption and a box to the getter of its path through a pointer to member, so
  // the four paths share one loop. The rows are 37 apart: a box starts 16 below its caption and is
  // 18 high, which leaves 3 free.
  struct TFileRow {
    vcont::CStaticText& Caption;
    qk_sdiv::CFilePathBox& Box;
    const char* Text;
    std::int32_t Y;
    void (glview::CMaterial::*Get)(DWORD, char*);
  };
  const TFileRow files[] = {
      {TextureCaption, TextureBox, qk_3d_::_texture_file, 218, &glview::CMaterial::GetTexturePath},
      {MaskCaption, MaskBox, qk_3d_::_texture_mask_file, 255, &glview::CMaterial::GetTextureMaskPath},
      {NormalmapCaption, NormalmapBox, qk_3d_::_texture_normalmap_file, 292,
       &glview::CMaterial::GetTextureNormalmapPath},
      {HeightmapCaption, HeightmapBox, qk_3d_::_texture_heightmap_file, 329,
       &glview::CMaterial::GetTextureHeightmapPath},
  };
  for (const TFileRow& f : files) {
    char path[glview::kMaterialPathMax + 1] = "";
    (Material.*f.Get)(sizeof path - 1, path);
    PlaceLabel(*this, f.Caption, 450, f.Y, f.Text);
    PlaceFileBox(*this, f.Box, vcore::TRect{450, f.Y + 16, 185, kControlHeight}, compiler, path);
  }
  PlaceLabel(*this, GammaCaption, 240, 328, qk_3d_::_transparency_gamma);
  PlaceBox(*this, GammaBox, vcore::TRect{365, 328, kBoxWidth, kControlHeight}, Material.TransparencyGamma,
           kPlainDecimals);
  PlaceLabel(*this, NameCaption, 240, h - 23, qk_3d_::_material_name);
  // Uses the caption's measured width, so the name follows it directly whatever the length of the
  // caption text.
  const std::int32_t nameX = NameCaption.Rect.x + NameCaption.Rect.w + 5;
  // The name in the caption font.
  vgr::TGContext* gc = NameLabel.MakeOwnContext(kNameContext);
  gc->Font = vgr::CaptionFont();
  NameLabel.GCKind = kNameContext;
  // Measured with the font of the label's own context and not with the default font, since the
  // width has to fit the text as it is drawn.
  const std::int32_t w = vgr::GetTextW2(gc->Font, DWORD(std::strlen(Name)), Name);
  NameLabel.Init(vcore::TRect{nameX, h - 23, w, vgr::GetTextD(gc->Font)}, Name);
  Register(&NameLabel);
  // The order matters without GLSL: ApplyLockedProperties sets the map controls from the lock bit
  // alone and would enable what UpdateFormatControls turns off.
  ApplyLockedProperties();
  UpdateFormatControls();
  return PreviewLoaded;
}

// Each control is set in both directions from its bit, so the result does not depend on the
// earlier state, except that the alpha controls are set twice and the second time decides.
void CMaterialEditorWindow::ApplyLockedProperties() {
  for (int g = 0; g < kColorGroups; ++g) {
    const bool off = Locked(Material, kLockBitOfGroup[g]);
    Colors[g].Caption.SetDisable(off);
    for (int i = 0; i < 4; ++i) {
      Colors[g].Sliders[i].SetDisable(off);
      Colors[g].Boxes[i].SetDisable(off);
    }
  }
  const bool shininess = Locked(Material, lkShininess);
  ShininessSlider.SetDisable(shininess);
  ShininessBox.SetDisable(shininess);
  ShininessCaption.SetDisable(shininess);
  FormatBox.SetDisable(Locked(Material, lkImageFormat));
  FormatCaption.SetDisable(Locked(Material, lkImageFormat));
  FilterBox.SetDisable(Locked(Material, lkTextureFilter));
  FilterCaption.SetDisable(Locked(Material, lkTextureFilter));
  BlendingBox.SetDisable(Locked(Material, lkBlendingMode));
  BlendingCaption.SetDisable(Locked(Material, lkBlendingMode));
  GammaBox.SetDisable(Locked(Material, lkTransparencyGamma));
  GammaCaption.SetDisable(Locked(Material, lkTransparencyGamma));
  TextureBox.SetDisable(Locked(Material, lkTexture));
  TextureCaption.SetDisable(Locked(Material, lkTexture));
  MaskBox.SetDisable(Locked(Material, lkTextureMask));
  MaskCaption.SetDisable(Locked(Material, lkTextureMask));
  // One lock bit covers the normal map and the height map together.
  const bool maps = Locked(Material, lkMaps);
  NormalmapBox.SetDisable(maps);
  NormalmapCaption.SetDisable(maps);
  HeightmapBox.SetDisable(maps);
  HeightmapCaption.SetDisable(maps);
  // Last: the alpha controls of every group.
  const bool alpha = Locked(Material, lkAlpha);
  for (TColorGroup& g : Colors) {
    g.Sliders[kAlpha].SetDisable(alpha);
    g.Boxes[kAlpha].SetDisable(alpha);
  }
}

void CMaterialEditorWindow::UpdateFormatControls() {
  // Format 0 turns the mask and gamma controls off and format 1 turns them on; with any other code
  // they stay as they are.
  if (Material.ImageFormat == 1 || Material.ImageFormat == 0) {
    const bool off = Material.ImageFormat == 0;
    for (view::CView* v : {static_cast<view::CView*>(&MaskBox), static_cast<view::CView*>(&MaskCaption),
                           static_cast<view::CView*>(&GammaBox), static_cast<view::CView*>(&GammaCaption)})
      v->SetDisable(off);
  }
  // Only ever disables: with GLSL present the state from the lock bits remains.
  if (!glviewext::glviewext_GLSL)
    for (view::CView* v : {static_cast<view::CView*>(&NormalmapBox), static_cast<view::CView*>(&NormalmapCaption),
                           static_cast<view::CView*>(&HeightmapBox), static_cast<view::CView*>(&HeightmapCaption)})
      v->SetDisable(true);
}

// Takes all four paths from the boxes at once and rebuilds the textures of both materials. This
// needs the preview's context current, because textures are disposed and made. Without a window or
// context neither the stored paths nor the preview change.
void CMaterialEditorWindow::ApplyTextureFiles() {
  CPreviewLock lock;
  w32::HWND window = Preview.GetHWnd();
  w32::HDC dc = window != nullptr ? w32::GetDC(window) : nullptr;
  if (dc != nullptr && Preview.HRC != nullptr && w32::wglMakeCurrent(dc, Preview.HRC)) {
    const std::string texture = PathOf(TextureBox), mask = PathOf(MaskBox), normal = PathOf(NormalmapBox),
                      height = PathOf(HeightmapBox);
    Material.DisposeTexture(0);
    Material.SetTexturePath(DWORD(texture.size()), texture.c_str());
    Material.SetTextureMaskPath(DWORD(mask.size()), mask.c_str());
    Material.SetTextureNormalmapPath(DWORD(normal.size()), normal.c_str());
    Material.SetTextureHeightmapPath(DWORD(height.size()), height.c_str());
    if (Preview.ModelMaterial != nullptr) {
      Preview.ModelMaterial->DisposeTexture(0);
      // The whole material is carried over and not just the paths; this is how a new filter,
      // format, blending mode or gamma reaches the preview after the caller has set it in
      // Material.
      Preview.ModelMaterial->InjectContent(&Material, qk::FALSE_);
      Preview.ModelMaterial->SetTextureOrder(0);
      // The context is current at this point, so LoadImages can make the texture right away.
      Preview.LoadImages();
    }
    w32::wglMakeCurrent(nullptr, nullptr);
    Preview.RequestFrame();
  }
  if (dc != nullptr) w32::ReleaseDC(window, dc);
}

void CMaterialEditorWindow::SetColor(int group, int component, float value) {
  (*GroupColor(Material, group))[component] = value;
  // The preview material is a separate object, so each change is written twice. Colours need no
  // image reload, only a new frame.
  if (Preview.ModelMaterial != nullptr) (*GroupColor(*Preview.ModelMaterial, group))[component] = value;
  Preview.RequestFrame();
}

void CMaterialEditorWindow::SetShininess(double value) {
  // Takes the 0 to 1 value of the controls; the preview then receives the converted float, so both
  // materials hold exactly the same number.
  Material.Shininess = float(value * kShininessScale);
  if (Preview.ModelMaterial != nullptr) Preview.ModelMaterial->Shininess = Material.Shininess;
  Preview.RequestFrame();
}

void CMaterialEditorWindow::ComboChanged(vcont::CComboBox* box) {
  // The selection counts from 1: entry 2 is code 1.
  const std::uint32_t code = std::uint32_t(box->GetSelIndex() - 1);
  // Anything other than the filter or format box is taken for the blending box, so the caller has
  // to admit only these three.
  std::uint32_t* field = box == &FilterBox   ? &Material.TextureFilter
                         : box == &FormatBox ? &Material.ImageFormat
                                             : &Material.BlendingMode;
  // A box may report the same choice again, for instance when it is moved to and then confirmed;
  // returning here spares a reload of the images.
  if (code == *field) return;
  *field = code;
  ApplyTextureFiles();
  // Of the three settings only the format decides which controls are usable.
  if (box == &FormatBox) UpdateFormatControls();
}

void CMaterialEditorWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0) {
    if (event->Code == vcore::cmClose) {
      // Closing the window is Cancel.
      StopEvent(event);
      // Exec ends only on OK or Cancel, so a close request is replaced by the Cancel command and
      // does not go on to the base class.
      MakeEvent(vcore::evCommand, vcore::cmCancel);
      return;
    }
    // The sender can be null; the casts and comparisons below then match nothing.
    auto* control = static_cast<view::CView*>(event->Data);
    switch (event->Code) {
      case vcont::ncHBarMoved:
      case vcont::ncHBarTracked: {
        auto* slider = dynamic_cast<vcont::CValueBar*>(control);
        if (slider == nullptr) break;
        // Position 250 gives 0.25, which goes to the box beside the slider and to the material
        // alike.
        const double value = SliderPositionToValue(slider->Value());
        if (slider == &ShininessSlider) {
          ShininessBox.SetValue(value);
          SetShininess(value);
          break;
        }
        for (int g = 0; g < kColorGroups; ++g)
          for (int i = 0; i < 4; ++i)
            if (slider == &Colors[g].Sliders[i]) {
              Colors[g].Boxes[i].SetValue(value);
              SetColor(g, i, float(value));
            }
        break;
      }
      case vcont::ncTextChanged:
      case vcont::ncStepUp:
      case vcont::ncStepDown:
      case vcont::ncSelectionMoved:
      case vcont::ncSelectionConfirmed: {
        if (auto* combo = dynamic_cast<vcont::CComboBox*>(control)) {
          // Other combo boxes that report here are left alone.
          if (combo == &FilterBox || combo == &FormatBox || combo == &BlendingBox) ComboChanged(combo);
          break;
        }
        if (control == &ShininessBox) {
          const double value = ShininessBox.GetValue();
          // Compared in the stored form, scaled and narrowed to float, so an event that brings no
          // new value changes nothing.
          if (float(value * kShininessScale) != Material.Shininess) {
            ShininessSlider.SetValue(ValueToSliderPosition(value));
            SetShininess(value);
          }
          break;
        }
        if (control == &GammaBox) {
          const double value = GammaBox.GetValue();
          if (value != Material.TransparencyGamma) {
            Material.TransparencyGamma = value;
            // The gamma is an input of the image loading and not of the drawing, so a change needs
            // the files loaded again.
            ApplyTextureFiles();
          }
          break;
        }
        struct TFile {
          qk_sdiv::CFilePathBox* Box;
          void (glview::CMaterial::*Get)(DWORD, char*);
        };
        const TFile files[] = {{&TextureBox, &glview::CMaterial::GetTexturePath},
                               {&MaskBox, &glview::CMaterial::GetTextureMaskPath},
                               {&NormalmapBox, &glview::CMaterial::GetTextureNormalmapPath},
                               {&HeightmapBox, &glview::CMaterial::GetTextureHeightmapPath}};
        for (const TFile& f : files) {
          // The event may come from the file box itself or from a control inside it, so the
          // sender's owner is checked as well.
          if (control != f.Box && !(control != nullptr && control->Owner == f.Box)) continue;
          char stored[glview::kMaterialPathMax + 1] = "";
          (Material.*f.Get)(sizeof stored - 1, stored);
          // Reloading is costly, so it happens only when the text differs from the stored path.
          // ApplyTextureFiles then stores the text, and a repeated event finds both equal.
          if (PathOf(*f.Box) != stored) ApplyTextureFiles();
        }
        for (int g = 0; g < kColorGroups; ++g)
          for (int i = 0; i < 4; ++i) {
            if (control != &Colors[g].Boxes[i]) continue;
            const float value = float(Colors[g].Boxes[i].GetValue());
            // The box value was narrowed to float beforehand because the material stores floats:
            // 0.1 as a double is not equal to 0.1 as a float and would look like a change each
            // time.
            if (value == (*GroupColor(Material, g))[i]) continue;
            Colors[g].Sliders[i].SetValue(ValueToSliderPosition(value));
            SetColor(g, i, value);
          }
        break;
      }
      default: break;
    }
  }
  // Reached after the handling above too, so the base class sees every event except the close
  // command.
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CMaterialEditorWindow::Exec() {
  // The preview draws into a window of its own once this window is shown.
  if (Preview.GetHWnd() == nullptr) Preview.CreatePeerWindow();
  std::uint32_t result = 0;
  // Any other result starts the modal run again, so callers can rely on getting one of these two
  // codes.
  do result = vwin::CWindow::Exec();
  while (result != vcore::cmOK && result != vcore::cmCancel);
  // When the mask box is disabled at the end, the material is handed back without a mask path.
  // This has to happen here, before RunMaterialEditor passes the material on.
  if (MaskBox.IsDisabled()) Material.SetTextureMaskPath(0, "");
  return result;
}

void CMaterialEditorWindow::Done() {
  // After this the edited content is gone, so whoever wants the result has to take it before
  // calling Done.
  Material.DisposeData(0);
  vwin::CWindow::Done();
}

// --- The modal run ------------------------------------------------------------------------------

bool RunMaterialEditor(view::CNodeView* owner, glview::CMaterial* material, const vcore::TRect& paneRect,
                       FIOR::CRed2A* redirection, qk_comp::CCompiler* compiler, glview::CMaterial* target) {
  auto* window = new CMaterialEditorWindow;
  // Opens directly below the pane. The return value is not used, so the editor also runs when its
  // preview could not be loaded.
  window->Init(vcore::TRect{paneRect.x, paneRect.y + paneRect.h, kEditorWidth, kEditorHeight}, material,
               redirection, compiler);
  // Onto the screen where it sticks out.
  vcore::TRect r = window->Rect;
  const std::int32_t screenW = vgr::GetWidth(), screenH = vgr::GetDepth();
  bool moved = false;
  // Flips the window to end at the pane's lower edge: with a pane at 700 and 20 high, a window of
  // 400 and a screen of 768, the lower end would be 1120, so y becomes 320. A negative result is
  // raised to 0.
  if (r.y + r.h > screenH) {
    r.y = std::max(0, paneRect.y + paneRect.h - r.h);
    moved = true;
  }
  // To the right the window moves to the left side of the pane instead, again not beyond 0.
  if (r.x + r.w > screenW) {
    r.x = std::max(0, paneRect.x - r.w);
    moved = true;
  }
  if (moved) window->NewRect(r);
  if (owner == nullptr) owner = view::PBackground;
  // The background view stands in for a missing owner; if there is none either, the window runs
  // its own loop.
  const std::uint32_t result = owner != nullptr ? owner->RunModal(window, view::rmAsIs) : window->Exec();
  // Has to come before Done, which disposes the edited material. The target may be null; the
  // return value still tells whether OK was chosen.
  if (result == vcore::cmOK && target != nullptr) target->InjectContent(&window->Material, qk::FALSE_);
  window->Done();
  delete window;
  return result == vcore::cmOK;
}

}  // namespace qk_3dm
