// gl_tank (vi_tank/tank.h): construction and reset, the section, the
// inspector's entries, events and methods, the value road with its limit
// and range events, and the scene: the body and liquid lists, the passes
// that draw them, the liquid of a fill and the body's shadow source.
#include "vi_tank/tank.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "glview/glcalls.h"
#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/shadowsources.h"
#include "qk_3d/managers.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "vi_3dcommon/palette.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_models/library.h"
#include "vi_models_/vocabulary.h"

namespace vi_tank {

using vi_3dcommon::kNoEvent;

namespace {

// The order has to follow the evOn... constants: SetOutput picks EventIds by those constants,
// while BindEvents and DescribeEvents take this table and EventIds side by side.
// kTankEventParameters below keeps the same order.
const char* const kTankEvents[kTankEventCount] = {
    vi_models_::procOnRealOutput,    vi_models_::procOnRealOutputChanged,
    vi_models_::procOnBelowLowLimit, vi_models_::procOnAboveHighLimit,
    vi_models_::procOnBelowRange,    vi_models_::procOnAboveRange,
};
const char* const kTankEventParameters[kTankEventCount] = {
    vi_models_::procdOnRealOutput,    vi_models_::procdOnRealOutputChanged,
    vi_models_::procdOnBelowLowLimit, vi_models_::procdOnAboveHighLimit,
    vi_models_::procdOnBelowRange,    vi_models_::procdOnAboveRange,
};
// Entry i belongs to method id i, the number Invoke switches on, so an entry must not be moved
// without its prSet... constant. Each letter after # is one real argument, matched by the names in
// the second column.
const vi_3dcommon::TMethodEntry kTankMethods[kTankMethodCount] = {
    {"SetLowLimit#R", "LowLimit"},
    {"SetHighLimit#R", "HighLimit"},
    {"SetRange#RR", "RangeFrom RangeTo"},
};
const char kTankLookWords[] = "look_1;look_2;look_3;look_4;look_5;look_6;look_7;look_8";

constexpr DWORD kTankSystemMethods = 0x2B8D;
constexpr float kTankExtent = 100.0f;
constexpr INT kTankViewSize = 100;
constexpr INT kTankMinSize = 10;
// The largest INT, so the tank sets no practical upper limit to its size.
constexpr INT kTankMaxSize = 0x7FFFFFFF;
// The image format and the blending of the textured body.
constexpr std::uint32_t kFormatRgba = 1;
// No liquid at or below this fill.
constexpr float kEmptyFill = 0.001f;
// The first third of the lid vessel: the 32-bit real nearest 0.33333.
constexpr float kLidCone = 0.33333f;

int gTankInitRuns = 0;

// The palette page: thumbnail i is look i.
const DWORD kTankPictures[] = {230, 231, 232, 233, 234, 235, 236, 237};
// The cast is unchecked, so the instrument passed in must be a CGLTank. An index of 8 or more
// leaves the look as it was.
void SetTankVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  if (index < kLookCount) static_cast<CGLTank*>(instrument)->Section.Look = index;
}
const vi_3dcommon::TPaletteTable kTankPalette = {
    vi_models::kwGL_TANK,      kLookCount,    kTankPictures, 100, 100, &vi_models::HThisDLLInstance,
    vi_models_::resJPEGBINARY, SetTankVariant};

bool TankWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// The value clamped to the range, its end tested first.
double TankIntoRange(double v, double from, double to) {
  // The order of the two tests matters when from lies above to: in the range 100 .. 0 a value of
  // 50 becomes 0 here, but 100 in LimitIntoRange.
  return v > to ? to : v < from ? from : v;
}
// A limit clamped to the range, its start tested first: with the range
// turned round (from above to) a limit below the start becomes the start.
double LimitIntoRange(double v, double from, double to) {
  return v < from ? from : v > to ? to : v;
}

// The dimensions of a family: the vessel's radius R, the liquid's half
// height v and radius w.
struct TTankSizes {
  float R, v, w;
};
TTankSizes TankSizesOf(DWORD family) {
  const float r = family == fmSphere ? 100.0f : 50.0f;
  // Radius 50 gives v = 48.75 and w = 45, radius 100 gives w = 95. Both stay below R, which keeps
  // the liquid's faces from coinciding with the shell's. A sphere's liquid is placed from w alone.
  return {r, 0.975f * r, (family == fmSphere ? 0.95f : 0.9f) * r};
}

// The scale of a cut cap's surface disc at n.
float CapScale(float n) {
  // A unit sphere cut at height n has a circle of radius sqrt(1 - n * n), so n = 0.6 gives 0.8.
  // Close to the pole a tiny scale is returned instead of 0, because a zero scale would make the
  // matrix singular and spoil the normals.
  if (n < 0.0001f) return 1.0f;
  if (n > 0.9999f) return 0.0001f;
  return std::sqrt(1.0f - n * n);
}

// The parts of a family's body, each under its transform (the matrix
// pushed and popped around the groups): part 0 the cylinder, then the
// capsule's top and bottom caps, the bottom cone and the lid or the dome,
// or the sphere's upper and lower halves. The drawing and the shadow
// source walk the same parts.
void WalkBody(DWORD family, const std::function<void(int part)>& part) {
  // The callback runs while the part's matrix is current, so it must leave the matrix stack as it
  // found it. It may draw or only read the matrix, as the shadow source does.
  const auto rotX = [](float a) { glRotatef(a, 1, 0, 0); };
  if (family == fmSphere) {
    glPushMatrix();
    rotX(90);
    part(0);
    // This turn adds to the 90 degrees already applied, giving 270: part 1 faces the opposite way
    // to part 0.
    rotX(180);
    part(1);
    glPopMatrix();
    return;
  }
  glPushMatrix();
  rotX(-90);
  part(0);
  glPopMatrix();
  glPushMatrix();
  // After this turn local +z points down, so the move by 50 puts part 1 at y = -50. For the lid
  // and dome families that is the cone, whose tip reaches y = -100.
  rotX(90);
  glTranslatef(0, 0, 50);
  part(1);
  if (family == fmCapsule) {
    // Continues under part 1's matrix: 50 - 100 = -50 along the downward axis is y = +50, and the
    // half turn then makes the cap point up.
    glTranslatef(0, 0, -100);
    rotX(180);
    part(2);
    glPopMatrix();
    return;
  }
  glPopMatrix();
  glPushMatrix();
  if (family == fmLid) {
    // No move is needed here, since the lid's pieces carry their own heights (50 and 54.875) along
    // z; the dome's half sphere starts at 0 and has to be lifted by 50.
    rotX(-90);
  } else {
    glTranslatef(0, 50, 0);
    rotX(270);
  }
  part(2);
  glPopMatrix();
}

// Draws a surface disc level at height h. The move comes before the scale, so h is in vessel units
// and s changes the disc's radius alone.
void SurfaceAt(DWORD list, float h, float s) {
  glPushMatrix();
  glTranslatef(0, h, 0);
  glScalef(s, s, s);
  glRotatef(270, 1, 0, 0);
  glview::GLCallList(list);
  glPopMatrix();
}

} // namespace

