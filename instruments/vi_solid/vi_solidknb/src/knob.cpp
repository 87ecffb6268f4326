// gl_knob (vi_solidknb/knob.h): construction and reset, the section, the
// inspector's entries, the value road, the pick sectors and the mouse, and
// the scene (the body and marker lists, the passes, the shadow source).
// s is the X half extent of the space (20 by default), S the slice count
// and D the detail slice count of the instrument.
#include "vi_solidknb/knob.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "glview/glcalls.h"
#include "glview/glstate.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/shadowsources.h"
#include "qk_3d/managers.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidknb {

namespace {

// Index 0 is the plain output event and index 1 the changed-output event. This table, the
// parameter table and EventIds share that order, and SetOutput picks its event by it, so a new
// event must go into all three at the same index.
const char* const kEventSignatures[2] = {vi_solid_::procOnRealOutput,
                                         vi_solid_::procOnRealOutputChanged};
const char* const kEventParameters[2] = {vi_solid_::procdOnRealOutput,
                                         vi_solid_::procdOnRealOutputChanged};
constexpr char kSetRange[] = "SetRange#RR";
constexpr char kSetRangeParameters[] = "rangeFrom rangeTo";
constexpr DWORD kSystemMethods = 0x3BCD;
constexpr INT kMinSize = 30;
constexpr INT kMaxSize = 0x7FFFFFFF;
// The visible body, the pick sectors and the shadow source are all scaled by this one factor, so a
// click lands on the sector under the cursor and the shadow fits the body.
constexpr float kDrawScale = 0.95f;
constexpr double kTwoPi = 2 * M_PI;
// The marker starts at 225 degrees and travels 270 degrees clockwise.
constexpr double kStartAngle = 5 * M_PI / 4;
constexpr double kTravel = 3 * M_PI / 2;
// The initial output differs from the last one by this much, so that it
// fires OnOutputChanged.
constexpr double kInitialDifference = 1e-8;
// The mouse events the knob takes: a press, or a move with the left
// button held that the 3D base passes on.
constexpr DWORD kPickEvents = 0x10 | 0x40 | 0x80;
constexpr DWORD kLeftButton = 1;

// Counts the calls of Init_ through FirstRun, so that the module start runs on the first call
// only.
int gInitRuns = 0;

bool Is(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// Limits v to the closed range: with 0 to 100, 120 becomes 100, -5 becomes 0 and both end values
// stay as they are.
double IntoRange(double v, double from, double to) {
  return v > to ? to : v < from ? from : v;
}

} // namespace

// The range covers 270 of the 360 degrees, so the full circle needs 4/3 as many sectors as the
// range has steps. With 0 to 100 and step 1 that is 133.33, cut to 133; with step 0.1 it would be
// 1333, which gives 360.
DWORD SectorCount(double from, double to, double step) {
  // Written as a negated comparison so that a step that is not a number also ends here; every
  // comparison with such a value is false.
  if (!(step > 0) || !std::isfinite(step)) return kMostSectors;
  const double q = (to - from) / step * 4 / 3;
  // This test must come before the cast: converting a double that is not finite or does not fit
  // into DWORD is undefined.
  if (!std::isfinite(q) || q < 0 || q >= kMostSectors) return kMostSectors;
  return DWORD(q);
}

// Sector k stands for the angle 2π k / count, counted anticlockwise from the right. For 0 to 100
// with 360 sectors, k = 90 is the top and gives 0 + (135 / 270) 100 = 50; k = 270, straight down,
// still gives range_from, and k = 271 gives range_to.
double SectorValue(DWORD k, DWORD count, double from, double to) {
  if (count == 0) return from;
  const double theta = kTwoPi / count * k;
  if (theta > 5 * M_PI / 4 && theta <= 3 * M_PI / 2) return from;
  if (theta > 3 * M_PI / 2 && theta < 7 * M_PI / 4) return to;
  // The travel crosses angle 0 on the right, so the arc from 315 to 360 degrees is counted back
  // from range_to. At 360 degrees the result is 100 - (45 / 270) 100 = 83.33, which is where the
  // last formula carries on for small angles.
  if (theta >= 7 * M_PI / 4) return to - (theta - 7 * M_PI / 4) / kTravel * (to - from);
  return from + (5 * M_PI / 4 - theta) / kTravel * (to - from);
}

// The inverse of the linear part of SectorValue. For 0 to 100, the value 50 gives 225 - 135 = 90
// degrees, and 100 gives -45, returned as 315 degrees.
double KnobAngle(double value, double from, double to) {
  // An empty range would divide by zero below.
  if (!(to != from)) return kStartAngle;
  const double angle = kStartAngle - kTravel / (to - from) * (value - from);
  return angle < 0 ? angle + kTwoPi : angle;
}

// Gives null when the memory is short, since the allocation does not throw.
qk_vinst::CInstrument* MakeGLKnob() {
  return new (std::nothrow) CGLKnob;
}

qk_pal::CAbstractPaletteNode* MakeGLKnobPalette(INT, INT, INT, INT) {
  return nullptr;
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

// The default background colours must be in place before ResetToDefaults, which hands Backgrounds
// on to ResetBackgrounds. The reset also asks for pick names, so the names manager has to exist
// before the first knob is made.
CGLKnob::CGLKnob() {
  vi_3dcommon::SetClassDefaults(*this, kSystemMethods, kExtent, kDefaultSize);
  Set3DState(qk_3d::s3SolvesMouseClicks);
  Backgrounds.DefaultNormal = kDefaultBackground;
  Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  ResetToDefaults();
}

// Runs from the constructor, before a section is read and from Done, so it has to cope with a
// fresh knob as well as a used one. lastOutput is not touched here; SetRectAndBindEvents and
// Initialize set it.
void CGLKnob::ResetToDefaults() {
  for (qk_expr::TExprTreeRecord** e : {&outputIndexExpr, &blinkExpr})
    if (*e != nullptr) FreeExpression(*e);
  outputRef = qk_expr::kEmptyReference;
  autoUpdate = false;
  rangeFromConst = rangeToConst = realStepConst = initValueConst = qk_vinst::kLiteralConst;
  realStep = 1;
  Receivers.DisposeList();
  blinkRate = qk_vinst::kBlinkNormal;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    rangeFrom = 0;
    rangeTo = 100;
    Value = rangeFrom;
  }
  vi_3dcommon::ResetBackgrounds(*this, Backgrounds);
  for (INT& id : EventIds)
    id = vi_3dcommon::kNoEvent;
  // Comes after the range and the step are back at their defaults, because the sector count is
  // worked out from them: 0 to 100 by 1 needs 133 names.
  AllocatePickNames();
  vi_3dcommon::SetMaterialDefaults(bodyMaterial, "body", {0.05f, 0.05f, 0.05f, 1},
                                   {0.8f, 0.8f, 0.8f, 1}, {0.8f, 0.8f, 0.8f, 1}, 65,
                                   {6, 8, 10, 11, 13, 20});
  vi_3dcommon::SetMaterialDefaults(markerMaterial, "marker", {0.2f, 0.2f, 0.2f, 1}, {1, 1, 1, 1},
                                   {1, 1, 1, 1}, 65, {6, 8, 10, 11, 13, 20});
}

// Bundles the members that the shared control helpers work on, so that reading the entries and
// following the output element use the same set.
vi_3dcommon::TControlFields CGLKnob::Fields() {
  return {outputRef, outputIndexExpr, blinkExpr, autoUpdate, Receivers, blinkRate, Backgrounds};
}

// Has to run again after a change of range or step that should alter the number of sectors. An
// empty range gives the count 0, and then no name is valid and the selection pass draws nothing.
void CGLKnob::AllocatePickNames() {
  const DWORD count = SectorCount(rangeFrom, rangeTo, realStep);
  // The block is taken once and again only when more names are needed:
  // names are never given back.
  if (count > HeldPickNames) {
    firstPickName = qk_3d::PNamesManager->GetNames(count);
    HeldPickNames = count;
  }
  pickNameCount = count;
}

// The knob leaves the scene before its data goes. The materials are disposed of after the reset,
// since the reset fills them with their defaults again.
void CGLKnob::Done() {
  vi_3dcommon::LeaveScene(*this);
  ResetToDefaults();
  bodyMaterial.DisposeData(0);
  markerMaterial.DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

bool CGLKnob::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kMinSize, kMinSize};
  maximum = {kMaxSize, kMaxSize};
  return true;
}

