// gl_flange (vi_flang/flange.h): construction and reset, the section, the
// inspector's entries and events, the value road (the LED's logical
// output), and the scene: the shared lists of the disc and the screw
// heads, the pass that draws them and the shadow source.
#include "vi_flang/flange.h"

#include <GL/gl.h>

#include <new>

#include "glview/glcalls.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "qk_3d/managers.h"
#include "qk_3dm/light.h"
#include "qk_vinst/description.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_models/fittings.h"
#include "vi_models/library.h"
#include "vi_models/materials.h"
#include "vi_models_/vocabulary.h"

namespace vi_flang {

namespace {

// Both tables and State.EventIds share one index, so an event must keep the same position in all
// three.
const char* const kFlangeEvents[vi_3dcommon::kLogicalEventCount] = {
    vi_models_::procOnBooleanOutput, vi_models_::procOnBooleanOutputChanged};
const char* const kFlangeEventParameters[vi_3dcommon::kLogicalEventCount] = {
    vi_models_::procdOnBooleanOutput, vi_models_::procdOnBooleanOutputChanged};
constexpr DWORD kFlangeSystemMethods = 0x2B95;
constexpr INT kFlangeMinSize = 8;
// The largest signed 32-bit value, which in effect leaves the size without an upper limit.
constexpr INT kFlangeMaxSize = 0x7FFFFFFF;
// The root group's selection-render bits (21 to 23).
constexpr std::uint32_t kSelectionRenderBits = 0x7u << 21;

// The drawing: size 20 / m, offset 0 and scale m / (m - 1) with m = 3,
// on the left side only.
constexpr float kModeDivisor = float(kFlangeMode + 1);
// With m = 3 the size is 20 / 3, about 6.67, and the scale below is 3 / 2 = 1.5.
constexpr float kSize = 20.0f / kModeDivisor;
constexpr float kScale = kModeDivisor / (kModeDivisor - 1.0f);
// The drawing and the shadow code take the same four flags, so the shadow has the sides that are
// drawn. Change them here, not at a call.
constexpr qk::BYTE kUp = 0, kRight = 0, kDown = 0, kLeft = 1;

int gFlangeInitRuns = 0;

// The palette page: one thumbnail, picture 252; a dropped flange keeps its
// defaults.
const DWORD kFlangePictures[] = {252};
// The palette table takes a variant function; with a single thumbnail there is nothing to set.
void KeepDefaults(qk_vinst::CInstrument*, DWORD) {}
const vi_3dcommon::TPaletteTable kFlangePalette = {
    vi_models::kwGL_FLANGE,        1,           kFlangePictures, 100, 100,
    &vi_models::HThisDLLInstance, vi_models_::resJPEGBINARY, KeepDefaults};

} // namespace

// Gives null if the allocation fails, so callers have to check.
qk_vinst::CInstrument* MakeGLFlange() {
  return new (std::nothrow) CGLFlange;
}

qk_pal::CAbstractPaletteNode* MakeGLFlangePalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kFlangePalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gFlangeInitRuns)) return;
  qk_3d::Init_();
  qk_3dm::Init_();
  vi_models::Init_();
  vi_models_::Init_();
}

CGLFlange::CGLFlange() {
  vi_3dcommon::SetClassDefaults(*this, kFlangeSystemMethods, kSpace, kDefaultWidth,
                                kDefaultHeight);
  // These two defaults are in place before ResetFlange, so a reset that reads them finds the
  // flange's colours.
  State.Section.Backgrounds.DefaultNormal = kDefaultBackground;
  State.Section.Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  ResetFlange();
}

// Shared by the constructor and ReadSelf, so a section is read onto the same starting state that a
// new flange has.
void CGLFlange::ResetFlange() {
  vi_3dcommon::ResetLogical(*this, State);
  FlangeMode = kFlangeMode;
  vi_models::ResetFittingMaterial(OffMaterial, "off", vi_models::TFittingMaterial::Off);
  vi_models::ResetFittingMaterial(OnMaterial, "on", vi_models::TFittingMaterial::On);
  vi_models::ResetFittingMaterial(ScrewsMaterial, "screws", vi_models::TFittingMaterial::Screws);
  // Zero means "no list yet" to GLBuildRCResources and GLFreeRCResources. The ids are only cleared
  // here; giving lists back to the manager is the work of GLFreeRCResources.
  FlangeList = ScrewsList = 0;
}

