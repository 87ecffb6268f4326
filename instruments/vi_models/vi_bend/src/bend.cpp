// gl_bend (vi_bend/bend.h): construction and reset, the section (look and
// thickness), the inspector's entries and events, the value road (the
// LED's logical output), and the scene: the keyed lists of the pipe with
// its flanges and of the screw heads, the pass that draws them and the
// shadow source. S and Y are the space's x and y half extents.
#include "vi_bend/bend.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

#include "glview/glcalls.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/shadowsources.h"
#include "qk_3d/managers.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_models/fittings.h"
#include "vi_models/library.h"
#include "vi_models/materials.h"
#include "vi_models_/vocabulary.h"

namespace vi_bend {

namespace {

// The order counts: the same index picks the event's name here, its parameters in
// kBendEventParameters and its id in State.EventIds, so all three must be changed together.
const char* const kBendEvents[vi_3dcommon::kLogicalEventCount] = {
    vi_models_::procOnBooleanOutput, vi_models_::procOnBooleanOutputChanged};
const char* const kBendEventParameters[vi_3dcommon::kLogicalEventCount] = {
    vi_models_::procdOnBooleanOutput, vi_models_::procdOnBooleanOutputChanged};
constexpr DWORD kBendSystemMethods = 0x2B95;
constexpr INT kBendMinSize = 8;
constexpr INT kBendMaxSize = 0x7FFFFFFF;
// The arms are drawn a little inside the space.
constexpr float kArmShrink = 0.95f;

// The profile: the tube radius is S / g, the straight arms' length factor e.
struct TProfile {
  // The tube radius is S / G, so a smaller G gives a thicker pipe. G must stay above 1, since
  // SizesOf divides by (G - 1) * T.
  float G, E;
};
// The arm scale W grows as the pipe thickens, and E shrinks against it. With S = 20 a straight arm
// is S * W * E long: about 19.3 thin, 19.0 medium and 17.1 thick. The rows follow the order of
// thThin, thMedium, thThick.
constexpr TProfile kProfiles[3] = {{8.0f, 0.89f}, {5.0f, 0.8f}, {3.0f, 0.6f}};

// The sides of each look: up, right, down, left.
constexpr qk::BYTE kLookSides[3][4] = {{1, 1, 0, 0}, {1, 1, 0, 1}, {1, 1, 1, 1}};

// Handed to FirstRun, which lets Init_ start the class module on the first run only.
int gBendInitRuns = 0;

// The palette page: thumbnail k is look k / 3 in profile k mod 3.
const DWORD kBendPictures[] = {240, 241, 242, 243, 244, 245, 246, 247, 248};
// Index 5, for example, gives look 1 (the T-piece) in profile 2 (thick). Only the two fields are
// written, no list is rebuilt. The cast relies on the page being the one for kwGL_BEND.
void SetBendVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  auto* bend = static_cast<CGLBend*>(instrument);
  bend->Look = index / 3;
  bend->Thickness = index % 3;
}
// The 9 must equal the number of entries in kBendPictures, and SetBendVariant has to cover the
// same range of indices: three looks times three profiles.
const vi_3dcommon::TPaletteTable kBendPalette = {
    vi_models::kwGL_BEND,          9,           kBendPictures, 100, 100,
    &vi_models::HThisDLLInstance, vi_models_::resJPEGBINARY, SetBendVariant};

// The dimensions of a bend in its space.
struct TBendSizes {
  float S, Y;
  float T;  // tube radius, flange and screw size
  float M;  // bend radius
  float W;  // arm scale
  float C;  // flange scale
  float E;  // straight arm length factor
};

// T + M is S in every profile, so the outside of the unscaled bend just reaches the space's edge.
// Medium with S = 20: T = 4, M = 16, C = 20 / 16 = 1.25 and W = 1.25 * 0.95 = 1.1875, which puts
// the ends of the bend's centre line at M * W = 19. A thickness out of range is taken as medium,
// so the table is never read past its end.
TBendSizes SizesOf(const glview::TVertex& space, DWORD thickness) {
  const TProfile p = kProfiles[thickness <= thThick ? thickness : thMedium];
  TBendSizes z{};
  z.S = space.x;
  z.Y = space.y;
  z.T = z.S / p.G;
  z.M = (p.G - 1.0f) * z.T;
  z.W = z.S / z.M * kArmShrink;
  z.C = z.S / z.M;
  z.E = p.E;
  return z;
}

// The result indexes kLookSides, so a look beyond the cross must not get through; it becomes the
// elbow.
DWORD LookOf(DWORD look) {
  return look <= lkCross ? look : lkElbow;
}

} // namespace

