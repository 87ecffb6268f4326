// The value logic of the numeric displays (vi_solidptr/ranged.h).
#include "vi_solidptr/ranged.h"

#include <cstring>

#include "qk_3d/render.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidptr {

using vi_3dcommon::kNoEvent;

// Two possible signatures for the fourth method. A derived class hands one of them to the
// constructor, and the segment display takes the cardinal one.
QK_RECORD(SetDecPlacesCardinal, "SetDecPlaces#C");
QK_RECORD(SetDecPlacesNumber, "SetDecPlaces#n");

namespace {

// An event's position here is its index in EventIds, which SetOutput reads through the evOn
// constants, so the table and those constants must change together.
const char* const kRangedEventSignatures[kRangedEventCount] = {
    vi_solid_::procOnRealOutput,    vi_solid_::procOnRealOutputChanged,
    vi_solid_::procOnBelowLowLimit, vi_solid_::procOnAboveHighLimit,
    vi_solid_::procOnBelowRange,    vi_solid_::procOnAboveRange,
};
// Runs parallel to kRangedEventSignatures: entry i names the parameters of signature i.
const char* const kRangedEventParameters[kRangedEventCount] = {
    vi_solid_::procdOnRealOutput,    vi_solid_::procdOnRealOutputChanged,
    vi_solid_::procdOnBelowLowLimit, vi_solid_::procdOnAboveHighLimit,
    vi_solid_::procdOnBelowRange,    vi_solid_::procdOnAboveRange,
};
// The first three methods; the fourth is the class's.
const char* const kRangeMethods[3][2] = {
    {"SetLowLimit#R", "LowLimit"},
    {"SetHighLimit#R", "HighLimit"},
    {"SetRange#RR", "RangeFrom RangeTo"},
};
const char kDecPlacesParameter[] = "DecPlaces";

bool IsWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

} // namespace

// A value equal to either bound comes back unchanged. With 0 to 100, 130 gives 100 and -5 gives 0.
double IntoRange(double v, double from, double to) {
  return v > to ? to : v < from ? from : v;
}

// Only null or not null matters for the switch: with null, the places keyword is neither read nor
// described and no places method is listed. The pointer is read again on later calls, so the
// string must outlive the instrument.
CRangedDisplay::CRangedDisplay(const char* decPlacesSignature)
    : decPlacesSignature_(decPlacesSignature) {}

// The numbers set here are repeated as the default arguments in DescribeRangeEntries; change both
// together.
void CRangedDisplay::ResetRange() {
  vi_3dcommon::Reset(*this, Section);
  // No event fires until SetRectAndBindEvents has bound the ids again.
  for (INT& id : EventIds)
    id = kNoEvent;
  RangeFromConst = RangeToConst = LowLimitConst = HighLimitConst = DecPlacesConst =
      qk_vinst::kLiteralConst;
  {
    // The render thread reads the value, limits and places under this lock, so it can't see a
    // half-reset set.
    vi_3dcommon::TInstrumentLock lock(*this);
    LastValue = DisplayedValue = 0;
    DecPlaces = 2;
    RangeFrom = 0;
    RangeTo = 100;
    LowLimit = 25;
    HighLimit = 75;
  }
  // Makes a display that keeps a shadow of its digits rebuild it.
  ValueChanged = true;
}

bool CRangedDisplay::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kMinViewSize, kMinViewSize};
  maximum = {kMaxViewSize, kMaxViewSize};
  return true;
}

// Action evaluates both expressions, so either one is reason enough to ask for timing, even if the
// base class needs none.
bool CRangedDisplay::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || Section.ValueExpr != nullptr ||
         Section.BlinkExpr != nullptr;
}

// --- The section ------------------------------------------------------------------------------