void CGLFlange::Done() {
  vi_3dcommon::LogicalDone(*this, State, {&OffMaterial, &OnMaterial, &ScrewsMaterial});
}

bool CGLFlange::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kFlangeMinSize, kFlangeMinSize};
  maximum = {kFlangeMaxSize, kFlangeMaxSize};
  return true;
}

// Either expression is enough to ask for the timer, even when the base class needs none.
bool CGLFlange::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || State.Section.ValueExpr != nullptr ||
         State.Section.BlinkExpr != nullptr;
}

bool CGLFlange::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Follows the base class's reading and precedes the section's own entries; a reset after
  // ReadValueSection would wipe what was just read.
  ResetFlange();
  // The default rectangle goes into the section reader and then to SetRectAndBindEvents, so the
  // view is placed only after reading has succeeded.
  view::TRect rect{0, 0, kDefaultWidth, kDefaultHeight};
  // The last argument is the hook for entries of the class itself. The comma expression sets known
  // to false and returns true: the flange claims no entry of its own and raises no error there.
  if (!vi_3dcommon::ReadValueSection(*this, high, err, State.Section, qk_def::vtBoolean, rect,
                                     false,
                                     [](const char*, bool& known) { return known = false, true; }))
    return false;
  SetRectAndBindEvents(rect);
  return true;
}

void CGLFlange::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  // The bits are added with OR after the base class has finished, which keeps the passes already
  // set. The group may be null, hence the test.
  if (PGroupNode != nullptr) PGroupNode->RenderPasses |= kSelectionRenderBits;
}

void CGLFlange::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kFlangeEvents, State.EventIds, vi_3dcommon::kLogicalEventCount);
}

void CGLFlange::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  // The null stands where the elbow passes a callback for its extra lines; the flange has none to
  // add.
  vi_3dcommon::DescribeValueSection(*this, e, part, State.Section, false, nullptr);
}

void CGLFlange::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kFlangeEvents, kFlangeEventParameters, State.EventIds,
                              vi_3dcommon::kLogicalEventCount);
}

void CGLFlange::InstrumentSetValue(const qk_def::TValue& value, bool setOutput,
                                   bool callReceivers, bool callEvents) {
  // SetOutput takes a value it may change, while the caller's is const, so it works on a copy that
  // DoneValue releases afterwards.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetOutput(copy, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&copy);
}

void CGLFlange::InstrumentGetValue(qk_def::TValue* out) {
  if (out != nullptr)
    qk_def::SetValueBoolean(out, vi_3dcommon::LogicalOutput(*this, State) ? 1 : 0);
}

void CGLFlange::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                   DWORD color) {
  vi_3dcommon::SetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLFlange::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink);
}

void CGLFlange::Blink(bool on) {
  vi_3dcommon::Blink(*this, State.Section.Backgrounds, on);
}

void CGLFlange::Action(DWORD reasons) {
  // The callback goes through the virtual SetOutput, so a derived class that overrides it also
  // handles values that come from the timer. These write the element and call the events.
  vi_3dcommon::LogicalAction(*this, State, reasons,
                             [&](qk_def::TValue& v) { SetOutput(v, true, true, true); });
}

// The third argument is ignored: callReceivers from InstrumentSetValue has no effect on a flange.
void CGLFlange::SetOutput(qk_def::TValue& value, bool writeElement, bool, bool callEvents) {
  vi_3dcommon::LogicalSetOutput(*this, State, value, writeElement, callEvents);
}

glview::CMaterial* CGLFlange::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&OffMaterial, &OnMaterial, &ScrewsMaterial});
}

qk_3dm::CMaterialInfo* CGLFlange::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&OffMaterial, &OnMaterial, &ScrewsMaterial});
}

// --- The scene -------------------------------------------------------------------

