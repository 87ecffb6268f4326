// gl_button (vi_solidbut/button.h): construction and reset, the section,
// the inspector's entries, the mouse with its logics, the animation and
// monostable timers, the value road, and the scene (the frame list, the
// body drawn at its step, the shadow source). X, Y are the half extents
// of the space (10 by default).
#include "vi_solidbut/button.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "glview/glcalls.h"
#include "glview/glstate.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_comp/compiler.h"
#include "qk_serv/wave_player.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_3dcommon/shapes.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"
#include "views/view.h"

namespace vi_solidbut {

namespace {

// Runs the push button from its section text to the scene. ReadSelf fills the fields and
// Initialize sends the first value; after that the mouse and the monostable timer go through Send,
// procedures through InstrumentSetValue, and these roads meet in SetOutput. A press or release
// also sets animatingDown and restarts animStep, which the animation timer advances; TopZ and
// RenderBody turn the two into a height and a tilt. Value is shared with the renderer, so the
// value road and GLRender hold the instrument's lock just while they touch it and let go before
// events, receivers or drawing.
const char* const kEventSignatures[1] = {vi_solid_::procOnBooleanOutput};
const char* const kEventParameters[1] = {vi_solid_::procdOnBooleanOutput};
// The words stand in the order of the lg constants: ReadSelf stores a word's position as Logic,
// and the inspector gets Logic as an index into this list. A new logic needs its word, its
// constant and a higher kLogicCount together.
QK_RECORD(kLogicWords, "set_true;set_false;set_flip_flop;set_true_on_press;set_false_on_press");
constexpr DWORD kSystemMethods = 0x3BD5;
constexpr INT kMinSize = 15;
constexpr INT kMaxSize = 0x7FFFFFFF;
// GLRender and GLBuildSilhouetteData both scale by this; with different factors the shadow would
// not fit the drawn button.
constexpr float kDrawScale = 0.95f;
constexpr DWORD kMsPerSecond = 1000;
// The button takes only the left button alone.
constexpr std::uint8_t kLeftAlone = 1;
// A divisor of frameHeight: the body's top travels frameHeight / 1.5 above and below the body's
// upper rim. The 0.75 in TopZ is half of this number, since the full travel is twice that
// distance, so the two must change together.
constexpr float kBodyRise = 1.5f;

// Counts the runs of this module's Init_, separately from the vocabulary's counter.
int gInitRuns = 0;

bool Is(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

} // namespace

// With nothrow, an allocation that fails gives a null pointer instead of an exception, so the
// caller has to check the result.
qk_vinst::CInstrument* MakeGLButton() {
  return new (std::nothrow) CGLButton;
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

CGLButton::CGLButton() {
  vi_3dcommon::SetClassDefaults(*this, kSystemMethods, kExtent, kDefaultSize);
  Set3DState(qk_3d::s3SolvesMouseClicks);
  bevelX = DefaultSpace.x / 10;
  bevelY = DefaultSpace.y / 10;
  frameHeight = DefaultSpace.z / 4;
  frameTop = DefaultSpace.z / 10 + DefaultSpace.z / 4;
  Backgrounds.DefaultNormal = kDefaultBackground;
  Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  // One pick name for the instrument's life (names are never given back).
  pickName = qk_3d::PNamesManager->GetName();
  ResetToDefaults();
}

// Shared by the constructor, ReadSelf and Done, so it has to work on a fresh button as well as on
// a used one; the null test covers a button that has no expressions. Pick name, frame list and
// frame measures are left alone, as they outlive a re-read section.
void CGLButton::ResetToDefaults() {
  for (qk_expr::TExprTreeRecord** e : {&outputIndexExpr, &blinkExpr})
    if (*e != nullptr) FreeExpression(*e);
  outputRef = qk_expr::kEmptyReference;
  autoUpdate = false;
  Receivers.DisposeList();
  blinkRate = qk_vinst::kBlinkNormal;
  initValueConst = soundConst = monoTimeConst = monoLevelConst = animationsConst =
      qk_vinst::kLiteralConst;
  lastOutput = false;
  std::memset(soundFile, 0, sizeof soundFile);
  monoTime = 0;
  monoLevel = 0;
  Logic = lgSetFlipFlop;
  Pressed = false;
  animatingDown = false;
  animations = kDefaultAnimations;
  // The last step of the default count, 7 of 0 to 7. Together with animatingDown false it means a
  // raised body at rest, so the two counts must be reset as a pair.
  animStep = kDefaultAnimations - 1;
  {
    // The renderer may be reading Value at this moment, hence the lock around a single assignment.
    vi_3dcommon::TInstrumentLock lock(*this);
    Value = false;
  }
  vi_3dcommon::ResetBackgrounds(*this, Backgrounds);
  onOutputId = vi_3dcommon::kNoEvent;
  const std::initializer_list<int> bits = {6, 8, 10, 11, 13, 20};
  vi_3dcommon::SetMaterialDefaults(frameMaterial, "frame", {0.05f, 0.05f, 0.05f, 1},
                                   {0.8f, 0.8f, 0.8f, 1}, {0.8f, 0.8f, 0.8f, 1}, 65, bits);
  vi_3dcommon::SetMaterialDefaults(trueBodyMaterial, "true_body", {0.1f, 0.1f, 0.1f, 1},
                                   {1, 1, 1, 1}, {1, 1, 1, 1}, 65, bits);
  vi_3dcommon::SetMaterialDefaults(falseBodyMaterial, "false_body", {0.1f, 0.1f, 0.1f, 1},
                                   {1, 1, 1, 1}, {1, 1, 1, 1}, 65, bits);
}

// Leaves the scene and drops both timers before anything is freed, so that neither a frame nor a
// tick meets a half-emptied button. The base class comes last because the steps above still use
// the instrument.
void CGLButton::Done() {
  vi_3dcommon::LeaveScene(*this);
  view::ForgetTimerId(this, kAnimationTimer);
  view::ForgetTimerId(this, kMonostableTimer);
  ResetToDefaults();
  for (glview::CMaterial* m : {&frameMaterial, &falseBodyMaterial, &trueBodyMaterial})
    m->DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

bool CGLButton::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kMinSize, kMinSize};
  maximum = {kMaxSize, kMaxSize};
  return true;
}

// Action is where auto_update is carried out and the blink expression evaluated, so the button
// asks for timing when either is in use, even if the base has no need of it.
bool CGLButton::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || autoUpdate || blinkExpr != nullptr;
}

bool CGLButton::GLIsValidName(DWORD name) {
  return name == pickName;
}

glview::CMaterial* CGLButton::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name,
                                {&frameMaterial, &falseBodyMaterial, &trueBodyMaterial});
}