// Both auto_update and the blink condition are worked out in Action, so either one alone makes the
// knob ask for timing.
bool CGLKnob::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || autoUpdate || blinkExpr != nullptr;
}

// The count is read once, so both tests use the same number even if another thread stores a new
// one. Testing name >= firstPickName first keeps the unsigned difference from wrapping. A block
// from 500 with 133 names accepts 500 to 632.
bool CGLKnob::GLIsValidName(DWORD name) {
  const DWORD count = pickNameCount;
  return count > 0 && name >= firstPickName && name - firstPickName < count;
}

glview::CMaterial* CGLKnob::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&bodyMaterial, &markerMaterial});
}

qk_3dm::CMaterialInfo* CGLKnob::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&bodyMaterial, &markerMaterial});
}

// --- The section ------------------------------------------------------------------------------

bool CGLKnob::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  ResetToDefaults();
  view::TRect rect{0, 0, kDefaultSize, kDefaultSize};
  // Reads the rest of an entry, the equals sign, the number and the semicolon, and stops at the
  // first of them that fails.
  const auto real = [&](double& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadReal(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  const bool read = ReadSectionEntries(
      high, err, [&] { return ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h); },
      [&](const char* word) {
        DWORD id = 0;
        if (Is3DSystemKeyword(DWORD(std::strlen(word)), word, id))
          return Read3DSystemKeyword(high, err, id);
        if (Is(word, vi_solid_::kwRANGE_FROM)) return real(rangeFrom, rangeFromConst);
        if (Is(word, vi_solid_::kwRANGE_TO)) return real(rangeTo, rangeToConst);
        if (Is(word, vi_solid_::kwINIT_VALUE)) return real(Value, initValueConst);
        if (Is(word, vi_solid_::kwREAL_STEP)) return real(realStep, realStepConst);
        // ReadControlEntry reports two things: known tells whether the word is one of its own, and
        // ok whether reading it succeeded. Without known, a failed entry could not be told from a
        // foreign word and would get the wrong message.
        bool known = false;
        const bool ok = vi_3dcommon::ReadControlEntry(*this, high, err, word, Fields(),
                                                      qk_def::vtLongReal, known);
        if (known) return ok;
        return vi_frame::RefuseUnknownIdentifier(high, err);
      });
  if (!read || !FinalizeReadSelf(high, err)) return false;
  vi_3dcommon::FollowOutput(*this, Fields());
  SetRectAndBindEvents(rect);
  return true;
}

