// gl_billboard (vi_billb/billboard.h): construction and reset, the section
// and its picture, the inspector's entries, events and method, the output,
// the colours, and the scene of one textured square.
#include "vi_billb/billboard.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

#include "glview/glsettings.h"
#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "qk_3d/managers.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_comp/redirection.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_particles/effect.h"
#include "vi_particles/library.h"
#include "vi_particles_/vocabulary.h"

namespace vi_billb {

namespace {

// Indexed by beOnOutput and beOnOutputChanged, like EventIds and the parameter table below. A new
// event needs its entry at the same place in all of them and a larger kEventCount.
const char* const kBillboardEvents[kEventCount] = {vi_particles_::procOnRealOutput,
                                                   vi_particles_::procOnRealOutputChanged};
const char* const kBillboardEventParameters[kEventCount] = {
    vi_particles_::procdOnRealOutput, vi_particles_::procdOnRealOutputChanged};
// The position in this table is the method's id: entry 0 is the one Invoke compares with
// kSetTransparencyMethod. The calls that take the table pass its length as a literal 1, which has
// to grow with it.
const vi_3dcommon::TMethodEntry kBillboardMethods[] = {
    {vi_particles_::procSetTransparency, vi_particles_::procdSetTransparency}};
constexpr INT kDefaultSize = 100;
constexpr float kBillboardSpace = 100.0f;
constexpr DWORD kLoaderErrorHigh = 255;
// The pictures the material's loaders read: the file dialog's filter.
constexpr char kImageExtensions[] = "*.jpg;*.bmp;*.gif;*.tif;*.tga;*.png;*.pcx;*.xbm;*.cel";
// Image kinds of the material's loaders: RGB, or RGBA with the alpha
// channel made from the picture (or its mask) with the gamma correction.
constexpr std::uint32_t kImageRGB = 0;
constexpr std::uint32_t kImageRGBA = 1;

int gBillboardInitRuns = 0;

bool IsBillboardWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// A null name matches no word, so the colour methods hand it on to the background's functions
// instead of reading it here.
bool SameBillboardWord(DWORD nameHigh, const char* name, const char* word) {
  return name != nullptr &&
         rtbase::StrCompare(nameHigh, name, vi_frame::TextHigh(word), word) == 0;
}

} // namespace

// Gives null when the memory is short instead of throwing, so the caller has to check the result.
qk_vinst::CInstrument* MakeGLBillboard() {
  return new (std::nothrow) CGLBillboard;
}

// gBillboardInitRuns lets the first call alone start the class module; repeated calls return at
// once.
void Init_() {
  if (!vi_frame::FirstRun(gBillboardInitRuns)) return;
  vi_particles::StartClassModule();
}

CGLBillboard::CGLBillboard() {
  vi_3dcommon::SetClassDefaults(*this, vi_particles::kEffectSystemMethods, kBillboardSpace,
                                kDefaultSize);
  Clear3DState(qk_3d::s3AllowsMaterials);
  // The background defaults are set before InitData, so that its Reset call finds them in the
  // section.
  Section.Backgrounds.DefaultNormal = kDefaultBackground;
  Section.Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  InitData();
}

// Brings the instrument back to its defaults; the constructor, ReadSelf and Done share it. The
// lock covers just the part that the render thread also uses: the particle, the transparency and
// the square's colours. Once the engine is empty, GLBuildRCResources makes the particle again from
// the values then current.
void CGLBillboard::InitData() {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    Engine.DisposeData();
    transparencyValue = 1.0f;
    Color = kDefaultColor;
    BlinkColor = kDefaultBlinkColor;
  }
  vi_3dcommon::Reset(*this, Section);
  lastOutput = 1.0;
  std::memset(imagePath, 0, sizeof imagePath);
  std::memset(maskPath, 0, sizeof maskPath);
  ImageConst = MaskConst = GammaConst = qk_vinst::kLiteralConst;
  // -1 means that the keyword has not been read; LoadPicture then has no place in the source to
  // put an error at.
  imagePosition_ = maskPosition_ = -1;
  paintMethod = pmLinearTexture;
  Gamma = 1.0;
  billboardMaterial.DisposeData(0);
  for (INT& id : EventIds) id = vi_3dcommon::kNoEvent;
}