qk_3dm::CMaterialInfo* CGLButton::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&frameMaterial, &falseBodyMaterial, &trueBodyMaterial});
}

// --- The section ------------------------------------------------------------------------------

bool CGLButton::ReadSelf(DWORD high, char* err) {
  // Calls the general instrument base and then resets, so a section read a second time starts from
  // the defaults and an entry left out does not keep its earlier value.
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  ResetToDefaults();
  view::TRect rect{0, 0, kDefaultSize, kDefaultSize};
  vi_3dcommon::TControlFields fields{outputRef, outputIndexExpr, blinkExpr,  autoUpdate,
                                     Receivers, blinkRate,       Backgrounds};
  // Reads the "= value ;" part that follows a boolean keyword and stops at the first piece that
  // fails. The value goes to v, the constant it may come from to ref.
  const auto boolean = [&](BYTE& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadBoolean(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  const bool read = ReadSectionEntries(
      high, err, [&] { return ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h); },
      [&](const char* word) {
        DWORD id = 0;
        if (Is3DSystemKeyword(DWORD(std::strlen(word)), word, id))
          return Read3DSystemKeyword(high, err, id);
        if (Is(word, vi_solid_::kwINIT_VALUE)) {
          BYTE v = 0;
          if (!boolean(v, initValueConst)) return false;
          vi_3dcommon::TInstrumentLock lock(*this);
          // lastOutput follows the initial value, so that the first click is compared with it and
          // not with the reset state.
          Value = lastOutput = v != 0;
          return true;
        }
        if (Is(word, vi_solid_::kwLOGIC)) {
          if (!ReadEqu(high, err)) return false;
          vtape::TToken t;
          if (!ReadToken(high, err, t, true)) return false;
          // Tested before the word is taken, so a number or a string gets the "identifier
          // expected" message rather than "unknown keyword".
          if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
          char logic[vi_frame::kWordHigh + 1] = "";
          if (!ReadIdentifier(high, err, vi_frame::kWordHigh, logic)) return false;
          const char* at = kLogicWords;
          for (DWORD k = 0; k < kLogicCount; ++k) {
            // Takes the length up to the next semicolon or the end of the list. Length and letters
            // must both match, otherwise "set_true" would also fit the start of
            // "set_true_on_press". For the latter, the 17 letters fail against the first three
            // words and match at k = 3, which is lgSetTrueOnPress.
            const std::size_t n = std::strcspn(at, ";");
            if (std::strlen(logic) == n && std::strncmp(logic, at, n) == 0) {
              Logic = k;
              return ReadSemicolon(high, err);
            }
            // Steps over the word and its semicolon; after the last word there is no semicolon,
            // and the pointer stays on the terminating zero.
            at += n + (at[n] != 0 ? 1 : 0);
          }
          return vi_frame::RefuseUnknownKeyword(high, err);
        }
        if (Is(word, vi_solid_::kwMONO_TIME)) {
          double seconds = 0;
          if (!(ReadEqu(high, err) && ReadReal(high, err, true, seconds, monoTimeConst) &&
                ReadSemicolon(high, err)))
            return false;
          // Seconds become milliseconds rounded to the nearest, and the sign is dropped: 0.25
          // gives 250.5 and is stored as 250, while -1.5 is stored as 1500. A time under half a
          // millisecond becomes 0, which means no monostable time.
          const double ms = std::fabs(seconds) * kMsPerSecond + 0.5;
          // A time beyond the timer's word is the longest it holds.
          monoTime = std::isfinite(ms) && ms < double(0xFFFFFFFFu) ? DWORD(ms) : 0xFFFFFFFFu;
          return true;
        }
        if (Is(word, vi_solid_::kwMONO_LEVEL)) return boolean(monoLevel, monoLevelConst);
        if (Is(word, vi_solid_::kwSOUND)) {
          char name[kFileHigh + 1] = "";
          if (!ReadEquFile(high, err, kFileHigh, name, soundConst)) return false;
          name[kFileHigh] = '\0';
          // The full path when the redirection finds the file; the name is
          // only ever handed to the wave player.
          char found[kFileHigh + 1] = "";
          if (PRed != nullptr && name[0] != '\0' &&
              PRed->GetFullPath(rtbase::StrLength(kFileHigh, name), name, kFileHigh, found))
            rtbase::StrAssign(kFileHigh, soundFile, rtbase::StrLength(kFileHigh, found), found);
          else
            rtbase::StrAssign(kFileHigh, soundFile, rtbase::StrLength(kFileHigh, name), name);
          return true;
        }
        if (Is(word, vi_solid_::kwANIMATIONS))
          return ReadEqu(high, err) && ReadCardinal(high, err, true, animations, animationsConst) &&
                 ReadSemicolon(high, err);
        // Tells a word that is not a control entry apart from a control entry that failed to read.
        // In the second case the helper's own message stands, and the unknown identifier message
        // is not put over it.
        bool known = false;
        const bool ok =
            vi_3dcommon::ReadControlEntry(*this, high, err, word, fields, qk_def::vtBoolean, known);
        if (known) return ok;
        return vi_frame::RefuseUnknownIdentifier(high, err);
      });
  if (!read || !FinalizeReadSelf(high, err)) return false;
  vi_3dcommon::FollowOutput(*this, fields);
  // Has to wait until the whole section is read, because the entries may come in any order and
  // this step uses the final Value and animations.
  SetRectAndBindEvents(rect);
  return true;
}

void CGLButton::SetRectAndBindEvents(const view::TRect& rect) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    lastOutput = Value;
  }
  // Puts the body at rest for the count just read: 8 gives step 7. The test for zero matters
  // because animations is unsigned and 0 - 1 would wrap to the largest number.
  animStep = animations > 0 ? animations - 1 : 0;
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kEventSignatures, &onOutputId, 1);
}