// Settles what depends on the whole section. The start value is limited only now because
// init_value may stand before the range entries: 120 with a range of 0 to 100 starts at 100.
void CGLKnob::SetRectAndBindEvents(const view::TRect& rect) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    Value = IntoRange(Value, rangeFrom, rangeTo);
    lastOutput = Value;
  }
  // Needs the final range and step, so it must not move ahead of the reading.
  AllocatePickNames();
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kEventSignatures, EventIds, 2);
}

void CGLKnob::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  using vi_frame::TextHigh;
  vi_3dcommon::TValueSection shown;
  shown.BlinkExpr = blinkExpr;
  shown.BlinkRate = blinkRate;
  shown.Backgrounds = Backgrounds;
  // The other parts show only the shared value section; the knob's own entries below belong to its
  // own part.
  if (part != vi_3dcommon::kPartOwn) {
    vi_3dcommon::DescribeValueSection(*this, e, part, shown, false, nullptr);
    return;
  }
  DescribeKeywordEquDataElement(e, TextHigh(qk_3d_::kwOUTPUT), qk_3d_::kwOUTPUT,
                                TextHigh(qk_3d_::kwOUTPUTc), qk_3d_::kwOUTPUTc, outputRef,
                                outputIndexExpr, vi_3dcommon::kOutputAttributes | 1);
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, blinkExpr);
  DescribeBlinkRate(e, 0, "", blinkRate);
  using namespace vi_solid_;
  // The flag v != def marks an entry that departs from its default, so the defaults passed below
  // must agree with those in ResetToDefaults: 0, 100, 0 and 1.
  const auto real = [&](const char* kw, const char* hint, double v, double def, DWORD ref) {
    DescribeKeywordEquReal(e, TextHigh(kw), kw, TextHigh(hint), hint, v != def, v, ref);
  };
  real(kwRANGE_FROM, kwRANGE_FROMc, rangeFrom, 0, rangeFromConst);
  real(kwRANGE_TO, kwRANGE_TOc, rangeTo, 100, rangeToConst);
  real(kwINIT_VALUE, kwINIT_VALUEc, Value, 0, initValueConst);
  real(kwREAL_STEP, kwREAL_STEPc, realStep, 1, realStepConst);
  DescribeKeywordEquReceivers(e, TextHigh(qk_3d_::kwRECEIVERS), qk_3d_::kwRECEIVERS,
                              TextHigh(qk_3d_::kwRECEIVERSc), qk_3d_::kwRECEIVERSc, &Receivers);
  DescribeFlag(e, TextHigh(qk_3d_::kwAUTO_UPDATE), qk_3d_::kwAUTO_UPDATE,
               TextHigh(qk_3d_::kwAUTO_UPDATEc), qk_3d_::kwAUTO_UPDATEc, autoUpdate);
  vi_3dcommon::DescribeColorGroups(*this, e, Backgrounds);
}