bool CRangedDisplay::ReadRangeEntry(DWORD high, char* err, const char* word, bool& known) {
  // The three steps stop at the first failure, so a bad number also leaves the semicolon unread.
  const auto real = [&](double& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadReal(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  // Set in advance so that each matching keyword can return its read result directly; a false
  // result with known true means a recognised entry that failed to read.
  known = true;
  if (IsWord(word, vi_solid_::kwRANGE_FROM)) return real(RangeFrom, RangeFromConst);
  if (IsWord(word, vi_solid_::kwRANGE_TO)) return real(RangeTo, RangeToConst);
  if (IsWord(word, vi_solid_::kwLOW_LIMIT)) return real(LowLimit, LowLimitConst);
  if (IsWord(word, vi_solid_::kwHIGH_LIMIT)) return real(HighLimit, HighLimitConst);
  if (decPlacesSignature_ != nullptr && IsWord(word, vi_solid_::kwDEC_PLACES))
    return ReadEqu(high, err) && ReadCardinal(high, err, true, DecPlaces, DecPlacesConst) &&
           ReadSemicolon(high, err);
  // An unknown word is not an error at this level. The true result lets ReadRangedSection offer
  // the word to the class's own entries.
  known = false;
  return true;
}

// The shared section reader walks the text and calls back for words. Range keywords are tried
// first, so an own entry with the same keyword would not be reached. An empty own handler is
// allowed.
bool CRangedDisplay::ReadRangedSection(DWORD high, char* err, view::TRect& rect, bool hasLook,
                                       const vi_3dcommon::TOwnEntry& own) {
  return vi_3dcommon::ReadValueSection(*this, high, err, Section, qk_def::vtLongReal, rect, hasLook,
                          [&](const char* word, bool& known) {
                            const bool ok = ReadRangeEntry(high, err, word, known);
                            if (known || !own) return ok;
                            return own(word, known);
                          });
}

void CRangedDisplay::DescribeRangeEntries(qk_desc::CPropertiesEnumerator* e) {
  using namespace vi_solid_;
  using vi_frame::TextHigh;
  // The v != def argument marks an entry that departs from its default: a LowLimit of 25 gives
  // false, 30 gives true.
  const auto real = [&](const char* kw, const char* hint, double v, double def, DWORD ref) {
    DescribeKeywordEquReal(e, TextHigh(kw), kw, TextHigh(hint), hint, v != def, v, ref);
  };
  real(kwRANGE_FROM, kwRANGE_FROMc, RangeFrom, 0, RangeFromConst);
  real(kwRANGE_TO, kwRANGE_TOc, RangeTo, 100, RangeToConst);
  real(kwLOW_LIMIT, kwLOW_LIMITc, LowLimit, 25, LowLimitConst);
  real(kwHIGH_LIMIT, kwHIGH_LIMITc, HighLimit, 75, HighLimitConst);
  if (decPlacesSignature_ != nullptr)
    DescribeKeywordEquCardinal(e, TextHigh(kwDEC_PLACES), kwDEC_PLACES, TextHigh(kwDEC_PLACESc),
                               kwDEC_PLACESc, DecPlaces != 2, DecPlaces, DecPlacesConst);
}

// Must run after ResetRange, which clears the ids that are bound here.
void CRangedDisplay::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kRangedEventSignatures, EventIds, kRangedEventCount);
}

// --- Procedures -------------------------------------------------------------------------------

void CRangedDisplay::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kRangedEventSignatures, kRangedEventParameters, EventIds,
                 kRangedEventCount);
  DescribeRangeMethods(flags, e);
}

void CRangedDisplay::DescribeRangeMethods(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  // The flags choose what is listed; without dpMethods the range methods are left out.
  if (!(flags & qk_vinst::dpMethods)) return;
  for (const auto& m : kRangeMethods)
    e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(m[0]), m[0],
                 vi_frame::TextHigh(m[1]), m[1]);
  if (decPlacesSignature_ != nullptr)
    e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(decPlacesSignature_),
                 decPlacesSignature_, vi_frame::TextHigh(kDecPlacesParameter), kDecPlacesParameter);
}