void CGLFlange::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode && PGroupNode != nullptr) {
    // Comes before the IsTexture questions below, whose answers choose the list keys.
    vi_3dcommon::PrepareOpaqueMaterials(*this, info, {&OffMaterial, &OnMaterial, &ScrewsMaterial});
    const std::uint32_t slices = std::uint32_t(Slices);
    // Fetches a list by key and compiles it only if this call created it. When another flange has
    // already made the list for that key, created stays false and just the id is taken over. An id
    // that is already set is kept, and a failed creation leaves 0, so the next build tries again.
    const auto list = [&](DWORD& target, DWORD key, const auto& draw) {
      if (target != 0) return;
      bool created = false;
      target = qk_3d::PDisplayListManager->CreateDisplayList(this, key, &created);
      if (!created || target == 0) return;
      glNewList(target, GL_COMPILE);
      glFrontFace(GL_CCW);
      draw();
      glEndList();
    };
    // One disc list serves both states, so a texture on either material is enough to choose the
    // textured variant. If only "on" has a texture, the key is 6 and "off" is drawn from that same
    // list.
    const bool discTextured = OffMaterial.IsTexture() != 0 || OnMaterial.IsTexture() != 0;
    list(FlangeList, discTextured ? kKeyDiscTextured : kKeyDisc, [&] {
      vi_models::RenderFlanges(kUp, kRight, kDown, kLeft, kSize, discTextured ? 1 : 0, 0.0f,
                               kScale, slices);
    });
    const bool screwsTextured = ScrewsMaterial.IsTexture() != 0;
    list(ScrewsList, screwsTextured ? kKeyScrewsTextured : kKeyScrews, [&] {
      vi_models::RenderScrews(kUp, kRight, kDown, kLeft, kSize, screwsTextured ? 1 : 0, 0.0f,
                              kScale, PGroupNode);
    });
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLFlange::GLFreeRCResources(glview::CRenderInfo* info) {
  for (glview::CMaterial* m : {&OffMaterial, &OnMaterial, &ScrewsMaterial})
    m->DoneGLTexture(info->Options);
  // The manager gets the address of the id and this instrument as the user, because the list may
  // be shared with other flanges. Ids of 0 were never obtained and are skipped.
  for (DWORD* list : {&FlangeList, &ScrewsList})
    if (*list != 0) qk_3d::PDisplayListManager->DeleteDisplayList(this, list, false);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLFlange::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  // Must stay ahead of BeginScaledPass: leaving after it would skip the glPopMatrix at the end.
  if (group != PGroupNode || !(options & glview::roSolid)) return;
  // Passes of geometry only (selection, shadow volumes) take no colour.
  const bool coloured = vi_3dcommon::BeginScaledPass(options, 1.0f);
  const bool on = vi_3dcommon::LogicalOutput(*this, State);
  // The value shows only in the disc's material; the screws look the same in both states. Without
  // colour the two lists are still called, so selection and shadow passes get the full shape.
  if (coloured) (on ? OnMaterial : OffMaterial).SetGLMaterial(options, 0, group->TexturingEnables);
  glview::GLCallList(FlangeList);
  if (coloured) ScrewsMaterial.SetGLMaterial(options, 0, group->TexturingEnables);
  glview::GLCallList(ScrewsList);
  // Balances the matrix pushed in BeginScaledPass, as nothing else in this method pushes one.
  glPopMatrix();
}

void CGLFlange::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                      glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  // The source geometry is filled once, and later calls only bring it up to date for matrix and
  // light.
  if (!ShadowBuilt) {
    const std::int32_t slices = Slices;
    std::int32_t fv = 0, ft = 0, fe = 0, sv = 0, st = 0, se = 0;
    vi_models::FlangesShadowVolumeInfo(kUp, kRight, kDown, kLeft, slices, &fv, &ft, &fe);
    vi_models::ScrewsShadowVolumeInfo(kUp, kRight, kDown, kLeft, &sv, &st, &se);
    // Disc and screws share one volume, so the room for both is reserved before either is written.
    v.AllocateVertices(fv + sv, 1);
    v.AllocateTriangles(ft + st);
    vi_models::FlangesToShadowVolumeSource(kUp, kRight, kDown, kLeft, kSize, 0.0f, kScale,
                                           std::uint32_t(slices), &v, 0, 0, 0);
    // fv and ft place the screws behind the disc's data. If the disc had 96 vertices, it would
    // take 0 to 95 and the screws would start at 96; starting at 0 would overwrite the disc.
    vi_models::ScrewsToShadowVolume(kUp, kRight, kDown, kLeft, kSize, 0.0f, kScale, &v, fv, ft, 0);
    v.SetOccluderKind(glview::kOccluderClosed);
    ShadowBuilt = true;
    // Needs the triangles of both parts, so it comes after the two copies.
    v.CreateEdgesArray();
  }
  // The order matters: FindValidEdges works with the vertices and light position just set. From
  // the volume passed in, only the light position is read.
  v.UpdateVerticesFromSourceByActualMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_flang