// --- Procedures -------------------------------------------------------------------------------

void CGLKnob::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kEventSignatures, kEventParameters, EventIds, 2);
  if (flags & qk_vinst::dpMethods)
    e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(kSetRange), kSetRange,
                 vi_frame::TextHigh(kSetRangeParameters), kSetRangeParameters);
}

// The base's methods are looked up first, and SetRange is tried only when the base knows no such
// name. The id returned here is the one that Invoke compares.
DWORD CGLKnob::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                           char* declared) {
  const DWORD id =
      qk_3d::C3DInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::MatchSignature(kSetRange, nameHigh, signature, sigHigh, declared)
             ? prSetRange
             : qk_vinst::kNoMethod;
}

// Ids from the procedure and 3D ranges go to the base; of the rest only prSetRange is taken, and
// it reads two arguments. The result is true even if SetRange leaves the range alone.
bool CGLKnob::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                     DWORD errHigh, char* errText) {
  if (errText != nullptr) errText[0] = 0;
  if (methodId >= qk_vinst::kProcedureMethodBase || methodId >= qk_3d::kFirst3DMethod)
    return qk_3d::C3DInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId != prSetRange || arguments == nullptr) return false;
  // SetRange can run event procedures, so it gets a stack frame of its own, taken off again right
  // after.
  PushStackFrame(false);
  SetRange(qk_expr::ValueToLongReal(arguments[0]), qk_expr::ValueToLongReal(arguments[1]));
  PopStackFrame();
  return true;
}

// Ignores an empty or reversed range, or one with a bound that is not a number. If the value still
// fits, only the view is redrawn; if not, the limited value takes the full road with element,
// receivers and events. From 0 to 100 at 80, a new range of 0 to 50 sends out 50.
void CGLKnob::SetRange(double from, double to) {
  if (!(from < to)) return;
  bool moved = false;
  double v = 0;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    rangeFrom = from;
    rangeTo = to;
    v = IntoRange(Value, from, to);
    moved = v != Value;
    Value = v;
  }
  // The lock is released by now, as it must be before the output below runs event procedures.
  if (!moved) {
    InvalidateView();
    return;
  }
  qk_def::TValue out{};
  qk_def::SetValueLongReal(&out, v);
  InstrumentSetValue(out, true, true, true);
  qk_def::DoneValue(&out);
}