// The base class is asked first and its match wins. Otherwise the result is the method's index,
// the same number that Invoke switches on, so the order of kRangeMethods is tied to the prSet
// constants.
DWORD CRangedDisplay::GetIdOfName(DWORD nameHigh, const char* signature, bool strict,
                                  DWORD sigHigh, char* declared) {
  const DWORD id =
      qk_3d::C3DInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD i = 0; i < MethodCount(); ++i) {
    // Indexes 0 to 2 come from the table; index 3 is the signature given to the constructor.
    const char* own = i < 3 ? kRangeMethods[i][0] : decPlacesSignature_;
    if (vi_frame::MatchSignature(own, nameHigh, signature, sigHigh, declared)) return i;
  }
  return qk_vinst::kNoMethod;
}

// Ids from the base class's ranges are passed on, and the rest are handled here. The caller must
// supply as many arguments as the signature names, because only the array pointer is checked.
bool CRangedDisplay::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                            DWORD errHigh, char* errText) {
  // Clears a message left from an earlier call, so a false return below comes with empty text.
  if (errText != nullptr) errText[0] = 0;
  if (methodId >= qk_vinst::kProcedureMethodBase || methodId >= qk_3d::kFirst3DMethod)
    return qk_3d::C3DInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= MethodCount() || arguments == nullptr) return false;
  const auto arg = [arguments](DWORD i) { return qk_expr::ValueToLongReal(arguments[i]); };
  // Paired with PopStackFrame after the switch. Each case must leave by break, since a return
  // would keep the frame pushed.
  PushStackFrame(false);
  switch (methodId) {
  case prSetLowLimit:
    SetLimit(LowLimit, arg(0));
    break;
  case prSetHighLimit:
    SetLimit(HighLimit, arg(0));
    break;
  case prSetRange:
    ApplyRange(arg(0), arg(1));
    break;
  default: {
    // Converted before the lock is taken, which keeps the locked part to one assignment.
    const DWORD places = qk_expr::ValueToCard32(arguments[0]);
    vi_3dcommon::TInstrumentLock lock(*this);
    DecPlaces = places;
    break;
  }
  }
  PopStackFrame();
  return true;
}

// The limit is passed by reference, so one body serves both setters. With a range of 0 to 100, a
// request for 130 stores 100. The lock is released before LimitsChanged runs.
void CRangedDisplay::SetLimit(double& limit, double value) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    limit = IntoRange(value, RangeFrom, RangeTo);
  }
  LimitsChanged();
}

void CRangedDisplay::ApplyRange(double from, double to) {
  // An empty range is ignored and the old one stays in force.
  if (from == to) return;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    RangeFrom = from;
    RangeTo = to;
    // Limits follow the new range but aren't remembered: going from 0..100 to 0..50 turns 25 and
    // 75 into 25 and 50, and widening again leaves 50.
    LowLimit = IntoRange(LowLimit, from, to);
    HighLimit = IntoRange(HighLimit, from, to);
  }
  LimitsChanged();
  // An instrument without an owner has no view to redraw.
  if (PVOwner != nullptr) InvalidateView();
}

// --- Values and colours -----------------------------------------------------------------------

void CRangedDisplay::InstrumentSetValue(const qk_def::TValue& value, bool setOutput,
                                        bool callReceivers, bool callEvents) {
  // SetOutput overwrites its argument with the clamped value, so the caller's const value is
  // copied first and the copy released afterwards.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  // These classes have no receivers; the fourth flag fires the events.
  SetOutput(copy, setOutput, callEvents, callReceivers);
  qk_def::DoneValue(&copy);
}

// Returns the value as shown, after clamping: writing 130 to a 0..100 display makes this return
// 100.
void CRangedDisplay::InstrumentGetValue(qk_def::TValue* out) {
  if (out == nullptr) return;
  vi_3dcommon::TInstrumentLock lock(*this);
  qk_def::SetValueLongReal(out, DisplayedValue);
}

void CRangedDisplay::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                        DWORD color) {
  vi_3dcommon::SetColor(*this, Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CRangedDisplay::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Section.Backgrounds, nameHigh, colorName, blink);
}

void CRangedDisplay::Blink(bool on) {
  vi_3dcommon::Blink(*this, Section.Backgrounds, on);
}

