// gl_pointer (vi_solidptr/pointer.h): construction and reset, the section
// and the inspector's entries; the value logic is that of the value
// displays (ranged.cpp), the scene is in pointer_scene.cpp.
#include "vi_solidptr/pointer.h"

#include <cmath>
#include <cstring>

#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidptr {

namespace {

// Passed to FirstRun so that the start of the module in Init_ happens on the first call only.
int gInitRuns = 0;

// The palette page: look_1 and look_2, pictures 105 and 106.
const DWORD kPictures[] = {105, 106};
// The cast is unchecked, so the palette table may be used only with instruments that MakeGLPointer
// created.
void SetLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLPointer*>(instrument)->Section.Look = index;
}
const vi_3dcommon::TPaletteTable kPalette = {
    vi_solid::kwGL_POINTER,  2,      kPictures, 100, 100, &vi_solid::HThisDLLInstance,
    vi_solid_::txJPEGBinary, SetLook};

} // namespace

// One tick for about six pixels, made odd so that a tick stands exactly in the middle: 120 gives
// 20, then 21; 150 gives 25, then 24, then 25.
INT TickCount(INT width) {
  INT n = width / 6;
  if (n % 2 != 0) --n;
  if (n != 0) ++n;
  return n;
}

// The value is not clamped here, so one outside the range turns past the scale's ends. With 0 to
// 100, the value 25 gives 3π/4 − π/8 = 5π/8, or 112.5 degrees. A falling range works too, as both
// differences change sign.
double ValueAngle(double value, double from, double to) {
  constexpr double kStart = 3 * M_PI / 4;
  // An empty range (the reader accepts range_from = range_to) stands at
  // its start rather than dividing by zero.
  if (!(to != from)) return kStart;
  return kStart - (value - from) * (M_PI / 2) / (to - from);
}

// Returns null when memory runs out, because of the nothrow form of new.
qk_vinst::CInstrument* MakeGLPointer() {
  return new (std::nothrow) CGLPointer;
}

qk_pal::CAbstractPaletteNode* MakeGLPointerPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kPalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

CGLPointer::CGLPointer() : CRangedDisplay(SetDecPlacesCardinal) {
  vi_3dcommon::SetClassDefaults(*this, kRangedSystemMethods, kExtent, kDefaultSize);
  ResetDefaults();
}

void CGLPointer::ResetDefaults() {
  ResetRange();
  for (glview::CShadowVolume* v :
       {&LowVolume, &CenterVolume, &HighVolume, &ArmVolume, &DisplayVolume})
    v->DisposeData();
  // The flags must fall together with the data disposed above: GLBuildSilhouetteData builds a
  // source only while its flag is false. DisplayVolume has no flag, its emptiness is tested
  // instead.
  LowVolumeBuilt = CenterVolumeBuilt = HighVolumeBuilt = ArmVolumeBuilt = false;
  constexpr float kBlack[4] = {0, 0, 0, 1};
  vi_3dcommon::SetMaterialDefaults(PointerMaterial, "pointer", {0.05f, 0, 0, 1},
                                   {1, 0.1f, 0.25f, 1}, {1, 0.8f, 0.8f, 1}, 65,
                                   {6, 8, 10, 11, 13, 20});
  const std::initializer_list<int> zoneBits = {6, 8, 9, 10, 11, 12, 13, 20};
  vi_3dcommon::SetMaterialDefaults(ScaleMaterial, "scale", {0.8f, 0.8f, 0.8f, 1}, kBlack, kBlack, 0,
                                   zoneBits);
  vi_3dcommon::SetMaterialDefaults(LowMaterial, "low_limit", {0, 0.3f, 0.5f, 1}, {0, 0.5f, 0.5f, 1},
                                   kBlack, 0, zoneBits);
  vi_3dcommon::SetMaterialDefaults(CenterMaterial, "center_limit", {0.45f, 0.45f, 0.45f, 1},
                                   {0.6f, 0.6f, 0.6f, 1}, kBlack, 0, zoneBits);
  vi_3dcommon::SetMaterialDefaults(HighMaterial, "high_limit", {0.5f, 0.05f, 0, 1},
                                   {0.5f, 0.5f, 0, 1}, kBlack, 0, zoneBits);
  // Only marks the zone lists as stale, since this may run without a GL context.
  DropZones();
}

// The instrument leaves the scene before its data is disposed. The group pointers are only
// cleared, not deleted, as the scene root owns the groups.
void CGLPointer::Done() {
  vi_3dcommon::LeaveScene(*this);
  ResetDefaults();
  for (glview::CMaterial* m :
       {&PointerMaterial, &ScaleMaterial, &LowMaterial, &CenterMaterial, &HighMaterial})
    m->DisposeData(0);
  ScaleGroup = LowGroup = CenterGroup = HighGroup = ArmGroup = DisplayGroup = nullptr;
  qk_3d::C3DInstrument::Done();
}

// The base goes first: CreateGroups registers its groups under PGroupNode and does nothing while
// that is null.
void CGLPointer::InitInstrument() {
  qk_3d::C3DInstrument::InitInstrument();
  CreateGroups();
}

// --- The section ------------------------------------------------------------------------------

bool CGLPointer::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Reset before reading, so that an entry the section omits has its default and nothing survives
  // from an earlier section.
  ResetDefaults();
  view::TRect rect{0, 0, kDefaultSize, kDefaultSize};
  const bool read = ReadRangedSection(high, err, rect, true, nullptr);
  if (!read) return false;
  // Reached only after a complete read; a failed one leaves the rectangle and the events unbound.
  SetRectAndBindEvents(rect);
  return true;
}

void CGLPointer::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  using vi_frame::TextHigh;
  vi_3dcommon::DescribeValueSection(*this, e, part, Section, true, [&] {
    DescribeRangeEntries(e);
  });
}

// In the data viewer state the ticks count from a fixed width, so a new size leaves the scale's
// list valid.
void CGLPointer::NewRect(const view::TRect& rect) {
  // The scale's ticks count from the width: its list is built anew.
  // (the render thread deletes the old list with its context current).
  if (!Has3DState(qk_3d::s3DataViewer)) {
    qk_3d::EnterSelectCS();
    ScaleStale = true;
    qk_3d::LeaveSelectCS();
  }
  qk_3d::C3DInstrument::NewRect(rect);
}

} // namespace vi_solidptr