void CGLBillboard::Done() {
  // The scene is left before InitData empties the engine and the picture that the drawing uses;
  // the base class finishes last.
  vi_3dcommon::LeaveScene(*this);
  InitData();
  qk_3d::C3DInstrument::Done();
}

// --- The section and the picture --------------------------------------------------------------

bool CGLBillboard::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Clearing before the entries are read keeps values of an earlier reading from surviving where
  // the new section leaves an entry out.
  InitData();
  // The rectangle starts at the default 100 by 100 and goes through the section reader before
  // BuildSelf applies it.
  view::TRect rect{0, 0, kDefaultSize, kDefaultSize};
  if (!vi_3dcommon::ReadValueSection(*this, high, err, Section, qk_def::vtLongReal, rect, false,
                                     [&](const char* word, bool& known) {
                                       return ReadOwnEntry(high, err, word, known);
                                     }))
    return false;
  // Loading waits until the whole section is read, because the mask and the gamma may stand after
  // "image". With "image = ...; transparecy_gamma_correction = 0.25;" a load at the keyword would
  // still see a gamma of 1 and build the picture without an alpha channel.
  if (imagePath[0] != '\0' && !LoadPicture(high, err)) return false;
  BuildSelf(rect);
  return true;
}

// Reads the billboard's own entries for the shared section reader. A true result with known false
// means that the word is not one of them and nothing was consumed, so the reader can go on with
// it; false means that the entry failed and its message is in err.
bool CGLBillboard::ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) {
  using namespace vi_particles_;
  known = true;
  if (IsBillboardWord(word, kwIMAGE)) {
    // The place is noted before the file name is read, so that a picture failing later, in
    // LoadPicture, can still be reported at this entry.
    imagePosition_ = INT(GetCurrentTapeReaderOffset());
    return ReadPicturePath(high, err, imagePath, ImageConst);
  }
  if (IsBillboardWord(word, kwIMAGE_MASK)) {
    maskPosition_ = INT(GetCurrentTapeReaderOffset());
    return ReadPicturePath(high, err, maskPath, MaskConst);
  }
  if (IsBillboardWord(word, kwTRANSPARENCY_GAMMA_CORRECTION))
    return vi_particles::ReadEquGamma(*this, high, err, Gamma, GammaConst);
  // The place of the word in the list becomes paintMethod, so the order has to follow
  // pmNearestTexture = 0 and pmLinearTexture = 1.
  if (IsBillboardWord(word, kwPAINT_TEXTURE_METHOD))
    return vi_3dcommon::ReadEquChoice(*this, high, err, {"nearest_texture", "linear_texture"},
                                      paintMethod, true);
  if (IsBillboardWord(word, kwTRANSPARENCY)) {
    // The value may come from "transparency" or from an element's expression, and both land in
    // ValueExpr. A second one is refused here rather than replacing, and losing, the expression
    // already held.
    if (Section.ValueExpr != nullptr) return vi_frame::RefuseRedefined(high, err);
    return ReadEquExpression(high, err, Section.ValueExpr, qk_def::vtLongReal);
  }
  // One call serves both blocks: it is given both colours, and the last argument tells which of
  // them the block sets.
  if (IsBillboardWord(word, qk_3d_::kwCOLORS) || IsBillboardWord(word, qk_3d_::kwBLINK_COLORS))
    return vi_particles::ReadColorPair(*this, high, err, Section.Backgrounds, kwBILLBOARD, Color,
                                       BlinkColor, IsBillboardWord(word, qk_3d_::kwBLINK_COLORS));
  known = false;
  return true;
}