void CGLButton::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  // The parts other than the button's own show just the backgrounds here; the keyword entries
  // further down are for its own part alone.
  if (part != vi_3dcommon::kPartOwn) {
    vi_3dcommon::TValueSection shown;
    shown.Backgrounds = Backgrounds;
    vi_3dcommon::DescribeValueSection(*this, e, part, shown, false, nullptr);
    return;
  }
  using vi_frame::TextHigh;
  using namespace vi_solid_;
  DescribeKeywordEquDataElement(e, TextHigh(qk_3d_::kwOUTPUT), qk_3d_::kwOUTPUT,
                                TextHigh(qk_3d_::kwOUTPUTc), qk_3d_::kwOUTPUTc, outputRef,
                                outputIndexExpr, 0x170010 | 1);
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, blinkExpr);
  DescribeBlinkRate(e, 0, "", blinkRate);
  DescribeKeywordEquBoolean(e, TextHigh(kwINIT_VALUE), kwINIT_VALUE, TextHigh(kwINIT_VALUEc),
                            kwINIT_VALUEc, Value, Value, initValueConst);
  DescribeKeywordEquSound(e, TextHigh(kwSOUND), kwSOUND, TextHigh(kwSOUNDc), kwSOUNDc, kFileHigh,
                          soundFile, soundConst);
  // The argument before the value says whether it differs from what ResetToDefaults sets; the same
  // holds for the monostable time, its level and the animation count. A changed default must be
  // changed in both places.
  DescribeKeywordEquIdentifier(e, TextHigh(kwLOGIC), kwLOGIC, TextHigh(kwLOGICc), kwLOGICc,
                               Logic != lgSetFlipFlop, Logic, qk_err::High(kLogicWords),
                               kLogicWords);
  DescribeKeywordEquTimeMS(e, TextHigh(kwMONO_TIME), kwMONO_TIME, TextHigh(kwMONO_TIMEc),
                           kwMONO_TIMEc, monoTime != 0, monoTime, monoTimeConst);
  DescribeKeywordEquBoolean(e, TextHigh(kwMONO_LEVEL), kwMONO_LEVEL, TextHigh(kwMONO_LEVELc),
                            kwMONO_LEVELc, monoLevel != 0, monoLevel != 0, monoLevelConst);
  DescribeKeywordEquReceivers(e, TextHigh(qk_3d_::kwRECEIVERS), qk_3d_::kwRECEIVERS,
                              TextHigh(qk_3d_::kwRECEIVERSc), qk_3d_::kwRECEIVERSc, &Receivers);
  DescribeFlag(e, TextHigh(qk_3d_::kwAUTO_UPDATE), qk_3d_::kwAUTO_UPDATE,
               TextHigh(qk_3d_::kwAUTO_UPDATEc), qk_3d_::kwAUTO_UPDATEc, autoUpdate);
  DescribeKeywordEquCardinal(e, TextHigh(kwANIMATIONS), kwANIMATIONS, TextHigh(kwANIMATIONSc),
                             kwANIMATIONSc, animations != kDefaultAnimations, animations,
                             animationsConst);
  vi_3dcommon::DescribeColorGroups(*this, e, Backgrounds);
}