float FillOf(double value, double from, double to) {
  // A range of no width shows an empty vessel.
  if (to == from) return 0.0f;
  // Nothing is clamped here: the result lies in 0 .. 1 only for a value already inside the range,
  // which SetOutput sees to first. In 50 .. 150 a value of 75 gives 0.25. With the ends exchanged
  // both differences change sign and the fraction still holds.
  return float((value - from) / (to - from));
}

// Returns null when memory runs out, instead of throwing.
qk_vinst::CInstrument* MakeGLTank() {
  return new (std::nothrow) CGLTank;
}

qk_pal::CAbstractPaletteNode* MakeGLTankPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kTankPalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gTankInitRuns)) return;
  vi_models::StartClassModule(vi_models::EModuleOrder::Vessel);
}

CGLTank::CGLTank() {
  vi_3dcommon::SetClassDefaults(*this, kTankSystemMethods, kTankExtent, kTankViewSize);
  Section.Backgrounds.DefaultNormal = kDefaultBackground;
  Section.Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  ResetTank();
}

// Shared by the constructor, Done and ReadSelf. It brings values, constants, materials and event
// ids back to their defaults, so a keyword absent from the section means its default and not a
// leftover of an earlier reading.
void CGLTank::ResetTank() {
  vi_3dcommon::Reset(*this, Section);
  {
    // The render thread reads Value and the limits under this lock, so they change together.
    vi_3dcommon::TInstrumentLock lock(*this);
    Value = PrevOutput = 0;
    RangeFrom = kDefaultRangeFrom;
    RangeTo = kDefaultRangeTo;
    LowLimit = kDefaultLowLimit;
    HighLimit = kDefaultHighLimit;
    Fill = 0.0f;
  }
  RangeFromConst = RangeToConst = LowLimitConst = HighLimitConst = YTexRepeatConst =
      XTexRepeatConst = qk_vinst::kLiteralConst;
  YTexRepeat = XTexRepeat = 1.0;
  // The handles are forgotten here, not deleted. Lists still alive have to be released through
  // GLFreeRCResources beforehand, which also needs OwnBodyList to know how.
  BodyList = LiquidColumnList = LiquidSurfaceList = LiquidBottomList = LiquidConeList = 0;
  OwnBodyList = false;
  const std::initializer_list<int> liquidBits = {6, 8, 9, 10, 11, 12, 13, 20};
  vi_3dcommon::SetMaterialDefaults(BodyMaterial, "body", {0.009f, 0.02f, 0, 1},
                                   {0.8f, 0.8f, 0.85f, 0.975f}, {0.6f, 0.6f, 0.8f, 1}, 110, {6});
  vi_3dcommon::SetMaterialDefaults(LowLimitMaterial, "low_limit", {0, 0.027f, 0.119f, 1},
                                   {0, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, 65, liquidBits);
  vi_3dcommon::SetMaterialDefaults(CenterLimitMaterial, "center_limit", {0, 0.064f, 0, 1},
                                   {0, 1, 0, 1}, {1, 1, 1, 1}, 65, liquidBits);
  vi_3dcommon::SetMaterialDefaults(HighLimitMaterial, "high_limit", {0.082f, 0, 0, 1},
                                   {1, 0.009f, 0, 1}, {1, 1, 1, 1}, 65, liquidBits);
  for (INT& id : EventIds)
    id = kNoEvent;
}

void CGLTank::Done() {
  // Leaving the scene comes before ResetTank, because the reset zeroes the list handles by which
  // GLFreeRCResources would delete them.
  vi_3dcommon::LeaveScene(*this);
  ResetTank();
  for (glview::CMaterial* m :
       {&BodyMaterial, &LowLimitMaterial, &CenterLimitMaterial, &HighLimitMaterial})
    m->DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

bool CGLTank::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kTankMinSize, kTankMinSize};
  maximum = {kTankMaxSize, kTankMaxSize};
  return true;
}