// "= file ;": the full path when the redirection finds the file, else the
// name as written.
bool CGLBillboard::ReadPicturePath(DWORD high, char* err, char* path, DWORD& constRef) {
  char name[kPathHigh + 1] = "";
  if (!ReadEquFile(high, err, kPathHigh, name, constRef)) return false;
  // Forces an end within the buffer: a name filling all 260 characters is cut to 259, so the
  // length taken below stays inside the array.
  name[kPathHigh] = '\0';
  char found[kPathHigh + 1] = "";
  const DWORD length = rtbase::StrLength(kPathHigh, name);
  // A file that the redirection does not find is no error yet. The name stays as written, and the
  // loader reports the failure when it cannot open it.
  if (PRed != nullptr && name[0] != '\0' && PRed->GetFullPath(length, name, kPathHigh, found))
    rtbase::StrAssign(kPathHigh, path, rtbase::StrLength(kPathHigh, found), found);
  else
    rtbase::StrAssign(kPathHigh, path, length, name);
  return true;
}

// The picture of "image": opaque at a gamma of 1 without a mask, with an
// alpha channel made with the gamma below 1, or with the mask's; a picture
// that does not load is also a compile error at its keyword.
bool CGLBillboard::LoadPicture(DWORD high, char* err) {
  char message[kLoaderErrorHigh + 1] = "";
  const bool masked = maskPath[0] != '\0';
  bool loaded = false;
  // Without a mask, a gamma of 1 gives RGB and one of 0.25 gives RGBA. The masked call always asks
  // for RGBA, since the mask needs an alpha channel even at a gamma of 1.
  if (!masked)
    loaded = billboardMaterial.LoadImageFromFile(kLoaderErrorHigh, message,
                                                 Gamma >= 1.0 ? kImageRGB : kImageRGBA, Gamma,
                                                 imagePath, PRed) != 0;
  else
    loaded = billboardMaterial.LoadMaskImageFromFile(kLoaderErrorHigh, message, kImageRGBA, Gamma,
                                                     imagePath, maskPath, PRed) != 0;
  if (loaded) return true;
  const INT at = masked ? maskPosition_ : imagePosition_;
  const DWORD length = rtbase::StrLength(kLoaderErrorHigh, message);
  // The error takes the highest index, not the length. The test for a length above 0 also protects
  // the subtraction: on an unsigned 0 it would wrap round to 4294967295.
  if (at >= 0 && length > 0) AddCompileError(at, length - 1, message);
  rtbase::StrAssign(high, err, length, message);
  return false;
}

void CGLBillboard::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  if (billboardMaterial.IsImage() || vi_particles::InRunMode(*this)) return;
  // While edited, the library's picture stands in; its errors are dropped.
  char ignored[kLoaderErrorHigh + 1] = "";
  billboardMaterial.LoadImageFromResource(kLoaderErrorHigh, ignored, kImageRGBA, Gamma,
                                          vi_particles::HThisDLLInstance,
                                          qk_err::High(vi_particles_::txJPEGBinary),
                                          vi_particles_::txJPEGBinary, kDefaultPicture);
}

void CGLBillboard::BuildSelf(const view::TRect& rect) {
  NewRect(rect);
  // The ids that InitData set to kNoEvent are bound here by the events' names; SetOutput tests for
  // kNoEvent to see whether OnOutputChanged has a procedure.
  vi_3dcommon::BindEvents(*this, kBillboardEvents, EventIds, kEventCount);
}

// --- The inspector ----------------------------------------------------------------------------