void CRangedDisplay::Action(DWORD reasons) {
  qk_3d::C3DInstrument::Action(reasons);
  if (Section.ValueExpr != nullptr) {
    qk_def::TValue v{};
    // If the evaluation fails, the display keeps its last value; v is released either way.
    if (vi_3dcommon::Evaluate(*this, Section.ValueExpr, qk_def::vtLongReal, v)) SetOutput(v, true, true, true);
    qk_def::DoneValue(&v);
  }
  vi_3dcommon::EvaluateBlink(*this, Section.BlinkExpr, Section.BlinkRate);
}

// Every new value passes through here: snapshot, events, clamping, display, output element,
// redraw. A value that isn't a long real is dropped without an event or a redraw.
void CRangedDisplay::SetOutput(qk_def::TValue& value, bool writeElement, bool callEvents, bool) {
  if (value.Type != qk_def::vtLongReal) return;
  double shown = 0, low = 0, high = 0, from = 0, to = 0;
  {
    // The copies let the events below fire with the lock released, since an event procedure may
    // call a setter that takes it.
    vi_3dcommon::TInstrumentLock lock(*this);
    shown = DisplayedValue;
    low = LowLimit;
    high = HighLimit;
    from = RangeFrom;
    to = RangeTo;
  }
  if (callEvents) {
    vi_3dcommon::CallEvent(*this, EventIds[evOnOutput], value);
    if (value.LongReal != LastValue) vi_3dcommon::CallEvent(*this, EventIds[evOnOutputChanged], value);
    // The limits are decided on the value shown before this update; the
    // events get the new value.
    qk_def::TValue argument{};
    // Both limits are inclusive, as in the segment display's choice of material. With a low limit
    // of 25, a shown 20 and a new 50, the low event fires with 50.
    if (!(shown > low) && EventIds[evOnBelowLowLimit] != kNoEvent) {
      qk_def::SetValueLongReal(&argument, value.LongReal);
      vi_3dcommon::CallEvent(*this, EventIds[evOnBelowLowLimit], argument);
    } else if (shown >= high && EventIds[evOnAboveHighLimit] != kNoEvent) {
      qk_def::SetValueLongReal(&argument, value.LongReal);
      vi_3dcommon::CallEvent(*this, EventIds[evOnAboveHighLimit], argument);
    }
    qk_def::DoneValue(&argument);
    // The range, unlike the limits, is tested against the new value. An input of 130 on 0..100
    // sends 130 to the event, then value becomes 100.
    if (value.LongReal > to) {
      qk_def::SetValueLongReal(&argument, value.LongReal);
      vi_3dcommon::CallEvent(*this, EventIds[evOnAboveRange], argument);
      qk_def::SetValueLongReal(&value, to);
    } else if (value.LongReal < from) {
      qk_def::SetValueLongReal(&argument, value.LongReal);
      vi_3dcommon::CallEvent(*this, EventIds[evOnBelowRange], argument);
      qk_def::SetValueLongReal(&value, from);
    }
    qk_def::DoneValue(&argument);
  }
  double v = 0;
  {
    // Clamps again with the current range, for calls made without events and for a range that an
    // event procedure has just changed.
    vi_3dcommon::TInstrumentLock lock(*this);
    v = IntoRange(value.LongReal, RangeFrom, RangeTo);
  }
  qk_def::SetValueLongReal(&value, v);
  StoreShown(v);
  // The element receives the clamped value, not the input.
  if (writeElement) SetDataElement(Section.OutputElement, Section.IndexExpr, value);
  // LastValue moves only now, because the changed event above compares against the previous one.
  if (v != LastValue) {
    LastValue = v;
    ValueChanged = true;
  }
  InvalidateView();
}

// The lambda captures v by reference, so HandOver has to run it before this method returns.
void CRangedDisplay::StoreShown(double v) {
  vi_3dcommon::HandOver(*this, !vi_3dcommon::DrawnInPasses(ValueGroup()), [&] { DisplayedValue = v; });
}

// Brings the shown value level with the last output before the base class updates. The lock is
// confined to the inner block and is free again when the base is called.
void CRangedDisplay::UpdatePaintData(bool invalidate, bool locked) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    DisplayedValue = LastValue;
  }
  qk_3d::C3DInstrument::UpdatePaintData(invalidate, locked);
}

} // namespace vi_solidptr