void CGLButton::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kEventSignatures, kEventParameters, &onOutputId, 1);
}

// --- Values and colours -----------------------------------------------------------------------

void CGLButton::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                   bool callEvents) {
  // SetOutput takes a value it may pass on to an event procedure, so it works on a copy and the
  // caller's value stays as it was.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetOutput(copy, setOutput, callReceivers, callEvents, true);
  qk_def::DoneValue(&copy);
}

void CGLButton::InstrumentGetValue(qk_def::TValue* out) {
  if (out == nullptr) return;
  vi_3dcommon::TInstrumentLock lock(*this);
  qk_def::SetValueBoolean(out, Value ? 1 : 0);
}

void CGLButton::GetOutputElementValue(qk_def::TValue* value) {
  // Set to false beforehand, so that the value is a defined boolean even if the element supplies
  // nothing.
  qk_def::SetValueBoolean(value, 0);
  GetDataElement(outputRef, outputIndexExpr, value);
}

void CGLButton::InstrumentUpdate(bool setOutput, bool callReceivers, bool callEvents) {
  qk_def::TValue v{};
  GetOutputElementValue(&v);
  // An element of another type counts as false.
  const bool on = v.Type == qk_def::vtBoolean && v.Boolean != 0;
  {
    // Stored before the event is called, so a procedure that asks the button for its value during
    // an update already gets the new one.
    vi_3dcommon::TInstrumentLock lock(*this);
    Value = on;
  }
  qk_def::DoneValue(&v);
  qk_def::SetValueBoolean(&v, on ? 1 : 0);
  InstrumentSetValue(v, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&v);
}