void CGLBillboard::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  using vi_frame::TextHigh;
  using namespace vi_particles_;
  // The base class describes its share for the own part and for the 3D parts above kFirst3DPart.
  // The two colour parts are answered below and return early; for other parts this class adds
  // nothing.
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  if (part == vi_3dcommon::kPartColors || part == vi_3dcommon::kPartBlinkColors) {
    const bool blink = part == vi_3dcommon::kPartBlinkColors;
    vi_3dcommon::DescribeValueSection(*this, e, part, Section, false, nullptr);
    // Value and default must come from the same pair, otherwise an untouched blink colour would be
    // compared with the normal default and look changed.
    DescribeKeywordEquColor(e, TextHigh(kwBILLBOARD), kwBILLBOARD, TextHigh(kwBILLBOARDc),
                            kwBILLBOARDc, blink ? BlinkColor : Color,
                            blink ? kDefaultBlinkColor : kDefaultColor);
    return;
  }
  if (part != vi_3dcommon::kPartOwn) return;
  const char* filter = kImageExtensions;
  DescribeKeywordEquFile(e, TextHigh(kwIMAGE), kwIMAGE, TextHigh(kwIMAGEc), kwIMAGEc, kPathHigh,
                         imagePath, TextHigh(filter), filter, ImageConst);
  DescribeKeywordEquFile(e, TextHigh(kwIMAGE_MASK), kwIMAGE_MASK, TextHigh(kwIMAGE_MASKc),
                         kwIMAGE_MASKc, kPathHigh, maskPath, TextHigh(filter), filter, MaskConst);
  // The "set" flag comes from comparing with the default, not from having seen the keyword: an
  // explicit linear_texture counts as not set. The gamma below follows the same rule with 1.0.
  DescribeKeywordEquIdentifier(e, TextHigh(kwPAINT_TEXTURE_METHOD), kwPAINT_TEXTURE_METHOD,
                               TextHigh(kwPAINT_TEXTURE_METHODc), kwPAINT_TEXTURE_METHODc,
                               paintMethod != pmLinearTexture, paintMethod,
                               qk_err::High(PaintMethodWords), PaintMethodWords);
  DescribeKeywordEquReal(e, TextHigh(kwTRANSPARENCY_GAMMA_CORRECTION),
                         kwTRANSPARENCY_GAMMA_CORRECTION,
                         TextHigh(kwTRANSPARENCY_GAMMA_CORRECTIONc),
                         kwTRANSPARENCY_GAMMA_CORRECTIONc, Gamma != 1.0, Gamma, GammaConst);
  DescribeKeywordDataElementEquExpression(e, TextHigh(kwTRANSPARENCY), kwTRANSPARENCY,
                                          TextHigh(kwTRANSPARENCYc), kwTRANSPARENCYc,
                                          Section.OutputElement, Section.IndexExpr,
                                          vi_3dcommon::kOutputAttributes, Section.ValueExpr);
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, Section.BlinkExpr);
  DescribeBlinkRate(e, 0, "", Section.BlinkRate);
  // The two flags stand for the normal and the blink group. With only "billboard = 255, 0, 0" in
  // "colors" they are true and false, so that group counts as set although its background kept the
  // default.
  vi_3dcommon::DescribeColorGroups(*this, e, Section.Backgrounds,
                                   {Color != kDefaultColor, BlinkColor != kDefaultBlinkColor});
}

void CGLBillboard::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kBillboardEvents, kBillboardEventParameters, EventIds,
                              kEventCount);
  vi_3dcommon::DescribeMethods(e, flags, kBillboardMethods, 1);
}

DWORD CGLBillboard::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                char* declared) {
  return vi_3dcommon::MethodIdOf(*this, kBillboardMethods, 1, nameHigh, signature, strict, sigHigh,
                                 declared);
}

bool CGLBillboard::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                          DWORD errHigh, char* errText) {
  bool answer = false;
  // Inherited methods get the first chance; when one takes the id, answer holds its own success or
  // failure. Past this point the id can only be the billboard's, and anything else returns false.
  if (vi_3dcommon::InvokeInherited(*this, methodId, arguments, result, errHigh, errText, answer))
    return answer;
  if (methodId != kSetTransparencyMethod || arguments == nullptr) return false;
  // The method's argument is limited before it is stored: 1.7 is kept as 1 and -0.5 as 0. This
  // path fires no events, writes no element and leaves lastOutput as it was.
  SetTransparencyValue(float(vi_particles::UnitInterval(qk_expr::ValueToLongReal(arguments[0]))));
  InvalidateView();
  return true;
}

// --- The output -------------------------------------------------------------------------------

void CGLBillboard::SetTransparencyValue(float value) {
  vi_3dcommon::TInstrumentLock lock(*this);
  transparencyValue = value;
  const float alpha = float(vi_particles::UnitInterval(value));
  // Both buffers are changed: GLRender draws the second, while GLBuildRCResources copies the first
  // over it, which would otherwise bring back an old alpha. Before the particle exists there are
  // no buffers; the stored value then supplies the alpha when it is made. A value of 1.5 is stored
  // as it is and drawn with an alpha of 1.
  for (std::uint32_t b : {glpart::kParticleArray1, glpart::kParticleArray2})
    if (glpart::CParticle* p = Engine.Buffer(b)) p[0].color.a = alpha;
}

