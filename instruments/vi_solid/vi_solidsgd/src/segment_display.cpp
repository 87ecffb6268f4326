// gl_segment_display (vi_solidsgd/segment_display.h): defaults, the
// section and description, the palette page, the digits and their shadow.
#include "vi_solidsgd/segment_display.h"

#include <GL/gl.h>

#include "glview/glstate.h"
#include "glview/renderinfo.h"
#include "glview/segdisplay.h"
#include "glview/shadowvolume.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3dm/light.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidsgd {

namespace {

// Half extents: 60 by 10 is 120 by 20 in full, the same figures as the default width and height.
constexpr float kSegmentSpace[3] = {60, 10, 10};
// The readout's frame in shares of the half extents: its right edge, its
// top, the digit height and the cell's width for a digit's height.
constexpr float kRightShare = 0.995f;
constexpr float kTopShare = 0.95f;
// Twice kTopShare, so the digits leave equal margins above and below.
constexpr float kDigitHeightShare = 1.9f;
constexpr float kCellPerHeight = 0.8333f;

int gInitRuns = 0;

// The palette page: look_1 and look_2, pictures 103 and 104.
const DWORD kPictures[] = {103, 104};
// The cast is unchecked, so kPalette may be used only with instruments of this class.
void SetSegmentLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLSegmentDisplay*>(instrument)->Section.Look = index;
}
// The count of 2 must match the number of entries in kPictures.
const vi_3dcommon::TPaletteTable kPalette = {vi_solid::kwGL_SEGMENT_DISPLAY,
                                             2,
                                             kPictures,
                                             133,
                                             38,
                                             &vi_solid::HThisDLLInstance,
                                             vi_solid_::txJPEGBinary,
                                             SetSegmentLook};

// GLRender and GLBuildSilhouetteData both take their geometry from this, which keeps the shadow
// aligned with the digits.
struct TReadout {
  float Right, Top, CellWidth, Height;
};
// For the default space of 60 by 10 this gives Right 59.7, Top 9.5, Height 19 and CellWidth about
// 15.83.
TReadout ReadoutOf(const glview::TVertex& space) {
  const float h = kDigitHeightShare * space.y;
  return {kRightShare * space.x, kTopShare * space.y, kCellPerHeight * h, h};
}

} // namespace

// Returns null when the allocation fails, so the caller has to check.
qk_vinst::CInstrument* MakeGLSegmentDisplay() {
  return new (std::nothrow) CGLSegmentDisplay;
}

qk_pal::CAbstractPaletteNode* MakeGLSegmentDisplayPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kPalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

// Passing a signature switches on the places entry and its setter; the cardinal form fits Invoke,
// which converts the argument to a cardinal.
CGLSegmentDisplay::CGLSegmentDisplay() : CRangedDisplay(vi_solidptr::SetDecPlacesCardinal) {
  vi_3dcommon::SetClassDefaults(
      *this, vi_solidptr::kRangedSystemMethods,
      glview::TVertex{kSegmentSpace[0], kSegmentSpace[1], kSegmentSpace[2]}, kDefaultWidth,
      kDefaultHeight);
  ResetDefaults();
}

// Shared by construction, Done and ReadSelf, so reading a section again starts from the same state
// as a new instrument.
void CGLSegmentDisplay::ResetDefaults() {
  ResetRange();
  ShadowVolume.DisposeData();
  // Must go with the disposal above, or GLBuildSilhouetteData could hand out the emptied volume.
  ShadowFilled = false;
  constexpr float kBlack[4] = {0, 0, 0, 1};
  const std::initializer_list<int> bits = {6, 8, 9, 10, 11, 12, 13, 20};
  // The three materials share the black colour and the option bits, and differ in name and in
  // their first two colours. FindMaterial looks them up by name.
  vi_3dcommon::SetMaterialDefaults(LowMaterial, "low_limit", {0, 0.3f, 0.5f, 1},
                                   {0, 0.5f, 0.5f, 1}, kBlack, 0, bits);
  vi_3dcommon::SetMaterialDefaults(CenterMaterial, "center_limit", {0.45f, 0.45f, 0.45f, 1},
                                   {0.6f, 0.6f, 0.6f, 1}, kBlack, 0, bits);
  vi_3dcommon::SetMaterialDefaults(HighMaterial, "high_limit", {0.5f, 0.05f, 0, 1},
                                   {0.5f, 0.5f, 0, 1}, kBlack, 0, bits);
}

void CGLSegmentDisplay::Done() {
  // The instrument leaves the scene before its shadow volume and materials are released; the base
  // class finishes last.
  vi_3dcommon::LeaveScene(*this);
  ResetDefaults();
  for (glview::CMaterial* m : {&LowMaterial, &CenterMaterial, &HighMaterial})
    m->DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

// Defaults are restored before the section is read, so entries the text omits keep them. Events
// are bound only after a successful read; a failed one leaves them unbound.
bool CGLSegmentDisplay::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  ResetDefaults();
  view::TRect rect{0, 0, kDefaultWidth, kDefaultHeight};
  // The null handler means this class adds no keywords beyond the shared section and the range
  // entries.
  if (!ReadRangedSection(high, err, rect, true, nullptr)) return false;
  SetRectAndBindEvents(rect);
  return true;
}

