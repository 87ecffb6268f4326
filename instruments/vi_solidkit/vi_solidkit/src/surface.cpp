// The frame of the surface instruments (vi_solidkit/surface.h).
#include "vi_solidkit/surface.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "glviewext/glviewext.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/engine.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "vi_frame/reading.h"
#include "vi_solidkit_/vocabulary.h"
#include "views/view.h"

namespace vi_solidkit {

namespace {

// The comparison is exact and case sensitive: "Time_Step" is not "time_step".
bool IsSurfaceWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

constexpr double kMsPerSecond = 1000.0;
constexpr INT kMinimumSize = 10;
// The largest signed 32-bit value, so in effect the size has no upper limit.
constexpr INT kMaximumSize = 0x7FFFFFFF;

} // namespace

// The decision is kept in held_ and not taken again in the destructor, so the lock is released
// exactly when it was taken, even if RenderIdleEvent changes within the scope.
TSelectLock::TSelectLock(const qk_3d::C3DInstrument& instrument)
    : held_(instrument.RenderIdleEvent != nullptr) {
  if (held_) qk_3d::EnterSelectCS();
}

TSelectLock::~TSelectLock() {
  if (held_) qk_3d::LeaveSelectCS();
}

// EndSphereMap calls glActiveTextureARB without testing it, so a true result here is the
// precondition for using the sphere map pair.
bool HasMultitexture() {
  return glviewext::glviewext_GL_ARB_multitexture && glviewext::glActiveTextureARB != nullptr;
}

void BeginSphereMap(glview::CMaterial& map, DWORD options, DWORD units) {
  // Comes first because OpenGL keeps coordinate generation per texture unit: the calls below act
  // on whichever unit is active.
  map.SetGLMaterial(options, 0, units);
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
}

void EndSphereMap(glview::CMaterial& map) {
  // The map's unit is selected before the disables, which would otherwise switch off texturing on
  // another unit. It is still the active unit on return.
  glviewext::glActiveTextureARB(map.TextureUnit);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
}

// Adding 0.5 before floor rounds to the nearest: 0.0404 s gives 40.9 and so 40 ms, -0.25 s gives
// 250 ms, and 0.0004 s gives 0. The range is tested before the cast, as converting a double that
// does not fit a DWORD is undefined; infinity and NaN also end as 0xFFFFFFFF.
DWORD TimeStepMs(double seconds) {
  const double ms = std::floor(std::fabs(seconds) * kMsPerSecond + 0.5);
  return std::isfinite(ms) && ms < double(0xFFFFFFFFu) ? DWORD(ms) : 0xFFFFFFFFu;
}

bool ReadEquTimeStep(qk_3d::C3DInstrument& i, DWORD high, char* err, DWORD& ms, DWORD& constRef) {
  double seconds = 0;
  if (!(i.ReadEqu(high, err) && i.ReadReal(high, err, true, seconds, constRef) &&
        i.ReadSemicolon(high, err)))
    return false;
  // Reached only after the semicolon was read, so a failed entry leaves the previous ms in place.
  ms = TimeStepMs(seconds);
  return true;
}

// Class is a reference, so cls must outlive the instrument. ResetOwn is pure virtual and cannot be
// dispatched from this constructor; timeStep stays 0 until ResetSurface runs.
CSurfaceInstrument::CSurfaceInstrument(const TSurfaceClass& cls) : Class(cls) {
  vi_3dcommon::SetClassDefaults(*this, kSurfaceSystemMethods, cls.Space, cls.Width, cls.Height);
  // Each set bit of the mask becomes one 3D state number: a mask of 0x5 sets states 0 and 2.
  for (DWORD bit = 0; bit < 32; ++bit)
    if ((cls.Options3D >> bit) & 1u) Set3DState(bit);
  Backgrounds.DefaultNormal = kDefaultBackground;
  Backgrounds.DefaultBlink = kDefaultBlinkBackground;
}

void CSurfaceInstrument::ResetSurface() {
  // ReadSelf depends on the pointer being null after a reset, because it takes a non-null one for
  // a second blink entry.
  if (blinkExpression != nullptr) FreeExpression(blinkExpression);
  vi_3dcommon::ResetBackgrounds(*this, Backgrounds);
  blinkRate = qk_vinst::kBlinkNormal;
  timeStep = Class.DefaultTimeStepMs;
  timeStepConst = qk_vinst::kLiteralConst;
  // Runs last so that a class can replace the shared defaults set above.
  ResetOwn();
}

// Either sign is enough; without a compiler only sfReady counts.
bool CSurfaceInstrument::InRunMode() const {
  return (StateFlags & qk_vinst::sfReady) != 0 ||
         (PCompiler != nullptr && (PCompiler->Flags & qk_expr::efRunTime) != 0);
}

// The order matters: ticks are stopped and the scene is left before the expression and the
// materials they could use are freed, and the base is closed last. ResetOwn and DisposeMaterials
// are virtual, so this must run while the derived object still exists, not from the base
// destructor.
void CSurfaceInstrument::Done() {
  if (TimerRegistered) view::ForgetTimer(this);
  TimerRegistered = false;
  vi_3dcommon::LeaveScene(*this);
  ResetSurface();
  DisposeMaterials();
  qk_3d::C3DInstrument::Done();
}

// --- The section ------------------------------------------------------------------------------

bool CSurfaceInstrument::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Resetting before the entries are read gives every entry the section omits its default, not a
  // value from an earlier reading.
  ResetSurface();
  view::TRect rect{kDefaultX, kDefaultY, Class.Width, Class.Height};
  const bool read = ReadSectionEntries(
      high, err, [&] { return ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h); },
      [&](const char* word) {
        DWORD id = 0;
        // The order of the tests sets precedence: 3D system words win over the shared words, and
        // those over the class's own entries.
        if (Is3DSystemKeyword(DWORD(std::strlen(word)), word, id))
          return Read3DSystemKeyword(high, err, id);
        if (IsSurfaceWord(word, qk_3d_::kwBLINK_RATE)) return ReadEquBlinkRate(high, err, blinkRate);
        if (IsSurfaceWord(word, qk_3d_::kwBLINK)) {
          // Only blink is refused when repeated here; a second blink_rate or time_step simply
          // overwrites the first.
          if (blinkExpression != nullptr) return vi_frame::RefuseRedefined(high, err);
          return ReadEquExpression(high, err, blinkExpression, qk_def::vtBoolean);
        }
        if (IsSurfaceWord(word, vi_solidkit_::kwTIME_STEP))
          return ReadEquTimeStep(*this, high, err, timeStep, timeStepConst);
        bool known = false;
        // The result counts only if known came back true. This runs before the "colors" test, so a
        // class may take that word over.
        const bool ok = ReadOwnEntry(high, err, word, known);
        if (known) return ok;
        if (IsSurfaceWord(word, qk_3d_::kwCOLORS)) return ReadColors(high, err);
        return vi_frame::RefuseUnknownIdentifier(high, err);
      });
  // The rectangle is applied only after both reading and finalizing succeeded; a failed section
  // never reaches BuildSelf.
  if (!read || !FinalizeReadSelf(high, err)) return false;
  BuildSelf(rect);
  return true;
}