// Both the value's expression and the blink condition are evaluated in Action, so either of them
// is reason enough to ask for timing.
bool CGLBillboard::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || Section.ValueExpr != nullptr ||
         Section.BlinkExpr != nullptr;
}

void CGLBillboard::Action(DWORD reasons) {
  qk_3d::C3DInstrument::Action(reasons);
  if (Section.ValueExpr != nullptr) {
    qk_def::TValue v{};
    // The value must start as a long real, because SetOutput ignores any other type.
    qk_def::SetValueLongReal(&v, 1.0);
    vi_3dcommon::Evaluate(*this, Section.ValueExpr, qk_def::vtLongReal, v);
    SetOutput(v, true, true, true);
    qk_def::DoneValue(&v);
  }
  vi_3dcommon::EvaluateBlink(*this, Section.BlinkExpr, Section.BlinkRate);
}

// Runs the events first and stores afterwards, so a procedure can replace the value before it
// reaches the square, the element and lastOutput. The lock is not held during the calls;
// SetTransparencyValue takes it by itself. If the expression gives 0.4 and OnOutput changes it to
// 0.8, then 0.8 is drawn and written to the element.
void CGLBillboard::SetOutput(qk_def::TValue& value, bool writeElement, bool, bool fireEvents) {
  if (value.Type != qk_def::vtLongReal) return;
  if (fireEvents) {
    const auto call = [&](INT id) {
      qk_def::TValue argument{};
      qk_def::SetValueLongReal(&argument, value.LongReal);
      vi_3dcommon::CallEvent(*this, id, argument);
      // The procedure's argument replaces the value.
      value.LongReal = qk_expr::ValueToLongReal(argument);
      qk_def::DoneValue(&argument);
    };
    call(EventIds[beOnOutput]);
    // The comparison sees the value as OnOutput left it. As lastOutput starts at 1.0, a first
    // output of 1.0 is no change, while a first 0.5 is one.
    if (EventIds[beOnOutputChanged] != vi_3dcommon::kNoEvent && value.LongReal != lastOutput)
      call(EventIds[beOnOutputChanged]);
  }
  SetTransparencyValue(float(value.LongReal));
  if (writeElement) SetDataElement(Section.OutputElement, Section.IndexExpr, value);
  // Remembers the final value, also when no events were fired, so the next output is compared with
  // what was really set. If OnOutputChanged turns a steady 0.5 into 0.8, the next 0.5 differs from
  // 0.8 and fires it again.
  lastOutput = value.LongReal;
  InvalidateView();
}

void CGLBillboard::InstrumentSetValue(const qk_def::TValue& value, bool setOutput,
                                      bool callReceivers, bool callEvents) {
  // The events may rewrite the value, and the caller's is const, so SetOutput works on a copy that
  // is released afterwards.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetOutput(copy, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&copy);
}

void CGLBillboard::InstrumentGetValue(qk_def::TValue* out) {
  if (out == nullptr) return;
  vi_3dcommon::TInstrumentLock lock(*this);
  // Gives the stored value, not the limited alpha, so a value above 1 comes back unchanged. It
  // passed through a float, so 0.1 returns as about 0.1000000015.
  qk_def::SetValueLongReal(out, transparencyValue);
}

// --- Colours ----------------------------------------------------------------------------------

void CGLBillboard::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                      DWORD color) {
  if (!SameBillboardWord(nameHigh, colorName, vi_particles_::kwBILLBOARD)) {
    vi_3dcommon::SetColor(*this, Section.Backgrounds, nameHigh, colorName, blink, color);
    return;
  }
  {
    // The stored colour and the particles change under one lock, so the render thread cannot draw
    // between the two. The view is invalidated after the lock is released.
    vi_3dcommon::TInstrumentLock lock(*this);
    (blink ? BlinkColor : Color) = color;
    vi_particles::ColorParticles(Engine, color);
  }
  InvalidateView();
}