// --- Values and colours -----------------------------------------------------------------------

void CGLKnob::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                 bool callEvents) {
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetOutput(copy, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&copy);
}

void CGLKnob::InstrumentGetValue(qk_def::TValue* out) {
  if (out == nullptr) return;
  vi_3dcommon::TInstrumentLock lock(*this);
  qk_def::SetValueLongReal(out, Value);
}

void CGLKnob::GetOutputElementValue(qk_def::TValue* value) {
  // Set beforehand, so that range_from remains when the element supplies nothing.
  qk_def::SetValueLongReal(value, rangeFrom);
  GetDataElement(outputRef, outputIndexExpr, value);
  // Another type is converted; if that yields no finite number, range_from is used instead.
  if (value->Type != qk_def::vtLongReal) {
    const double x = qk_expr::ValueToLongReal(*value);
    qk_def::DoneValue(value);
    qk_def::SetValueLongReal(value, std::isfinite(x) ? x : rangeFrom);
  }
}

// Takes the value from the output element. lastOutput is left for SetOutput, so that with
// callEvents the changed-output event is still judged against the previous output.
void CGLKnob::InstrumentUpdate(bool setOutput, bool callReceivers, bool callEvents) {
  qk_def::TValue v{};
  GetOutputElementValue(&v);
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    Value = IntoRange(v.LongReal, rangeFrom, rangeTo);
    qk_def::SetValueLongReal(&v, Value);
  }
  InstrumentSetValue(v, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&v);
}

void CGLKnob::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_3dcommon::SetColor(*this, Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLKnob::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Backgrounds, nameHigh, colorName, blink);
}

void CGLKnob::Blink(bool on) {
  vi_3dcommon::Blink(*this, Backgrounds, on);
}

void CGLKnob::Action(DWORD reasons) {
  qk_3d::C3DInstrument::Action(reasons);
  // Takes over the element's value without writing it back, activating receivers or firing events,
  // so following the element does not set off a new output.
  if (autoUpdate) InstrumentUpdate(false, false, false);
  // The blink condition: a result of another type is reported and, like
  // false, ends the blinking.
  if (blinkExpr == nullptr) return;
  qk_def::TValue v{};
  if (vi_3dcommon::Evaluate(*this, blinkExpr, qk_def::vtBoolean, v) && v.Boolean != 0)
    RegisterBlinking(blinkRate);
  else
    ForgetBlinking();
  qk_def::DoneValue(&v);
}

// Sends the start value through the whole road once, to element, receivers and events. lastOutput
// is moved off Value first, as the changed-output event fires only on a difference.
bool CGLKnob::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!qk_3d::C3DInstrument::Initialize(state, errHigh, errBuf)) return false;
  qk_def::TValue v{};
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    lastOutput = Value - kInitialDifference;
    qk_def::SetValueLongReal(&v, Value);
  }
  InstrumentSetValue(v, true, true, true);
  qk_def::DoneValue(&v);
  return true;
}

// The value is reused as working storage: on return it holds the limited long real, and the caller
// still has to release it. The events see the value before limiting, while the element gets the
// stored one: 120 on a range of 0 to 100 is reported as 120 and written as 100.
void CGLKnob::SetOutput(qk_def::TValue& value, bool writeElement, bool callReceivers,
                        bool callEvents) {
  // Any number is taken as a long real; a value of another kind is none.
  if (!qk_def::IsNumericValue(value)) return;
  if (value.Type != qk_def::vtLongReal) {
    const double x = qk_expr::ValueToLongReal(value);
    qk_def::DoneValue(&value);
    qk_def::SetValueLongReal(&value, x);
  }
  if (callEvents) {
    vi_3dcommon::CallEvent(*this, EventIds[0], value);
    // Read after the first event, so an output made by that event's procedure already counts as
    // the last one. The lock is held only for the read, since the second event must run without
    // it.
    double last = 0;
    {
      vi_3dcommon::TInstrumentLock lock(*this);
      last = lastOutput;
    }
    if (value.Type == qk_def::vtLongReal && value.LongReal != last)
      vi_3dcommon::CallEvent(*this, EventIds[1], value);
  }
  const double x = qk_expr::ValueToLongReal(value);
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    Value = IntoRange(x, rangeFrom, rangeTo);
    // Overwritten only after the events, which compare with the old output.
    lastOutput = Value;
    qk_def::DoneValue(&value);
    qk_def::SetValueLongReal(&value, Value);
  }
  // The element is written before the receivers are activated, so that a receiver reading it finds
  // the new value.
  if (writeElement) SetDataElement(outputRef, outputIndexExpr, value);
  if (callReceivers) MultipleInstrumentsException(Receivers, 0);
  InvalidateView();
}