void CGLButton::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_3dcommon::SetColor(*this, Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLButton::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Backgrounds, nameHigh, colorName, blink);
}

void CGLButton::Blink(bool on) {
  vi_3dcommon::Blink(*this, Backgrounds, on);
}

void CGLButton::Action(DWORD reasons) {
  qk_vinst::CInstrument::Action(reasons);
  // All three flags are off: the value has just come from the element, so it is neither written
  // back nor announced to receivers or events.
  if (autoUpdate) InstrumentUpdate(false, false, false);
  vi_3dcommon::EvaluateBlink(*this, blinkExpr, blinkRate);
}

// The instrument base's start, not the 3D base's: a button never registers
// a time-step tracker, even as a visual root in mode lock.
bool CGLButton::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!qk_vinst::CInstrument::Initialize(state, errHigh, errBuf)) return false;
  bool on = false;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // The starting value counts as already sent. A first click that leaves it unchanged is
    // therefore no change for Send.
    lastOutput = Value;
    on = Value;
  }
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, on ? 1 : 0);
  // Everything is on for the start: the event is called, the element written, the receivers
  // activated, and the monostable time begins if the button starts at its level.
  SetOutput(v, true, true, true, true);
  qk_def::DoneValue(&v);
  return true;
}

// The timer runs only while the value stands at monoLevel. With monoTime 500 and monoLevel true,
// setting true starts half a second and setting false cancels it. A monoTime of 0 switches the
// function off.
void CGLButton::RearmMonostable() {
  bool armed = false;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    armed = monoTime != 0 && Value == (monoLevel != 0);
  }
  if (armed)
    view::RegisterTimerId(this, monoTime, kMonostableTimer);
  else
    view::ForgetTimerId(this, kMonostableTimer);
}

void CGLButton::SetOutput(qk_def::TValue& value, bool writeOutput, bool callReceivers,
                          bool callEvents, bool restartMono) {
  // A value of another type is dropped here, before any event or output.
  if (value.Type != qk_def::vtBoolean) return;
  if (callEvents) vi_3dcommon::CallEvent(*this, onOutputId, value);
  // Taken after the event call and with the type tested again, so if the procedure changes the
  // value, its result is what gets stored and written.
  const bool on = value.Type == qk_def::vtBoolean && value.Boolean != 0;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    Value = on;
  }
  if (writeOutput) {
    qk_def::TValue out{};
    qk_def::SetValueBoolean(&out, on ? 1 : 0);
    SetDataElement(outputRef, outputIndexExpr, out);
    qk_def::DoneValue(&out);
  }
  // Comes after the store, because RearmMonostable compares the new Value with the level.
  if (restartMono) RearmMonostable();
  if (callReceivers) MultipleInstrumentsException(Receivers, 0);
  InvalidateView();
}

// A value the mouse or the monostable time set: written always, the event
// and the receivers only on a change (or with send_same_data).
void CGLButton::Send(bool on, bool restartMono) {
  // With set_true, the first click on a false button gives true against a lastOutput of false and
  // is sent in full. A second click writes the element again, but calls neither event nor
  // receivers unless sfSendSameData is set.
  const bool send = on != lastOutput || (StateFlags & qk_vinst::sfSendSameData) != 0;
  // Updated before SetOutput, so that a click or timeout handled after this one is compared with
  // the value now going out.
  if (send) lastOutput = on;
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, on ? 1 : 0);
  // The frame pushed here must be popped on the way out, so no return may be put between the two
  // calls.
  PushStackFrame(false);
  SetOutput(v, true, send, send, restartMono);
  PopStackFrame();
  qk_def::DoneValue(&v);
}

// --- The mouse and the timers -----------------------------------------------------------------