DWORD CGLBillboard::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  if (!SameBillboardWord(nameHigh, colorName, vi_particles_::kwBILLBOARD))
    return vi_3dcommon::GetColor(*this, Section.Backgrounds, nameHigh, colorName, blink);
  vi_3dcommon::TInstrumentLock lock(*this);
  return blink ? BlinkColor : Color;
}

void CGLBillboard::Blink(bool on) {
  {
    // The lock covers the square's colour alone and is released before the shared Blink call
    // switches the background.
    vi_3dcommon::TInstrumentLock lock(*this);
    vi_particles::ColorParticles(Engine, on ? BlinkColor : Color);
  }
  vi_3dcommon::Blink(*this, Section.Backgrounds, on);
}

// --- The scene (render thread) ----------------------------------------------------------------

glview::CGroup* CGLBillboard::CreateGroup() {
  glview::CGroup* g = qk_3d::C3DInstrument::CreateGroup();
  if (g != nullptr) {
    // The enable mask is replaced, so bit 0 is the only one on, whereas the bit below is added to
    // what the base class already marked as present.
    g->TexturingEnables = 1u;
    g->TexturesPresent |= 1u;
  }
  return g;
}

void CGLBillboard::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode && PGroupNode != nullptr) {
    vi_3dcommon::TInstrumentLock lock(*this);
    // The particle is made once and kept when resources are built again. Its alpha comes from
    // transparencyValue, so a transparency set before the scene existed is not lost.
    if (Engine.Empty()) {
      glview::TRGBA color{0, 0, 0, float(vi_particles::UnitInterval(transparencyValue))};
      glview::ColorToRGB(Color, &color.r, &color.g, &color.b);
      // The extents are twice Space on each axis: a Space of 100 gives 200.
      Engine.InitBillboard(Space.x, color, {0, 0, 0}, {2 * Space.x, 2 * Space.y, 2 * Space.z});
    }
    billboardMaterial.SetTextureManager(GetPTextureManager());
    if (billboardMaterial.IsImage() &&
        (paintMethod == pmNearestTexture || paintMethod == pmLinearTexture)) {
      // The same filter is passed in both places, and neither GL_NEAREST nor GL_LINEAR needs
      // mipmaps.
      const GLenum filter = paintMethod == pmNearestTexture ? GL_NEAREST : GL_LINEAR;
      billboardMaterial.InitializeGLTexture(GL_REPEAT, GL_REPEAT, filter, filter);
      // The texture's id goes into the first buffer and reaches the second, the one GLRender
      // draws, through the copy below. Without that copy the square would be drawn without its new
      // texture.
      if (glpart::CParticle* p = Engine.Buffer(glpart::kParticleArray1))
        p[0].texture = billboardMaterial.GetTextureId();
      Engine.CopyParticles(glpart::kParticleArray1, glpart::kParticleArray2);
    }
  }
  // Called outside the block above, so the instrument's lock is already released when the base
  // class builds its resources.
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLBillboard::GLFreeRCResources(glview::CRenderInfo* info) {
  // The texture is released before the base class frees its share; the next GLBuildRCResources
  // creates it again and gives the particle the new id.
  billboardMaterial.DoneGLTexture(info->Options);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLBillboard::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  // Draws for the instrument's own group alone, and just in the passes that the effects draw in
  // too, so the square follows the same pass rule as they do.
  if (group != PGroupNode || PGroupNode == nullptr ||
      !vi_particles::CEffectInstrument::DrawsInPass(info->Options))
    return;
  glview::GLSetStandardRenderingParameters(info->Options);
  // Held through the drawing, so a colour or transparency set on the GUI thread waits until the
  // particle is drawn. An engine still empty, or emptied by InitData, draws nothing.
  vi_3dcommon::TInstrumentLock lock(*this);
  if (!Engine.Empty()) Engine.GLRenderParticles(*info, glpart::kParticleArray2, PGroupNode);
}

} // namespace vi_billb