// --- The mouse --------------------------------------------------------------------------------

void CGLKnob::GLProcessMousePick(vcore::TEvent* event, DWORD name, float, float) {
  if (event == nullptr || !(event->Kind & kPickEvents) || !(event->Button() & kLeftButton)) return;
  double from = 0, to = 0, last = 0;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    from = rangeFrom;
    to = rangeTo;
    last = lastOutput;
  }
  const double v = SectorValue(name - firstPickName + 1, pickNameCount, from, to);
  // Must be judged before SetOutput replaces lastOutput. A drag within one sector repeats the same
  // value; the element and the plain event still get it, but the receivers are left out unless
  // sfSendSameData is set.
  const bool changed = v != last || (StateFlags & qk_vinst::sfSendSameData) != 0;
  qk_def::TValue value{};
  qk_def::SetValueLongReal(&value, v);
  PushStackFrame(false);
  SetOutput(value, true, changed, true);
  PopStackFrame();
  qk_def::DoneValue(&value);
}

// --- The scene --------------------------------------------------------------------------------

void CGLKnob::RenderBody(DWORD options, bool textured) {
  const float s = Space.x;
  const std::int32_t S = Slices;
  if (options & glview::roSelectRunTime) {
    const DWORD count = pickNameCount;
    if (count == 0) return;
    glview::GLNamedCircle(0.8f * s, 0.5f * s, 0.5f * s, std::int32_t(count), firstPickName);
    glview::GLNamedRing(0.8f * s, 0.5f * s, s, 0.3f * s, std::int32_t(count), firstPickName);
    return;
  }
  if (textured) {
    glview::GLTexturedCircle(0.8f * s, 0.5f * s, 0.5f * s, S, 1);
    glview::GLTexturedRing(0.8f * s, 0.5f * s, s, 0.3f * s, S, 1, 0, 0.2f, 1);
    glview::GLTexturedRing(s, 0.3f * s, s, 0, S, 1, 0.2f, 0.4f, 1);
  } else {
    glview::GLCircle(0.8f * s, 0.5f * s, 0.5f * s, S);
    glview::GLRing(0.8f * s, 0.5f * s, s, 0.3f * s, S, 1);
    glview::GLRing(s, 0.3f * s, s, 0, S, 1);
  }
  // The bottom disc is turned half round about x, so that it faces down, away from the top.
  glPushMatrix();
  glRotatef(180, 1, 0, 0);
  glview::GLCircle(s, 0, 0, S);
  glPopMatrix();
}