// Both expressions are evaluated in Action, so a tank having either of them must ask for timing or
// it would stand still.
bool CGLTank::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || Section.ValueExpr != nullptr ||
         Section.BlinkExpr != nullptr;
}

// --- The section ------------------------------------------------------------------------------

bool CGLTank::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Follows the base's reading and precedes the tank's own keywords, which then overwrite the
  // defaults.
  ResetTank();
  view::TRect rect{0, 0, kTankViewSize, kTankViewSize};
  // Reads "= number ;" and stops at the first step that fails, leaving the message in err. ref
  // receives what ReadReal tells of the constant used, kept so that DescribeProperties can hand it
  // back.
  const auto real = [&](double& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadReal(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  const auto repeat = [&](double& v, DWORD& ref) {
    if (!real(v, ref)) return false;
    // Zero repeats would multiply the scaled texture coordinates to 0 and smear a single texel
    // over the body, so 0 is read as 1. Negative values pass unchanged.
    if (v == 0) v = 1.0;
    return true;
  };
  // Two answers are given: known tells whether the word is one of the tank's, the return value
  // whether reading may go on. An unknown word is therefore no error here (known false, result
  // true), whereas a bad number gives known true and result false.
  const auto own = [&](const char* word, bool& known) {
    known = true;
    if (TankWord(word, vi_models_::kwRANGE_FROM)) return real(RangeFrom, RangeFromConst);
    if (TankWord(word, vi_models_::kwRANGE_TO)) return real(RangeTo, RangeToConst);
    if (TankWord(word, vi_models_::kwLOW_LIMIT)) return real(LowLimit, LowLimitConst);
    if (TankWord(word, vi_models_::kwHIGH_LIMIT)) return real(HighLimit, HighLimitConst);
    if (TankWord(word, vi_models_::kwY_TEX_REPEAT)) return repeat(YTexRepeat, YTexRepeatConst);
    if (TankWord(word, vi_models_::kwX_TEX_REPEAT)) return repeat(XTexRepeat, XTexRepeatConst);
    if (TankWord(word, qk_3d_::kwLOOK))
      return vi_3dcommon::ReadEquChoice(
          *this, high, err,
          {"look_1", "look_2", "look_3", "look_4", "look_5", "look_6", "look_7", "look_8"},
          Section.Look, true);
    known = false;
    return true;
  };
  if (!vi_3dcommon::ReadValueSection(*this, high, err, Section, qk_def::vtLongReal, rect, false,
                                     own))
    return false;
  // Reached only after the whole section has been read, so a failed reading binds no events.
  SetRectAndBindEvents(rect);
  return true;
}

void CGLTank::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  // The built-in picture is meant for looks 4 .. 7 (look_5 .. look_8) whose body has no image from
  // the section; an image given there is kept along with its material settings.
  if (Section.Look < kLookCount / 2 || BodyMaterial.IsImage()) return;
  char msg[256] = {};
  BodyMaterial.LoadMaskImageFromResource(sizeof msg, msg, kFormatRgba, 1.0,
                                         vi_models::HThisDLLInstance,
                                         qk_err::High(vi_models_::resJPEGBINARY),
                                         vi_models_::resJPEGBINARY, kTexturePicture, kTextureMask);
  // The body's default diffuse alpha is 0.975. Set to 1, it leaves the transparency to the
  // picture's mask.
  if (BodyMaterial.Diffuse[3] != 1.0f) BodyMaterial.Diffuse[3] = 1.0f;
  // This mode is what takes the textured body out of the three transparency classes in GLRender,
  // where it is then drawn in the solid pass.
  BodyMaterial.BlendingMode = glview::kBlendAlphaOnly;
}

void CGLTank::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kTankEvents, EventIds, kTankEventCount);
}

void CGLTank::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  using vi_frame::TextHigh;
  using namespace vi_models_;
  vi_3dcommon::DescribeValueSection(*this, e, part, Section, false, [&] {
    DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                                 TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc,
                                 Section.Look != vi_3dcommon::kLook1, Section.Look,
                                 qk_err::High(kTankLookWords), kTankLookWords);
    // The flag v != def marks a property that departs from its default. The defaults passed here
    // must agree with those in ResetTank; the repeats' 1.0 is written out in both places.
    const auto real = [&](const char* kw, const char* hint, double v, double def, DWORD ref) {
      DescribeKeywordEquReal(e, TextHigh(kw), kw, TextHigh(hint), hint, v != def, v, ref);
    };
    real(kwRANGE_FROM, kwRANGE_FROMc, RangeFrom, kDefaultRangeFrom, RangeFromConst);
    real(kwRANGE_TO, kwRANGE_TOc, RangeTo, kDefaultRangeTo, RangeToConst);
    real(kwLOW_LIMIT, kwLOW_LIMITc, LowLimit, kDefaultLowLimit, LowLimitConst);
    real(kwHIGH_LIMIT, kwHIGH_LIMITc, HighLimit, kDefaultHighLimit, HighLimitConst);
    real(kwY_TEX_REPEAT, kwY_TEX_REPEATc, YTexRepeat, 1.0, YTexRepeatConst);
    real(kwX_TEX_REPEAT, kwX_TEX_REPEATc, XTexRepeat, 1.0, XTexRepeatConst);
  });
}

// --- Procedures -------------------------------------------------------------------------------

void CGLTank::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kTankEvents, kTankEventParameters, EventIds,
                              kTankEventCount);
  vi_3dcommon::DescribeMethods(e, flags, kTankMethods, kTankMethodCount);
}