void CGLSegmentDisplay::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // Only the instrument's own part and parts above kFirst3DPart go to the base class, while the
  // value section is offered each part.
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  vi_3dcommon::DescribeValueSection(*this, e, part, Section, true,
                                    [&] { DescribeRangeEntries(e); });
}

// --- The scene --------------------------------------------------------------------------------

glview::CMaterial* CGLSegmentDisplay::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&LowMaterial, &CenterMaterial, &HighMaterial});
}

qk_3dm::CMaterialInfo* CGLSegmentDisplay::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&LowMaterial, &CenterMaterial, &HighMaterial});
}

void CGLSegmentDisplay::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // The null test matters because two null groups would compare equal.
  if (group == PGroupNode && PGroupNode != nullptr) {
    PGroupNode->SetPMaterial(&CenterMaterial);
    for (glview::CMaterial* m : {&LowMaterial, &CenterMaterial, &HighMaterial}) {
      m->SetTextureManager(GetPTextureManager());
      // Only image materials need a texture, and one of them is enough to enable texturing for the
      // whole group. The base class runs for other groups too.
      if (m->IsImage()) {
        m->InitGLTexture(info->Options);
        PGroupNode->SetTexturingEnablesBit(0);
      }
    }
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLSegmentDisplay::GLFreeRCResources(glview::CRenderInfo* info) {
  for (glview::CMaterial* m : {&LowMaterial, &CenterMaterial, &HighMaterial})
    m->DoneGLTexture(info->Options);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

// Draws the digits and leaves behind the value and places from which GLBuildSilhouetteData builds
// the shadow.
void CGLSegmentDisplay::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode) return;
  // look_1 draws in the see-through pass (its unlit segments are
  // translucent), look_2 in the solid pass.
  const bool look1 = Section.Look == vi_3dcommon::kLook1;
  // Each look belongs to one pass, so the digits aren't drawn twice in a frame that runs both.
  if (!(options & (look1 ? glview::roTransparent : glview::roSolid))) return;
  // A geometry-only pass skips the standard rendering parameters.
  const bool coloured = !(options & glview::roGeometryOnly);
  if (coloured) glview::GLSetStandardRenderingParameters(options);
  glview::CMaterial* m = nullptr;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // With limits of 25 and 75, 25 is low, 50 is centre and 75 is high. The low test comes first,
    // so it wins if both limits are equal to the value.
    m = !(DisplayedValue > LowLimit)  ? &LowMaterial
        : DisplayedValue >= HighLimit ? &HighMaterial
                                      : &CenterMaterial;
    // Copied under the same lock as the zone choice, so material and digits belong to one value;
    // the drawing below needs no lock.
    RenderedValue = DisplayedValue;
    RenderedPlaces = DecPlaces;
  }
  // Matters only for look_1; look_2 passes 1 instead.
  const float unlit = (InstrumentOptions & qk_3d::io3DSubInstrument) ? kUnlitAlphaContained
                                                                      : kUnlitAlphaOwnView;
  const TReadout r = ReadoutOf(Space);
  glview::GLRenderSegmentDisplay(RenderedValue, RenderedPlaces, r.Right, r.Top, r.CellWidth,
                                 r.Height, look1 ? 1 : 0, options, m, 0, 0,
                                 0, look1 ? unlit : 1);
}

// Rebuilds the digits' shadow only when needed, but refreshes its position and light on each call
// for this group. Other groups leave volumes untouched.
void CGLSegmentDisplay::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                              glview::CShadowVolume** volumes,
                                              glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  // The exchange reads and clears the flag in one step, so a change made by the GUI thread just
  // afterwards sets it again and isn't lost. When ShadowFilled is false the exchange is skipped
  // and the flag keeps its state.
  if (!ShadowFilled || ValueChanged.exchange(false)) {
    std::int32_t vertices = 0, triangles = 0, edges = 0;
    // These counts size the arrays below, so they must come from the same value and places as the
    // fill call.
    glview::SegmentDisplayShadowVolumeInfo(RenderedValue, RenderedPlaces, &vertices, &triangles,
                                           &edges);
    // Flat digits: their outline is written with them, an open occluder.
    v.DisposeData();
    v.AllocateVertices(vertices, 1);
    v.AllocateTriangles(triangles);
    v.AllocateEdges(edges);
    const TReadout r = ReadoutOf(Space);
    glview::SegmentDisplayToShadowVolume(RenderedValue, RenderedPlaces, r.Right, r.Top,
                                         r.CellWidth, r.Height, &v, 0, 0, 0);
    v.SetOccluderKind(glview::kOccluderOpenEdges);
    ShadowFilled = true;
    // Runs after the fill, since it works on the digits' finished data.
    v.CreateEdgesArray();
  }
  // Outside the rebuild because the instrument or the light can move while the value stays the
  // same.
  v.UpdateVerticesFromSourceByActualMatrix();
  v.SetLightPos(volume->LightPos);
  // Comes after the vertices and the light position are set, as which edges count depends on both.
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_solidsgd