// "colors ; background = c ; end_colors ;": another identifier in the
// block is passed over.
bool CSurfaceInstrument::ReadColors(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  // Left only by end_colors or a failed read. If background occurs twice, the last one stays.
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (IsSurfaceWord(word, qk_3d_::kwEND_COLORS)) return ReadSemicolon(high, err);
    if (!IsSurfaceWord(word, qk_3d_::kwBACKGROUND)) continue;
    DWORD color = Backgrounds.Normal;
    if (!ReadEquColor(high, err, color)) return false;
    // Taken after the colour is parsed into a local, so the render thread waits only for the store
    // and the display update, not for the reader.
    vi_3dcommon::TInstrumentLock lock(*this);
    Backgrounds.Normal = color;
    vi_3dcommon::ShowColor(*this, Backgrounds.Current());
  }
}

void CSurfaceInstrument::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  // The timer starts only in run mode, so an instrument being edited stands still. TimerRegistered
  // records this for Done, which forgets only a timer that was registered.
  if (InRunMode() && Animated()) {
    view::RegisterTimer(this, timeStep);
    TimerRegistered = true;
  }
}

void CSurfaceInstrument::BuildSelf(const view::TRect& rect) {
  NewRect(rect);
}

// --- The inspector ----------------------------------------------------------------------------