DWORD CGLTank::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                           char* declared) {
  return vi_3dcommon::MethodIdOf(*this, kTankMethods, kTankMethodCount, nameHigh, signature, strict,
                                 sigHigh, declared);
}

bool CGLTank::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                     DWORD errHigh, char* errText) {
  bool answer = false;
  // Inherited methods come first: a true result means the id was handled there, and answer holds
  // that method's own success.
  if (vi_3dcommon::InvokeInherited(*this, methodId, arguments, result, errHigh, errText, answer))
    return answer;
  // This test bounds the id for the switch below and refuses a call without arguments. The tank's
  // own methods leave result untouched.
  if (methodId >= kTankMethodCount || arguments == nullptr) return false;
  const auto arg = [arguments](DWORD i) { return qk_expr::ValueToLongReal(arguments[i]); };
  // The frame must be popped on every path, so no case of the switch may return by itself.
  PushStackFrame(false);
  switch (methodId) {
  case prSetLowLimit:
    SetLimit(LowLimit, arg(0));
    break;
  case prSetHighLimit:
    SetLimit(HighLimit, arg(0));
    break;
  // After the bound above only prSetRange can arrive here. A further method needs a case of its
  // own, or it would set the range.
  default:
    ApplyRange(arg(0), arg(1));
    break;
  }
  PopStackFrame();
  return true;
}

// The limit is clamped into the present range: in 0 .. 100, SetLowLimit(150) stores 100. Low and
// high are not compared with each other; LiquidMaterial tests the low one first, so it wins where
// they overlap. GLRender picks the material anew at each drawing, and the new limit shows from the
// next one.
void CGLTank::SetLimit(double& limit, double value) {
  vi_3dcommon::TInstrumentLock lock(*this);
  limit = LimitIntoRange(value, RangeFrom, RangeTo);
}

void CGLTank::ApplyRange(double from, double to) {
  // A range of no width is refused as a whole, leaving the old range and limits in force.
  if (from == to) return;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    RangeTo = to;
    RangeFrom = from;
    // The limits follow the new range: with 25 and 75, a range of 50 .. 60 gives 50 and 60. Value
    // and Fill are left for the next SetOutput.
    HighLimit = LimitIntoRange(HighLimit, from, to);
    LowLimit = LimitIntoRange(LowLimit, from, to);
  }
  if (PVOwner != nullptr) InvalidateView();
}

// --- Values and colours -----------------------------------------------------------------------

void CGLTank::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                 bool callEvents) {
  // SetOutput writes the clamped result back into its argument, so it gets a copy and the caller's
  // value stays as it was.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  // The tank has no receivers; the fourth flag fires the events.
  SetOutput(copy, setOutput, callEvents, callReceivers);
  qk_def::DoneValue(&copy);
}

void CGLTank::InstrumentGetValue(qk_def::TValue* out) {
  if (out == nullptr) return;
  // What is handed out is the clamped value, not the one last passed in. The lock keeps the read
  // from meeting a half-finished update.
  vi_3dcommon::TInstrumentLock lock(*this);
  qk_def::SetValueLongReal(out, Value);
}

void CGLTank::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_3dcommon::SetColor(*this, Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLTank::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Section.Backgrounds, nameHigh, colorName, blink);
}

void CGLTank::Blink(bool on) {
  vi_3dcommon::Blink(*this, Section.Backgrounds, on);
}

void CGLTank::Action(DWORD reasons) {
  qk_3d::C3DInstrument::Action(reasons);
  // The value is asked for as a long real, the one type SetOutput accepts. If the evaluation
  // fails, SetOutput is skipped and the tank keeps its last value; DoneValue runs either way.
  if (Section.ValueExpr != nullptr) {
    qk_def::TValue v{};
    if (vi_3dcommon::Evaluate(*this, Section.ValueExpr, qk_def::vtLongReal, v))
      SetOutput(v, true, true, true);
    qk_def::DoneValue(&v);
  }
  vi_3dcommon::EvaluateBlink(*this, Section.BlinkExpr, Section.BlinkRate);
}

// The one road by which a new value enters. Events see the value as it came, the clamp follows.
// With range 0 .. 100, limits 25 and 75 and Value 80, an input of 120 fires OnOutput,
// OnOutputChanged, OnAboveHighLimit (80 is at or above 75) and OnAboveRange, then stores 100 with
// Fill 1.
void CGLTank::SetOutput(qk_def::TValue& value, bool writeElement, bool callEvents, bool) {
  // A value of another type is dropped without an event or a message, so callers must convert
  // first.
  if (value.Type != qk_def::vtLongReal) return;
  if (callEvents) {
    double previous = 0, low = 0, high = 0, from = 0, to = 0;
    {
      // The numbers are copied and the lock released before any event is called: a procedure may
      // run long or call SetRange or the limit methods, which take the same lock.
      vi_3dcommon::TInstrumentLock lock(*this);
      previous = Value;
      low = LowLimit;
      high = HighLimit;
      from = RangeFrom;
      to = RangeTo;
    }
    vi_3dcommon::CallEvent(*this, EventIds[evOnOutput], value);
    // PrevOutput holds the clamped output of the last update, and the comparison is made with the
    // unclamped input. It is not guarded by the lock.
    if (value.LongReal != PrevOutput)
      vi_3dcommon::CallEvent(*this, EventIds[evOnOutputChanged], value);
    // Each procedure gets a fresh copy, so nothing it does to its argument can disturb the range
    // tests that follow.
    const auto fire = [&](DWORD event) {
      if (EventIds[event] == kNoEvent) return;
      qk_def::TValue argument{};
      qk_def::SetValueLongReal(&argument, value.LongReal);
      vi_3dcommon::CallEvent(*this, EventIds[event], argument);
      qk_def::DoneValue(&argument);
    };
    // The limit event is decided on the value before this update.
    if (previous <= low)
      fire(evOnBelowLowLimit);
    else if (previous >= high)
      fire(evOnAboveHighLimit);
    // Tested against the range copied before the events ran. At most one of the two range events
    // fires, and a value equal to an end fires neither.
    if (value.LongReal > to) {
      fire(evOnAboveRange);
      qk_def::SetValueLongReal(&value, to);
    } else if (value.LongReal < from) {
      fire(evOnBelowRange);
      qk_def::SetValueLongReal(&value, from);
    }
  }
  double v = 0;
  {
    // The range is read again, since an event procedure may have changed it with SetRange. This
    // clamp also serves calls without events, which skip the one above.
    vi_3dcommon::TInstrumentLock lock(*this);
    v = TankIntoRange(value.LongReal, RangeFrom, RangeTo);
    Value = v;
    Fill = FillOf(v, RangeFrom, RangeTo);
  }
  // The caller and the output element both receive the clamped value, the same one the vessel
  // shows.
  qk_def::SetValueLongReal(&value, v);
  if (writeElement) SetDataElement(Section.OutputElement, Section.IndexExpr, value);
  PrevOutput = v;
  InvalidateView();
}