void CGLButton::GLProcessMousePick(vcore::TEvent* event, DWORD name, float a, float b) {
  if (event == nullptr || event->Button() != kLeftAlone) return;
  bool changed = false;
  bool on = false;
  if (event->Kind == qk_3d::evMousePress) {
    Pressed = true;
    {
      vi_3dcommon::TInstrumentLock lock(*this);
      // The two on-press logics change the value now and go back on release; the other three leave
      // it alone until the release.
      if (Logic == lgSetTrueOnPress) Value = true;
      if (Logic == lgSetFalseOnPress) Value = false;
      on = Value;
    }
    changed = Logic == lgSetTrueOnPress || Logic == lgSetFalseOnPress;
    animatingDown = true;
    animStep = 0;
    // Asks for the matching release with the same pick name and depths, since the press alone has
    // to be followed by one for the body to rise.
    qk_3d::PMouseUpManager->RegisterWaitingForMouseUp(this, name, a, b);
  } else if (event->Kind == qk_3d::evMouseRelease && Pressed) {
    Pressed = false;
    {
      vi_3dcommon::TInstrumentLock lock(*this);
      // For a flip-flop at false, the press changed nothing and this release makes it true. The
      // default branch is lgSetFalseOnPress, which returns to true.
      switch (Logic) {
      case lgSetTrue:
        Value = true;
        break;
      case lgSetFalse:
        Value = false;
        break;
      case lgSetFlipFlop:
        Value = !Value;
        break;
      case lgSetTrueOnPress:
        Value = false;
        break;
      default:
        Value = true;
        break;
      }
      on = Value;
    }
    // Set for every release, even one that leaves the value as it was; Send then decides about the
    // event and receivers, but the sound plays in any case.
    changed = true;
    animatingDown = false;
    animStep = 0;
  } else {
    return;
  }
  if (changed) {
    if (soundFile[0] != '\0' && qk_main::WavePlayer != nullptr)
      qk_main::WavePlayer->PlayWaveFile(rtbase::StrLength(kFileHigh, soundFile), soundFile, PRed);
    Send(on, true);
  }
  // Fewer than two steps have nothing between rest and pressed: the body
  // jumps and no timer runs.
  if (animations < 2)
    animStep = animations > 0 ? animations - 1 : 0;
  else if (animStep == 0)
    view::RegisterTimerId(this, kAnimationPeriodMs, kAnimationTimer);
  InvalidateView();
}

void CGLButton::ReceiveEvent(vcore::TEvent* event) {
  // Timer events are handled here and do not reach the base class; a null event goes to the base
  // like the other kinds.
  if (event == nullptr || event->Kind != qk_3d::evTimerId) {
    qk_3d::C3DInstrument::ReceiveEvent(event);
    return;
  }
  if (event->Code == kAnimationTimer) {
    const bool shared = Has3DState(qk_3d::s3SyncLockOnCollision) &&
                        !Has3DState(qk_3d::s3SyncLock) && vi_3dcommon::DrawnInPasses(PGroupNode);
    if (shared) qk_3d::EnterSelectCS();
    // The incremented result is kept in step, so the end test below judges the very step this tick
    // made.
    const DWORD step = ++animStep;
    if (shared) qk_3d::LeaveSelectCS();
    ++AnimationTicks;
    // With 8 animations the steps run from 0 to 7, so the seventh tick, about 210 ms after the
    // click, stops the timer. The test for fewer than two comes first because animations - 1 would
    // wrap at 0.
    if (animations < 2 || step >= animations - 1) view::ForgetTimerId(this, kAnimationTimer);
    InvalidateView();
  } else if (event->Code == kMonostableTimer) {
    // Dropped first, so the timeout acts once for each arming.
    view::ForgetTimerId(this, kMonostableTimer);
    bool on = false;
    {
      vi_3dcommon::TInstrumentLock lock(*this);
      // The end of the time gives the opposite of monoLevel. Only the value changes: the body
      // shows its other material but does not move.
      Value = monoLevel == 0;
      on = Value;
    }
    Send(on, false);
  }
}

// --- The scene --------------------------------------------------------------------------------

float CGLButton::TopZ() const {
  const float bodyBaseTop = frameHeight / kBodyRise + frameTop;
  const DWORD steps = animations;
  const float t = steps < 2 ? 1.0f : std::min(1.0f, float(animStep.load()) / float(steps - 1));
  const float h = animatingDown ? frameHeight / kBodyRise - t * frameHeight / 0.75f
                                : -frameHeight / kBodyRise + t * frameHeight / 0.75f;
  return bodyBaseTop + h;
}