qk_vinst::CInstrument* MakeGLBend() {
  // Gives null when there is no memory for the object.
  return new (std::nothrow) CGLBend;
}

qk_pal::CAbstractPaletteNode* MakeGLBendPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kBendPalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gBendInitRuns)) return;
  vi_models::StartClassModule(vi_models::EModuleOrder::Tube);
}

// The default backgrounds are set before ResetBend, so they are in place when it resets the
// logical state.
CGLBend::CGLBend() {
  vi_3dcommon::SetClassDefaults(*this, kBendSystemMethods, kExtent, kDefaultSize);
  State.Section.Backgrounds.DefaultNormal = kDefaultBackground;
  State.Section.Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  ResetBend();
}

// Serves the constructor and ReadSelf. The list fields are only set to zero here, nothing is
// deleted; zero is what makes GLBuildRCResources ask the manager for a list.
void CGLBend::ResetBend() {
  vi_3dcommon::ResetLogical(*this, State);
  Look = lkElbow;
  Thickness = thMedium;
  vi_models::ResetFittingMaterial(OffMaterial, "off", vi_models::TFittingMaterial::Off);
  vi_models::ResetFittingMaterial(OnMaterial, "on", vi_models::TFittingMaterial::On);
  vi_models::ResetFittingMaterial(ScrewsMaterial, "screws", vi_models::TFittingMaterial::Screws);
  PipeList = ScrewsList = 0;
}

// Hands over the state and the three materials. The display lists are not given back here but in
// GLFreeRCResources.
void CGLBend::Done() {
  vi_3dcommon::LogicalDone(*this, State, {&OffMaterial, &OnMaterial, &ScrewsMaterial});
}

bool CGLBend::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kBendMinSize, kBendMinSize};
  maximum = {kBendMaxSize, kBendMaxSize};
  return true;
}

// A value or blink expression has to be evaluated again as time passes, so either one asks for
// timing even when the base class needs none.
bool CGLBend::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || State.Section.ValueExpr != nullptr ||
         State.Section.BlinkExpr != nullptr;
}

bool CGLBend::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Reset before reading, so that a key the section leaves out has its default and not a value
  // from an earlier reading.
  ResetBend();
  view::TRect rect{0, 0, kDefaultSize, kDefaultSize};
  // Called for a word of the section. The result says whether reading may go on, and known whether
  // the word was one of the bend's own; a foreign word therefore returns true with known false,
  // while a bad choice returns false.
  const auto own = [&](const char* word, bool& known) {
    known = true;
    if (std::strcmp(word, qk_3d_::kwLOOK) == 0)
      return vi_3dcommon::ReadEquChoice(*this, high, err, {"look_1", "look_2", "look_3"}, Look,
                                        true);
    if (std::strcmp(word, vi_models_::kwTHICKNESS) == 0)
      return vi_3dcommon::ReadEquChoice(*this, high, err, {"thin", "medium", "thick"}, Thickness,
                                        true);
    known = false;
    return true;
  };
  // On failure the method leaves before the rectangle is set and the events are bound.
  if (!vi_3dcommon::ReadValueSection(*this, high, err, State.Section, qk_def::vtBoolean, rect,
                                     false, own))
    return false;
  SetRectAndBindEvents(rect);
  return true;
}