// The marker lies along +x at the height of the top face, so turning the knob by its angle about z
// points it at the value. With s = 20 the tube runs from x = 4 to 14, with the half sphere at its
// outer end.
void CGLKnob::RenderMarker(bool textured) {
  const float s = Space.x;
  const std::int32_t D = DetailSlices;
  glPushMatrix();
  glTranslatef(0.7f * s, 0, 0.5f * s);
  if (textured)
    glview::GLTexturedHalfSphere(0.1f * s, D, 0.5f, 1, 1);
  else
    glview::GLHalfSphere(0.1f * s, D);
  glPopMatrix();
  glPushMatrix();
  glTranslatef(0.2f * s, 0, 0.5f * s);
  // Turns the tube's own z axis onto +x.
  glRotatef(90, 0, 1, 0);
  if (textured)
    glview::GLTexturedRing(0.04f * s, 0.5f * s, 0.04f * s, 0, D, 1, 0, 0.4f, 1);
  else
    glview::GLRing(0.04f * s, 0.5f * s, 0.04f * s, 0, D, 1);
  glPopMatrix();
  glPushMatrix();
  glTranslatef(0.2f * s, 0, 0.5f * s);
  // Turns z onto -x, so the end piece faces inward, towards the knob's axis.
  glRotatef(270, 0, 1, 0);
  if (textured)
    glview::GLTexturedCircle(0.04f * s, 0.2f * s, 0, D, 1);
  else
    glview::GLCircle(0.04f * s, 0.2f * s, 0, D);
  glPopMatrix();
}

void CGLKnob::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode && PGroupNode != nullptr) {
    vi_3dcommon::PrepareOpaqueMaterials(*this, info, {&bodyMaterial, &markerMaterial});
    const bool bodyTextured = bodyMaterial.IsTexture() != 0,
               markerTextured = markerMaterial.IsTexture() != 0;
    bool created = false;
    // A list is asked for only while the knob holds none. The manager may hand out a list that
    // exists already; it is filled only when created says that it is new. The key differs for
    // textured shapes, because their lists carry texture coordinates: 1 or 2 for the body, 3 or 4
    // for the marker.
    if (bodyList == 0) {
      bodyList = qk_3d::PDisplayListManager->CreateDisplayList(
          this, kKeyBody + (bodyTextured ? 1 : 0), &created);
      if (created && bodyList != 0) {
        glNewList(bodyList, GL_COMPILE);
        RenderBody(glview::roSolid, bodyTextured);
        glEndList();
      }
    }
    if (markerList == 0) {
      markerList = qk_3d::PDisplayListManager->CreateDisplayList(
          this, kKeyMarker + (markerTextured ? 1 : 0), &created);
      if (created && markerList != 0) {
        glNewList(markerList, GL_COMPILE);
        RenderMarker(markerTextured);
        glEndList();
      }
    }
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

// Releases the textures and gives the lists back through the manager rather than deleting them
// directly, because other instruments may share them.
void CGLKnob::GLFreeRCResources(glview::CRenderInfo* info) {
  bodyMaterial.DoneGLTexture(info->Options);
  markerMaterial.DoneGLTexture(info->Options);
  for (DWORD* list : {&bodyList, &markerList})
    if (*list != 0) qk_3d::PDisplayListManager->DeleteDisplayList(this, list, false);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLKnob::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode) return;
  if (options & glview::roSelectRunTime) {
    // The run-time selection pass: the named sectors, geometry only.
    glPushMatrix();
    glScalef(kDrawScale, kDrawScale, kDrawScale);
    // Drawn without the knob's turn: the sectors stand still while the marker moves, so a place on
    // the face means the same value at any setting.
    RenderBody(options, false);
    glPopMatrix();
    return;
  }
  if (!(options & glview::roSolid)) return;
  const bool coloured = vi_3dcommon::BeginScaledPass(options, kDrawScale);
  double angle = 0;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // Angle is kept for GLBuildSilhouetteData, which casts the shadow at the turn last drawn here.
    angle = Angle = KnobAngle(Value, rangeFrom, rangeTo);
  }
  glPushMatrix();
  glRotatef(float(angle / kTwoPi * 360), 0, 0, 1);
  // The lists hold shapes without materials, so each material is set just before its list is
  // called, and a geometry-only pass skips both.
  if (coloured) bodyMaterial.SetGLMaterial(options, 0, group->TexturingEnables);
  glview::GLCallList(bodyList);
  if (coloured) markerMaterial.SetGLMaterial(options, 0, group->TexturingEnables);
  glview::GLCallList(markerList);
  glPopMatrix();
  // Balances the matrix that BeginScaledPass leaves pushed; the pop before it belongs to the turn.
  glPopMatrix();
}