void CGLButton::RenderBody(DWORD options, bool on, float topZ) {
  const float X = Space.x, Y = Space.y;
  const float topInsetX = 3 * bevelX, topInsetY = 3 * bevelY;
  const float bodyBaseTop = frameHeight / kBodyRise + frameTop;
  const DWORD steps = animations;
  const float t = steps < 2 ? 1.0f : std::min(1.0f, float(animStep.load()) / float(steps - 1));
  // The angle of the slope normals follows the height: 45 degrees when raised, so they lean
  // outwards, 90 degrees when the top is level with the rim, and 135 degrees when pressed, where
  // the slopes lead down into the body and the normals lean inwards.
  const float phi =
      animatingDown ? float(M_PI / 4 + t * M_PI / 2) : float(3 * M_PI / 4 - t * M_PI / 2);
  const float c = std::cos(phi), s = std::sin(phi);
  // One normal for each side, in the order -y, +x, +y, -x.
  const float slope[4][3] = {{0, -c, s}, {c, 0, s}, {0, c, s}, {-c, 0, s}};
  glFrontFace(GL_CW);
  // The sides are drawn without texture coordinates, so texturing must be off whatever the body's
  // material has switched on.
  glDisable(GL_TEXTURE_2D);
  vi_3dcommon::SideStrip(X - bevelX, Y - bevelY, bodyBaseTop, X - topInsetX, Y - topInsetY, topZ, slope,
                         nullptr);
  vi_3dcommon::SideStrip(X - bevelX, Y - bevelY, frameTop, X - bevelX, Y - bevelY, bodyBaseTop,
                         vi_3dcommon::kWallNormals, nullptr);
  const float qx = X - topInsetX, qy = Y - topInsetY;
  glview::CMaterial& body = on ? trueBodyMaterial : falseBodyMaterial;
  const bool selecting = (options & glview::roSelectRunTime) != 0;
  // The name is loaded just before the top face, after the sides are drawn, so a pick answers to
  // pickName on that face; the 0 loaded afterwards keeps it from later geometry.
  if (selecting) glLoadName(pickName);
  // Selection and geometry-only passes need the shape alone and take the plain quad below.
  if (!selecting && !(options & glview::roGeometryOnly) && body.IsTexture()) {
    glEnable(GL_TEXTURE_2D);
    glNormal3f(0, 0, 1);
    body.GLRenderTexturedQuadXYZ(-qx, -qy, topZ, -qx, qy, topZ, qx, qy, topZ, qx, -qy, topZ, 1, 1);
  } else {
    // Clockwise seen from above, as every front face of the button.
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex3f(-qx, -qy, topZ);
    glVertex3f(-qx, qy, topZ);
    glVertex3f(qx, qy, topZ);
    glVertex3f(qx, -qy, topZ);
    glEnd();
  }
  if (selecting) glLoadName(0);
}