void CGLBend::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kBendEvents, State.EventIds, vi_3dcommon::kLogicalEventCount);
}

void CGLBend::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // The base class describes only the bend's own part and the parts above kFirst3DPart; the call
  // below is made for every part and adds the value section's entries.
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  vi_3dcommon::DescribeValueSection(*this, e, part, State.Section, false, nullptr);
}

void CGLBend::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kBendEvents, kBendEventParameters, State.EventIds,
                              vi_3dcommon::kLogicalEventCount);
}

void CGLBend::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                 bool callEvents) {
  // SetOutput takes a value it may change, and the caller's is const, so it works on a copy. The
  // copy must be released with DoneValue after the call.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetOutput(copy, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&copy);
}

void CGLBend::InstrumentGetValue(qk_def::TValue* out) {
  if (out != nullptr)
    qk_def::SetValueBoolean(out, vi_3dcommon::LogicalOutput(*this, State) ? 1 : 0);
}

void CGLBend::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_3dcommon::SetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLBend::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, State.Section.Backgrounds, nameHigh, colorName, blink);
}

void CGLBend::Blink(bool on) {
  vi_3dcommon::Blink(*this, State.Section.Backgrounds, on);
}

// The new value goes through the virtual SetOutput, so a class that overrides it also sees the
// values that come from expressions.
void CGLBend::Action(DWORD reasons) {
  vi_3dcommon::LogicalAction(*this, State, reasons,
                             [&](qk_def::TValue& v) { SetOutput(v, true, true, true); });
}

// The third argument is ignored: callReceivers from InstrumentSetValue ends here without effect.
void CGLBend::SetOutput(qk_def::TValue& value, bool writeElement, bool, bool callEvents) {
  vi_3dcommon::LogicalSetOutput(*this, State, value, writeElement, callEvents);
}

// Searches the same three materials that GetMaterialInfo lists; a material added to one belongs in
// the other, or it would be listed and not found.
glview::CMaterial* CGLBend::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&OffMaterial, &OnMaterial, &ScrewsMaterial});
}

qk_3dm::CMaterialInfo* CGLBend::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&OffMaterial, &OnMaterial, &ScrewsMaterial});
}

// --- The scene -------------------------------------------------------------------