void CGLKnob::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                    glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  const float s = Space.x;
  const std::int32_t S = Slices, D = DetailSlices;
  double angle = 0;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    angle = Angle;
  }
  // Repeats the scale and turn of GLRender in the same order, so that the shadow source ends up
  // where the knob is drawn.
  glPushMatrix();
  glScalef(kDrawScale, kDrawScale, kDrawScale);
  glRotatef(float(angle / kTwoPi * 360), 0, 0, 1);
  // Vertices and triangles are made once, for the unturned knob. A new value changes only the
  // matrix applied below, so turning the knob costs no rebuilding.
  if (!ShadowBuilt) {
    std::int32_t rv = 0, rt = 0, re = 0, hv = 0, ht = 0, he = 0, mv = 0, mt = 0, me = 0, cv = 0,
                 ct = 0, ce = 0;
    glview::RingShadowVolumeInfo(S, 0, &rv, &rt, &re);
    glview::HalfSphereShadowVolumeInfo(D, 0, &hv, &ht, &he);
    glview::RingShadowVolumeInfo(D, 0, &mv, &mt, &me);
    glview::CircleShadowVolumeInfo(D, 0, &cv, &ct, &ce);
    // The sizes must add up to what is written below: two rings for bevel and wall, then the half
    // sphere, the tube and its end piece. fv and ft move on by each piece's counts, so that the
    // next one starts behind it.
    v.AllocateVertices(2 * rv + hv + mv + cv, 1);
    v.AllocateTriangles(2 * rt + ht + mt + ct);
    std::int32_t fv = 0, ft = 0;
    glview::RingToShadowVolumeSource(0.8f * s, 0.5f * s, s, 0.3f * s, S, &v, 0, fv, ft, 0);
    fv += rv, ft += rt;
    glview::RingToShadowVolumeSource(s, 0.3f * s, s, 0, S, &v, 0, fv, ft, 0);
    fv += rv, ft += rt;
    // The writers set only their own elements: each starts as the identity.
    glview::TMatrix m{}, r{}, both{};
    const auto fresh = [](glview::TMatrix& x) { glview::MatrixIdentity(&x); };
    fresh(m);
    // Each marker piece is written at the origin, then its own section of vertices is moved into
    // place. The sizes and positions repeat those of RenderMarker and have to change with them.
    glview::HalfSphereToShadowVolumeSource(0.1f * s, D, &v, 0, fv, ft, 0);
    glview::MatrixTranslateXYZ(0.7f * s, 0, 0.5f * s, &m);
    v.SectionUpdateSourceVertices(fv, hv, &m);
    fv += hv, ft += ht;
    glview::RingToShadowVolumeSource(0.04f * s, 0.5f * s, 0.04f * s, 0, D, &v, 0, fv, ft, 0);
    fresh(m);
    fresh(r);
    glview::MatrixTranslateXYZ(0.2f * s, 0, 0.5f * s, &m);
    glview::MatrixRotateXYZ(90, 0, 1, 0, &r);
    // Translation times rotation, the same effect as glTranslatef followed by glRotatef: the piece
    // is turned first and then moved.
    glview::MatrixMul_v(&m, &r, &both);
    v.SectionUpdateSourceVertices(fv, mv, &both);
    fv += mv, ft += mt;
    glview::CircleToShadowVolumeSource(0.04f * s, 0.2f * s, 0, D, &v, 0, fv, ft, 0);
    // Only the rotation starts afresh; the end piece sits at the same place as the tube, so m is
    // used again.
    fresh(r);
    glview::MatrixRotateXYZ(270, 0, 1, 0, &r);
    glview::MatrixMul_v(&m, &r, &both);
    v.SectionUpdateSourceVertices(fv, cv, &both);
    v.SetOccluderKind(0);
    v.CreateEdgesArray();
    ShadowBuilt = true;
  }
  // Uses the current matrix, so it has to run before the pop. The edges are then searched with the
  // vertices and the light position of this call.
  v.UpdateVerticesFromSourceByActualMatrix();
  glPopMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_solidknb