void CSurfaceInstrument::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  using vi_frame::TextHigh;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  // The colour pages hold just the background and return; blink, the class's entries and the
  // colour groups belong to the own page below.
  if (part == vi_3dcommon::kPartColors || part == vi_3dcommon::kPartBlinkColors) {
    const bool blink = part == vi_3dcommon::kPartBlinkColors;
    DescribeKeywordEquColor(e, TextHigh(qk_3d_::kwBACKGROUND), qk_3d_::kwBACKGROUND,
                            TextHigh(qk_3d_::kwBACKGROUNDc), qk_3d_::kwBACKGROUNDc,
                            blink ? Backgrounds.Blink : Backgrounds.Normal,
                            blink ? Backgrounds.DefaultBlink : Backgrounds.DefaultNormal);
    return;
  }
  if (part != vi_3dcommon::kPartOwn) return;
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, blinkExpression);
  DescribeBlinkRate(e, 0, "", blinkRate);
  DescribeOwn(e);
  vi_3dcommon::DescribeColorGroups(*this, e, Backgrounds);
}

// --- Colours, blinking and the timer ----------------------------------------------------------

void CSurfaceInstrument::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                            DWORD color) {
  vi_3dcommon::SetColor(*this, Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CSurfaceInstrument::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Backgrounds, nameHigh, colorName, blink);
}

void CSurfaceInstrument::Blink(bool on) {
  vi_3dcommon::Blink(*this, Backgrounds, on);
}

bool CSurfaceInstrument::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || blinkExpression != nullptr;
}

void CSurfaceInstrument::Action(DWORD) {
  // The base's group expressions are not evaluated here.
  StateFlags &= ~qk_vinst::sfPrepared;
  if (blinkExpression != nullptr) {
    qk_def::TValue v{};
    EvaluateExpression(blinkExpression, qk_def::vtBoolean, v);
    const bool boolean = v.Type == qk_def::vtBoolean;
    // The flag is copied out before DoneValue disposes of the value it comes from.
    const bool on = boolean && v.Boolean != 0;
    qk_def::DoneValue(&v);
    // A result that is not boolean leaves blinking as it was and also skips the InvalidateView
    // below.
    if (!boolean) return;
    if (on)
      RegisterBlinking(blinkRate);
    else
      ForgetBlinking();
  }
  InvalidateView();
}

bool CSurfaceInstrument::StepsHeld() {
  // Without a group node nothing is held. With one, state bits 0x80 hold the animation and 0x40 do
  // not.
  return PGroupNode != nullptr && ((PGroupNode->StateBits >> kStepsHeldStateBit) & 1u) != 0;
}

void CSurfaceInstrument::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == kTimerEvent) {
    // A held tick neither steps nor repaints, but the event still goes on to the base.
    if (!StepsHeld()) {
      Step();
      InvalidateView();
    }
  }
  qk_3d::C3DInstrument::ReceiveEvent(event);
}

bool CSurfaceInstrument::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kMinimumSize, kMinimumSize};
  maximum = {kMaximumSize, kMaximumSize};
  return true;
}

} // namespace vi_solidkit