void CGLBend::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // The base class is called for every group at the end, but the bend's lists are built only for
  // its own node. The null test matters because a null group would equal a node that is not there
  // yet.
  if (group == PGroupNode && PGroupNode != nullptr) {
    vi_3dcommon::PrepareOpaqueMaterials(*this, info, {&OffMaterial, &OnMaterial, &ScrewsMaterial});
    const DWORD look = LookOf(Look);
    const TBendSizes z = SizesOf(Space, Thickness);
    const std::int32_t n = Slices;
    const qk::BYTE* sides = kLookSides[look];
    // Fetches a list once per instrument and compiles it once per key. A target that is already
    // set is kept; when the manager returns a list made earlier for another bend, created stays
    // false and the drawing is skipped.
    const auto list = [&](DWORD& target, DWORD key, const auto& draw) {
      if (target != 0) return;
      bool created = false;
      target = qk_3d::PDisplayListManager->CreateDisplayList(this, key, &created);
      if (!created || target == 0) return;
      // GL_COMPILE records without drawing; the list is first seen in GLRender. The front face is
      // recorded too, so it is set whenever the list is called.
      glNewList(target, GL_COMPILE);
      glFrontFace(GL_CCW);
      draw();
      glEndList();
    };
    // One pipe list serves both states, so it carries texture coordinates as soon as either the
    // "off" or the "on" material has a texture.
    const bool pipeTextured = OffMaterial.IsTexture() != 0 || OnMaterial.IsTexture() != 0;
    const qk::BYTE tex = pipeTextured ? 1 : 0;
    list(PipeList, PipeKey(look, Thickness, pipeTextured), [&] {
      if (look == lkElbow) {
        vi_models::TVertexArray positions = nullptr, normals = nullptr;
        // The arrays are needed only while the list is compiled, since a display list keeps its
        // own copy of the vertex data.
        vi_models::InitializeRenderElbow(&positions, &normals, z.T, z.M, n);
        vi_models::RenderElbow(positions, normals, tex, z.M, z.W, n, 0.0f, 1.0f);
        vi_models::FinalizeRenderElbow(&positions, &normals);
      } else {
        glPushMatrix();
        // Turns the ring's z axis onto x, which makes the bar from left to right. The scale is
        // written last and so acts first, while the length still lies along z.
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        glScalef(z.W, z.W, z.W * z.E);
        if (tex != 0)
          glview::GLTexturedRing(z.T, z.S, z.T, -z.S, n, 1, 0.0f, 1.0f, 1.0f);
        else
          glview::GLRing(z.T, z.S, z.T, -z.S, n, 1);
        glPopMatrix();
        glPushMatrix();
        // Turns z onto y, so the ring's end at +S points up.
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        glScalef(z.W, z.W, z.W * z.E);
        // The cross runs on down to -S, the T-piece stops at the centre. Its arm is half as long
        // and takes half the texture range, 0.5 to 1, so the picture is not squeezed.
        const float end = look == lkCross ? -z.S : 0.0f;
        const float tEnd = look == lkCross ? 0.0f : 0.5f;
        if (tex != 0)
          glview::GLTexturedRing(z.T, z.S, z.T, end, n, 1, tEnd, 1.0f, 1.0f);
        else
          glview::GLRing(z.T, z.S, z.T, end, n, 1);
        glPopMatrix();
      }
      vi_models::RenderFlanges(sides[0], sides[1], sides[2], sides[3], z.T, tex, z.Y, z.C,
                               std::uint32_t(n));
    });
    // The screws have a material of their own, so their key depends on that texture alone and may
    // differ from the pipe's.
    const bool screwsTextured = ScrewsMaterial.IsTexture() != 0;
    list(ScrewsList, ScrewsKey(look, Thickness, screwsTextured), [&] {
      vi_models::RenderScrews(sides[0], sides[1], sides[2], sides[3], z.T,
                              screwsTextured ? 1 : 0, z.Y, z.C, PGroupNode);
    });
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLBend::GLFreeRCResources(glview::CRenderInfo* info) {
  // Textures and lists go before the base class frees its part.
  for (glview::CMaterial* m : {&OffMaterial, &OnMaterial, &ScrewsMaterial})
    m->DoneGLTexture(info->Options);
  for (DWORD* list : {&PipeList, &ScrewsList})
    if (*list != 0) qk_3d::PDisplayListManager->DeleteDisplayList(this, list, false);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

// Draws both lists in the solid pass of the bend's own node. The state is read at each drawing, so
// a new value changes the material without rebuilding a list. No matrix is pushed here: the
// closing glPopMatrix relies on BeginScaledPass having pushed one.
void CGLBend::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode || !(options & glview::roSolid)) return;
  // Passes of geometry only (selection, shadow volumes) take no colour.
  const bool coloured = vi_3dcommon::BeginScaledPass(options, 1.0f);
  const bool on = vi_3dcommon::LogicalOutput(*this, State);
  if (coloured) (on ? OnMaterial : OffMaterial).SetGLMaterial(options, 0, group->TexturingEnables);
  glview::GLCallList(PipeList);
  if (coloured) ScrewsMaterial.SetGLMaterial(options, 0, group->TexturingEnables);
  glview::GLCallList(ScrewsList);
  glPopMatrix();
}