glview::CMaterial* CGLTank::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(
      high, name, {&BodyMaterial, &LowLimitMaterial, &CenterLimitMaterial, &HighLimitMaterial});
}

qk_3dm::CMaterialInfo* CGLTank::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf(
      {&BodyMaterial, &LowLimitMaterial, &CenterLimitMaterial, &HighLimitMaterial});
}

// --- The scene --------------------------------------------------------------------------------

bool CGLTank::TexturedBody() {
  // Looks 4 .. 7 count as textured even when no image is loaded. The answer decides which body
  // list is compiled and under which key.
  return BodyMaterial.IsTexture() != 0 || Section.Look >= kLookCount / 2;
}

void CGLTank::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // The tank's resources belong to its own group node; for another group only the base does its
  // work.
  if (group == PGroupNode && PGroupNode != nullptr) {
    PGroupNode->SetPMaterial(&BodyMaterial);
    glview::CMaterial* materials[] = {&BodyMaterial, &LowLimitMaterial, &CenterLimitMaterial,
                                      &HighLimitMaterial};
    // Every material gets its texture manager in a pass of its own, before any texture is
    // initialised below.
    for (glview::CMaterial* m : materials)
      m->SetTextureManager(GetPTextureManager());
    for (glview::CMaterial* m : materials)
      if (m->IsImage()) {
        m->InitGLTexture(info->Options);
        PGroupNode->SetTexturingEnablesBit(0);
      }
    const DWORD family = FamilyOf(Section.Look);
    const TTankSizes z = TankSizesOf(family);
    const std::int32_t n = Slices;
    const float Y = float(YTexRepeat), X = float(XTexRepeat);
    const bool textured = TexturedBody();
    // GL_COMPILE records without drawing. The front-face order is recorded too, so each list sets
    // it when called; that is why GLRender handles a mirrored scene through the culled side.
    const auto compile = [](DWORD list, const auto& draw) {
      glNewList(list, GL_COMPILE);
      glFrontFace(GL_CCW);
      draw();
      glEndList();
    };
    // A handle already set is kept. If the manager reports that the list exists, it is reused
    // without compiling, so whatever draw depends on must be told by the key; otherwise one tank
    // would show another's shape.
    const auto shared = [&](DWORD& target, DWORD key, const auto& draw) {
      if (target != 0) return;
      bool created = false;
      target = qk_3d::PDisplayListManager->CreateDisplayList(this, key, &created);
      if (created && target != 0) compile(target, draw);
    };
    // Records the body with or without texture coordinates. The texture's height follows the
    // vessel's: in the capsule the lower cap takes rows 0 to 0.25 Y, the cylinder 0.25 Y to 0.75 Y
    // and the upper cap 0.75 Y to Y.
    const auto body = [&] {
      const auto ring = [&](float r1, float z1, float r2, float z2, float t2, float t1) {
        if (textured)
          glview::GLTexturedRing(r1, z1, r2, z2, n, 1, t2, t1, X);
        else
          glview::GLRing(r1, z1, r2, z2, n, 1);
      };
      const auto half = [&](float r, float t1, float t2) {
        if (textured)
          glview::GLTexturedHalfSphere(r, n, t1, t2, X);
        else
          glview::GLHalfSphere(r, n);
      };
      // The cylinder's first texture row is not scaled by the repeats in
      // the lid and dome vessels.
      const float coneTop = family == fmLid ? 0.33333334f : 0.25f;
      WalkBody(family, [&](int part) {
        switch (family) {
        case fmCapsule:
          if (part == 0) ring(50, 50, 50, -50, 0.25f * Y, 0.75f * Y);
          if (part == 1) half(50, 0.25f * Y, 0);
          if (part == 2) half(50, 0.75f * Y, Y);
          break;
        case fmLid:
        case fmDome:
          if (part == 0) ring(50, 50, 50, -50, coneTop, (family == fmLid ? 0.95f : 0.75f) * Y);
          if (part == 1) {
            if (textured)
              glview::GLTexturedRing(0, 50, 50, 0, n, 1, coneTop * Y, 0, X);
            else
              glview::GLCircle(50, 50, 0, n);
          }
          if (part == 2 && family == fmDome) half(50, 0.75f * Y, Y);
          if (part == 2 && family == fmLid) {
            // The lid's bevel goes in and up by the same 4.875, from radius 50 at height 50 to
            // radius 45.125 at 54.875, where the flat disc closes it.
            ring(45.125f, 54.875f, 50, 50, 0.95f * Y, Y);
            if (textured)
              glview::GLTexturedCircle(45.125f, 54.875f, 54.875f, n, X);
            else
              glview::GLCircle(45.125f, 54.875f, 54.875f, n);
          }
          break;
        default:
          half(100, 0.5f * Y, part == 0 ? 0 : Y);
          break;
        }
      });
    };
    if (BodyList == 0) {
      // A textured body of other repeats than the defaults is drawn from a
      // list of its own: the shared key tells only the family.
      OwnBodyList = textured && (YTexRepeat != 1.0 || XTexRepeat != 1.0);
      if (OwnBodyList) {
        // glGenLists returns 0 on failure; the body then has no list, and the next build tries
        // again.
        BodyList = glGenLists(1);
        if (BodyList != 0) compile(BodyList, body);
      } else {
        // Plain bodies use keys 0 .. 3 and textured ones 10 .. 13, so a textured dome is 10 + 2 =
        // 12.
        shared(BodyList, (textured ? kKeyTexturedBody : kKeyBody) + family, body);
      }
    }
    // The disc has radius 45 in the narrow vessels and 95 in the sphere, hence the two keys. It is
    // recorded flat at z = 0; RenderLiquid places, turns and scales it.
    shared(LiquidSurfaceList, family == fmSphere ? kKeySphereSurface : kKeySurface,
           [&] { glview::GLCircle(z.w, 0, 0, n); });
    shared(LiquidBottomList, family == fmSphere ? kKeySphereBottom : kKeyBottom, [&] {
      glPushMatrix();
      glRotatef(90, 1, 0, 0);
      // The cap hangs below the column's lower end at y = -48.75. In a sphere there is no column
      // and the half sphere starts at the equator.
      if (family != fmSphere) glTranslatef(0, 0, z.v);
      glview::GLHalfSphere(z.w, n);
      glPopMatrix();
    });
    // The column and the cone are keyed alike for every family, but only
    // the vessels of radius 50 have them: a sphere leaves the keys to those
    // (its liquid of radius 95 in them would stand in every other tank's).
    if (family != fmSphere) {
      // The full column reaches from y = -48.75 to 48.75. Being centred on 0, it can be scaled in
      // y and then moved to any fill.
      shared(LiquidColumnList, kKeyColumn, [&] {
        glPushMatrix();
        glRotatef(-90, 1, 0, 0);
        glview::GLRing(z.w, z.v, z.w, -z.v, n, 1);
        glPopMatrix();
      });
      // The full cone has its rim of radius 45 at y = -48.75 and its tip 45 lower, at -93.75. The
      // offsets in RenderLiquid build on these heights.
      shared(LiquidConeList, kKeyCone, [&] {
        glPushMatrix();
        glRotatef(90, 1, 0, 0);
        glTranslatef(0, 0, z.v);
        glview::GLCircle(z.w, z.w, 0, n);
        glPopMatrix();
      });
    }
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLTank::GLFreeRCResources(glview::CRenderInfo* info) {
  for (glview::CMaterial* m :
       {&BodyMaterial, &LowLimitMaterial, &CenterLimitMaterial, &HighLimitMaterial})
    m->DoneGLTexture(info->Options);
  // A list of the tank's own is unknown to the manager and is deleted directly. Zeroing the handle
  // makes the loop below pass it over.
  if (OwnBodyList && BodyList != 0) {
    glDeleteLists(BodyList, 1);
    BodyList = 0;
  }
  for (DWORD* list :
       {&BodyList, &LiquidColumnList, &LiquidSurfaceList, &LiquidBottomList, &LiquidConeList})
    if (*list != 0) qk_3d::PDisplayListManager->DeleteDisplayList(this, list, false);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLTank::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  // Drawing happens for the tank's own group node alone; nothing has been pushed yet, so the early
  // return is balanced.
  if (group != PGroupNode || PGroupNode == nullptr) return;
  const DWORD mode = info->Options;
  glPushMatrix();
  // The move comes before the scale, so y becomes 1.295 y + 29. The lid vessel's tip at -100 goes
  // to about -100.5 and its lid at 54.875 to about 100.1, which gives look_6 the height of the
  // other tall vessels.
  if (Section.Look == kRaisedLook) {
    glTranslatef(0, kRaisedOffset, 0);
    glScalef(kRaisedScale, kRaisedScale, kRaisedScale);
  }
  // For selection the shell alone is drawn, without material; the liquid lies inside it. The
  // matrix has to be popped on this path as well.
  if (mode & glview::roSelectionPasses) {
    glview::GLCallList(BodyList);
    glPopMatrix();
    return;
  }
  const bool solid = BodyMaterial.RenderAsSolid() != 0;
  const bool alphaTested = BodyMaterial.RenderAsAlphaTransparent() != 0;
  const bool transparent = BodyMaterial.RenderAsTransparent() != 0;
  // A shell whose masked picture blends its alpha only (the textured
  // looks) belongs to none of the three classes; its colour is written as
  // drawn, so it is drawn with the solid parts.
  const bool unclassed = !solid && !alphaTested && !transparent;
  if (((mode & glview::roSolid) && (solid || unclassed)) ||
      ((mode & glview::roAlphaTested) && alphaTested) ||
      ((mode & glview::roTransparent) && transparent)) {
    glview::GLSetStandardRenderingParameters(mode);
    BodyMaterial.SetGLMaterial(mode, 0, group->TexturingEnables);
    glview::GLCallList(BodyList);
  }
  // The liquid belongs to the solid pass whatever the body's class, so a transparent body drawn
  // later blends over it.
  if (mode & glview::roSolid) {
    glview::GLSetStandardRenderingParameters(mode);
    // Mirroring reverses the winding of the faces, so the other side is culled there.
    glCullFace((mode & glview::roMirroredScene) ? GL_FRONT : GL_BACK);
    glEnable(GL_CULL_FACE);
    glview::CMaterial* liquid = nullptr;
    {
      // Held just long enough to compare Value with the limits. The material is a member, so the
      // pointer stays good after the lock is released.
      vi_3dcommon::TInstrumentLock lock(*this);
      liquid = &LiquidMaterial();
    }
    liquid->SetGLMaterial(mode, 0, group->TexturingEnables);
    RenderLiquid(Fill.load());
  }
  glPopMatrix();
}

// Fill is taken as a share of the height, not of the volume. Each family splits it at the joints
// of its shape, and the parts already full are drawn from their complete lists.
void CGLTank::RenderLiquid(float f) {
  if (f <= kEmptyFill) return;
  const DWORD family = FamilyOf(Section.Look);
  const TTankSizes z = TankSizesOf(family);
  const float v = z.v, w = z.w;
  const std::int32_t slices = Slices;
  // b is the filled part of the cylinder. The list shrinks around its centre, so it is moved down
  // to keep its foot at -v. For b = 0.5 the centre lies at -24.375, the column is 48.75 high and
  // the surface stands at 0.
  const auto column = [&](float b) {
    glPushMatrix();
    glTranslatef(0, b * v - v, 0);
    glScalef(1, b, 1);
    glview::GLCallList(LiquidColumnList);
    glPopMatrix();
    SurfaceAt(LiquidSurfaceList, (2 * b - 1) * v, 1);
  };
  // c scales the full cone, o corrects its height. The scaled rim lies at v * c - 2 * v + o,
  // exactly where the surface disc is put; c = 1 with o = 0 gives the full cone with its rim at
  // -v.
  const auto cone = [&](float c, float o) {
    glPushMatrix();
    glTranslatef(0, 2 * v * c - 2 * v + o, 0);
    glScalef(c, c, c);
    glview::GLCallList(LiquidConeList);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(0, v * c - 2 * v + o, 0);
    glRotatef(270, 1, 0, 0);
    glScalef(c, c, c);
    glview::GLCallList(LiquidSurfaceList);
    glPopMatrix();
  };
  // The top cap above the column (offset v) or the sphere's equator (0).
  const auto top = [&](float n, float offset) {
    // A full cap needs no cut and no surface: the bottom list turned by 180 degrees carries its
    // own offset and becomes the top.
    if (f >= 0.999f) {
      glPushMatrix();
      glRotatef(180, 1, 0, 0);
      glview::GLCallList(LiquidBottomList);
      glPopMatrix();
      return;
    }
    if (n <= 0.001f) return;
    glPushMatrix();
    glRotatef(-90, 1, 0, 0);
    glTranslatef(0, 0, offset);
    // Keeps the part from the base up to n of the radius. At f = 0.875 in the capsule n = 0.5, the
    // surface stands at 22.5 + 48.75 = 71.25 and its disc is scaled by 0.866.
    glview::GLHalfSphereCut(w, slices, 0, n);
    glPopMatrix();
    SurfaceAt(LiquidSurfaceList, n * w + offset, CapScale(n));
  };
  // The bottom cap cut at n below the column (offset v) or the equator.
  const auto bottom = [&](float n, float offset) {
    glPushMatrix();
    glRotatef(90, 1, 0, 0);
    glTranslatef(0, 0, offset);
    // Here the kept part runs from n to the pole, so n falls as the vessel fills. At f = 0.1 in
    // the capsule n = 0.6: the surface lies at -(27 + 48.75) = -75.75 with a radius of 0.8 * 45 =
    // 36.
    glview::GLHalfSphereCut(w, slices, n, 1);
    glPopMatrix();
    SurfaceAt(LiquidSurfaceList, -(n * w + offset), CapScale(n));
  };
  switch (family) {
  case fmCapsule:
    // Each cap is a quarter of the capsule's height and the cylinder a half, hence the factors 4,
    // 2 and 4, which bring each part's share to 0 .. 1.
    if (f <= 0.25f) {
      bottom(1 - 4 * f, v);
    } else if (f <= 0.75f) {
      glview::GLCallList(LiquidBottomList);
      column(2 * (f - 0.25f));
    } else {
      glview::GLCallList(LiquidBottomList);
      glview::GLCallList(LiquidColumnList);
      top(4 * (f - 0.75f), v);
    }
    break;
  case fmLid:
    if (f <= kLidCone) {
      const float c = 3 * f;
      // The offset falls from 3.75 to 0 as the cone fills. With v - w also 3.75 this holds the tip
      // at -93.75 for every c while the rim rises.
      cone(c, 3 * (z.R - v) * (1 - c));
    } else {
      glview::GLCallList(LiquidConeList);
      // The cylinder is the upper two thirds, and 1.5 stretches them to 0 .. 1: f = 1 gives b = 1.
      column(1.5f * (f - kLidCone));
    }
    break;
  case fmDome:
    if (f <= 0.25f) {
      const float c = 4 * f;
      // The offset goes from 5 at an empty cone to 0 at a full one, so at f = 0.25 the scaled cone
      // meets the complete list used above that fill.
      cone(c, 4 * (z.R - v) * (1 - c));
    } else if (f <= 0.75f) {
      glview::GLCallList(LiquidConeList);
      column(2 * (f - 0.25f));
    } else {
      glview::GLCallList(LiquidConeList);
      glview::GLCallList(LiquidColumnList);
      top(4 * (f - 0.75f), v);
    }
    break;
  default:
    if (f <= 0.5f) {
      // Below the equator n is the depth of the surface as a share of the radius: f = 0.25 gives
      // 0.5, f = 0.5 gives 0 and with it the whole lower half.
      bottom(1 - f / 0.5f, 0);
    } else {
      glview::GLCallList(LiquidBottomList);
      top(2 * (f - 0.5f), 0);
    }
    break;
  }
}

void CGLTank::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                    glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& sv = ShadowVolume;
  const DWORD family = FamilyOf(Section.Look);
  const std::int32_t n = Slices;
  constexpr std::uint32_t kind = 0;
  std::int32_t vR = 0, tR = 0, eR = 0, vC = 0, tC = 0, eC = 0, vH = 0, tH = 0, eH = 0;
  // Vertex and triangle counts of one ring, circle and half sphere. They size the arrays, advance
  // the write positions and locate the parts later on, so all must come from the same slice count
  // and kind.
  glview::RingShadowVolumeInfo(n, kind, &vR, &tR, &eR);
  glview::CircleShadowVolumeInfo(n, kind, &vC, &tC, &eC);
  glview::HalfSphereShadowVolumeInfo(n, kind, &vH, &tH, &eH);
  // The source geometry is written once; the transforms, the light and the edges below are done at
  // every call.
  if (!ShadowBuilt) {
    std::int32_t vertices = 0, triangles = 0, e = 0;
    // The totals must equal what the second switch writes: for the lid that is two rings (cylinder
    // and bevel) and one circle (the cone), so 2 * vR + vC vertices.
    switch (family) {
    case fmCapsule:
      vertices = vR + 2 * vH;
      triangles = tR + 2 * tH;
      break;
    case fmLid:
      vertices = 2 * vR + vC;
      triangles = 2 * tR + tC;
      break;
    case fmDome:
      vertices = vR + vC + vH;
      triangles = tR + tC + tH;
      break;
    default:
      glview::SphereShadowVolumeInfo(n, &vertices, &triangles, &e);
      break;
    }
    sv.AllocateVertices(vertices, 1);
    sv.AllocateTriangles(triangles);
    std::int32_t fv = 0, ft = 0;
    const auto ring = [&](float r1, float z1, float r2, float z2) {
      glview::RingToShadowVolumeSource(r1, z1, r2, z2, n, &sv, kind, fv, ft, 0);
      fv += vR;
      ft += tR;
    };
    const auto circle = [&] {
      glview::CircleToShadowVolumeSource(50, 50, 0, n, &sv, kind, fv, ft, 0);
      fv += vC;
      ft += tC;
    };
    const auto half = [&] {
      glview::HalfSphereToShadowVolumeSource(50, n, &sv, kind, fv, ft, 0);
      fv += vH;
      ft += tH;
    };
    // The parts are written in the order in which WalkBody visits them; the ranges in firsts and
    // counts rely on it.
    switch (family) {
    case fmCapsule:
      ring(50, 50, 50, -50);
      half();
      half();
      break;
    case fmLid:
      ring(50, 50, 50, -50);
      circle();
      ring(45.125f, 54.875f, 50, 50);
      break;
    case fmDome:
      ring(50, 50, 50, -50);
      circle();
      half();
      break;
    default:
      glview::SphereToShadowVolumeSource(100, n, &sv, 0, 0, 0);
      break;
    }
    sv.SetOccluderKind(glview::kOccluderClosed);
    ShadowBuilt = true;
    // The edges are derived from the triangles, so this comes after all parts are in place.
    sv.CreateEdgesArray();
  }
  // The vertices through the body's transforms (look_6 raised and enlarged).
  const std::int32_t firsts[kFamilyCount][3] = {
      {0, vR, vR + vH}, {0, vR, vR + vC}, {0, vR, vR + vC}, {0, 0, 0}};
  // Part p of a family covers counts[p] vertices from firsts[p]. The sphere's row is not used, as
  // its callback returns before the lookup.
  const std::int32_t counts[kFamilyCount][3] = {
      {vR, vH, vH}, {vR, vC, vR}, {vR, vC, vH}, {0, 0, 0}};
  // The same matrices as in GLRender are set up, nothing is drawn: the vertices are taken through
  // the current matrix, so the shadow fits the body on screen. A change to the raised look has to
  // be made in both places.
  glPushMatrix();
  if (Section.Look == kRaisedLook) {
    glTranslatef(0, kRaisedOffset, 0);
    glScalef(kRaisedScale, kRaisedScale, kRaisedScale);
  }
  WalkBody(family, [&](int part) {
    if (family == fmSphere) {
      // One source for the whole sphere, taken under the upper half's turn.
      if (part == 0) sv.UpdateVerticesFromSourceByActualMatrix();
      return;
    }
    sv.SectionUpdateVerticesFromSourceByActualMatrix(firsts[family][part], counts[family][part]);
  });
  glPopMatrix();
  // Which edges form the outline depends on the light and on the transformed vertices, so both
  // must be set before FindValidEdges.
  sv.SetLightPos(volume->LightPos);
  sv.FindValidEdges();
  *volumes = &sv;
}

} // namespace vi_tank