void CGLButton::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode && PGroupNode != nullptr) {
    vi_3dcommon::PrepareOpaqueMaterials(*this, info,
                                        {&frameMaterial, &trueBodyMaterial, &falseBodyMaterial});
    const bool textured = frameMaterial.IsTexture() != 0;
    bool created = false;
    // Built once; the list is kept until GLFreeRCResources. The textured frame has its own key,
    // because its list contains texture coordinates and must not be shared with an untextured
    // button.
    if (frameList == 0) {
      frameList = qk_3d::PDisplayListManager->CreateDisplayList(
          this, kKeyFrame + (textured ? 1 : 0), &created);
      // When the manager returns a list that already exists, it is used as it is and not compiled
      // again.
      if (created && frameList != 0) {
        const float X = Space.x, Y = Space.y;
        const float bevelTex[2] = {0.1f, 0.2f}, wallTex[2] = {0, 0.1f};
        glNewList(frameList, GL_COMPILE);
        glFrontFace(GL_CW);
        vi_3dcommon::SideStrip(X, Y, frameHeight, X - bevelX, Y - bevelY, frameTop,
                               vi_3dcommon::kBevelNormals, textured ? bevelTex : nullptr);
        vi_3dcommon::SideStrip(X, Y, 0, X, Y, frameHeight, vi_3dcommon::kWallNormals,
                               textured ? wallTex : nullptr);
        // The underside runs counter-clockwise seen from above, which is clockwise from below, the
        // side it faces, and so agrees with GL_CW.
        const float corners[4][2] = {{-X, -Y}, {X, -Y}, {X, Y}, {-X, Y}};
        const float tex[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        glBegin(GL_QUADS);
        glNormal3f(0, 0, -1);
        for (int k = 0; k < 4; ++k) {
          if (textured) glTexCoord2fv(tex[k]);
          glVertex3f(corners[k][0], corners[k][1], 0);
        }
        glEnd();
        glEndList();
      }
    }
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLButton::GLFreeRCResources(glview::CRenderInfo* info) {
  // The list is shared, so it is given back through the manager rather than deleted directly in
  // GL.
  if (frameList != 0) qk_3d::PDisplayListManager->DeleteDisplayList(this, &frameList, false);
  for (glview::CMaterial* m : {&frameMaterial, &trueBodyMaterial, &falseBodyMaterial})
    m->DoneGLTexture(info->Options);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLButton::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode || !(options & glview::roSolid)) return;
  const bool coloured = vi_3dcommon::BeginScaledPass(options, kDrawScale);
  bool on = false;
  {
    // One copy serves the whole pass, so the material and the body drawn with it agree even if a
    // click changes Value meanwhile.
    vi_3dcommon::TInstrumentLock lock(*this);
    on = Value;
  }
  glPushMatrix();
  if (coloured) frameMaterial.SetGLMaterial(options, 0, group->TexturingEnables);
  glview::GLCallList(frameList);
  if (coloured)
    (on ? trueBodyMaterial : falseBodyMaterial).SetGLMaterial(options, 0, group->TexturingEnables);
  RenderBody(options, on, TopZ());
  glPopMatrix();
  // The second pop balances the matrix that BeginScaledPass leaves on the stack.
  glPopMatrix();
}

void CGLButton::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                      glview::CShadowVolume** volumes, glview::CGroup* group) {
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  const float X = Space.x, Y = Space.y;
  const float topInsetX = 3 * bevelX, topInsetY = 3 * bevelY;
  const float bodyBaseTop = frameHeight / kBodyRise + frameTop;
  const float topZ = TopZ();
  glPushMatrix();
  glScalef(kDrawScale, kDrawScale, kDrawScale);
  const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // The first call builds vertices, triangles and edges; later calls reuse them and move only the
  // top face, since the connections do not change with the animation.
  if (!ShadowBuilt) {
    v.AllocateVertices(24, 1);
    v.AllocateTriangles(40);
    // Two blocks of 12 vertices with the same layout: the frame at 0 to 11 and the body at 12 to
    // 23. Each has four pairs of lower and upper rim, then four bottom corners. For k = 1 the
    // frame gets 2, 3 and 9, the body 14, 15 and 21.
    const auto put = [&](int i, float x, float y, float z) {
      v.SourceVertices[i] = glview::TVertex{x, y, z};
    };
    for (int k = 0; k < 4; ++k) {
      const float sx = signs[k][0], sy = signs[k][1];
      put(2 * k, sx * X, sy * Y, frameHeight);
      put(2 * k + 1, sx * (X - bevelX), sy * (Y - bevelY), frameTop);
      put(8 + k, sx * X, sy * Y, 0);
      put(12 + 2 * k, sx * (X - bevelX), sy * (Y - bevelY), bodyBaseTop);
      put(13 + 2 * k, sx * (X - topInsetX), sy * (Y - topInsetY), topZ);
      put(20 + k, sx * (X - bevelX), sy * (Y - bevelY), frameTop);
    }
    v.SetButtonTriangles(0, 0);
    // The body's 20 triangles follow the frame's 20, and its vertices start at 12, which uses up
    // the 40 and 24 allocated above.
    v.SetButtonTriangles(20, 12);
    v.SetOccluderKind(0);
    ShadowBuilt = true;
    v.CreateEdgesArray();
  } else {
    for (int k = 0; k < 4; ++k)
      v.SourceVertices[13 + 2 * k].z = topZ;
  }
  // The order counts: the vertices are first taken through the current matrix, with the scale set
  // above, then the light is set, and only then can the edges be judged against both.
  v.UpdateVerticesFromSourceByActualMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  glPopMatrix();
  *volumes = &v;
}

} // namespace vi_solidbut