void CGLBend::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                    glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  // The source geometry is built at the first call and kept; later calls only do the steps after
  // this block.
  if (!ShadowBuilt) {
    const DWORD look = LookOf(Look);
    const TBendSizes z = SizesOf(Space, Thickness);
    const std::int32_t n = Slices;
    const qk::BYTE* s = kLookSides[look];
    std::int32_t bv = 0, bt = 0, be = 0, fv = 0, ft = 0, fe = 0, sv = 0, st = 0, se = 0;
    if (look == lkElbow) {
      vi_models::ElbowShadowVolumeInfo(n, &bv, &bt, &be);
    } else {
      // The count is for one tube, and the T-piece and the cross have two. The kind given here
      // must match the one given to RingToShadowVolumeSource, or the counts would not fit what is
      // written.
      glview::RingShadowVolumeInfo(n, glview::kOccluderClosed, &bv, &bt, &be);
      bv *= 2;
      bt *= 2;
    }
    vi_models::FlangesShadowVolumeInfo(s[0], s[1], s[2], s[3], n, &fv, &ft, &fe);
    vi_models::ScrewsShadowVolumeInfo(s[0], s[1], s[2], s[3], &sv, &st, &se);
    // One array holds pipe, flanges and screws in that order. Flanges start at vertex bv and
    // triangle bt, screws at bv + fv and bt + ft, so all counts must be known before the first
    // part is written.
    v.AllocateVertices(bv + fv + sv, 1);
    v.AllocateTriangles(bt + ft + st);
    if (look == lkElbow) {
      vi_models::TVertexArray positions = nullptr, normals = nullptr;
      vi_models::InitializeRenderElbow(&positions, &normals, z.T, z.M, n);
      vi_models::ElbowToShadowVolumeSource(positions, normals, z.M, z.W, n, z.M, &v, 0, 0, 0);
      vi_models::FinalizeRenderElbow(&positions, &normals);
    } else {
      // Half of the doubled counts: the first tube fills 0 to rv - 1, the second starts at rv and
      // rt.
      const std::int32_t rv = bv / 2, rt = bt / 2;
      glview::TMatrix m{};
      glview::RingToShadowVolumeSource(z.T, z.S, z.T, -z.S, n, &v, glview::kOccluderClosed, 0, 0,
                                       0);
      // The same turn and scale as in the pipe's display list, applied here to the vertices
      // themselves. The two must stay alike, or the shadow would not match the pipe.
      glview::MatrixIdentity(&m);
      glview::MatrixRotateY(90.0f, &m);
      glview::MatrixScaleXYZ(z.W, z.W, z.W * z.E, &m);
      v.SectionUpdateSourceVertices(0, rv, &m);
      glview::RingToShadowVolumeSource(z.T, z.S, z.T, look == lkCross ? -z.S : 0.0f, n, &v,
                                       glview::kOccluderClosed, rv, rt, 0);
      glview::MatrixIdentity(&m);
      glview::MatrixRotateX(-90.0f, &m);
      glview::MatrixScaleXYZ(z.W, z.W, z.W * z.E, &m);
      // Start and count are both rv: only the second tube is turned, the first already stands in
      // its place.
      v.SectionUpdateSourceVertices(rv, rv, &m);
    }
    vi_models::FlangesToShadowVolumeSource(s[0], s[1], s[2], s[3], z.T, z.Y, z.C,
                                           std::uint32_t(n), &v, bv, bt, 0);
    vi_models::ScrewsToShadowVolume(s[0], s[1], s[2], s[3], z.T, z.Y, z.C, &v, bv + fv, bt + ft,
                                    0);
    v.SetOccluderKind(glview::kOccluderClosed);
    ShadowBuilt = true;
    v.CreateEdgesArray();
  }
  // Done at each call, because the instrument or the light may have moved. The vertices and the
  // light position must be current before FindValidEdges picks the edges. The caller receives a
  // pointer to the instrument's own volume, not a new object.
  v.UpdateVerticesFromSourceByActualMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_bend
