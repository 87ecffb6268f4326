// gl_pointer (vi_solidptr/pointer.h): construction and reset, the section,
// the inspector's entries, the methods and events, the colours and
// blinking, and the value update. The scene is in pointer_scene.cpp.
#include "vi_solidptr/pointer.h"

#include <cmath>
#include <cstring>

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

struct TMethod {
  const char* Signature;
  const char* Parameters;
};
const TMethod kMethods[kMethodCount] = {
    {"SetLowLimit#R", "LowLimit"},
    {"SetHighLimit#R", "HighLimit"},
    {"SetRange#RR", "RangeFrom RangeTo"},
    {"SetDecPlaces#C", "DecPlaces"},
};
const char* const kEventSignatures[kEventCount] = {
    vi_solid_::procOnRealOutput,    vi_solid_::procOnRealOutputChanged,
    vi_solid_::procOnBelowLowLimit, vi_solid_::procOnAboveHighLimit,
    vi_solid_::procOnBelowRange,    vi_solid_::procOnAboveRange,
};
const char* const kEventParameters[kEventCount] = {
    vi_solid_::procdOnRealOutput,    vi_solid_::procdOnRealOutputChanged,
    vi_solid_::procdOnBelowLowLimit, vi_solid_::procdOnAboveHighLimit,
    vi_solid_::procdOnBelowRange,    vi_solid_::procdOnAboveRange,
};

// The system method groups of the instrument base the class offers.
constexpr DWORD kSystemMethods = 0x2B8D;
constexpr INT kMinSize = 10;
constexpr INT kMaxSize = 0x7FFFFFFF;

int gInitRuns = 0;

// The palette page: look_1 and look_2, pictures 105 and 106.
const DWORD kPictures[] = {105, 106};
void SetLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLPointer*>(instrument)->Section.Look = index;
}
const vi_3dcommon::TPaletteTable kPalette = {
    vi_solid::kwGL_POINTER,  2,      kPictures, 100, 100, &vi_solid::HThisDLLInstance,
    vi_solid_::txJPEGBinary, SetLook};

bool Is(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

double IntoRange(double v, double from, double to) {
  return v > to ? to : v < from ? from : v;
}

} // namespace

INT TickCount(INT width) {
  INT n = width / 6;
  if (n % 2 != 0) --n;
  if (n != 0) ++n;
  return n;
}

double ValueAngle(double value, double from, double to) {
  constexpr double kStart = 3 * M_PI / 4;
  // An empty range (the reader accepts range_from = range_to) stands at
  // its start rather than dividing by zero.
  if (!(to != from)) return kStart;
  return kStart - (value - from) * (M_PI / 2) / (to - from);
}

qk_vinst::CInstrument* MakeGLPointer() {
  return new (std::nothrow) CGLPointer;
}

qk_pal::CAbstractPaletteNode* MakeGLPointerPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kPalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_3d::Init_();
  qk_3dm::Init_();
}

CGLPointer::CGLPointer() {
  vi_3dcommon::SetClassDefaults(*this, kSystemMethods, kExtent, kDefaultSize);
  ResetDefaults();
}

void CGLPointer::ResetDefaults() {
  vi_3dcommon::Reset(*this, Section);
  for (INT& id : EventIds)
    id = vi_3dcommon::kNoEvent;
  RangeFromConst = RangeToConst = LowLimitConst = HighLimitConst = DecPlacesConst =
      qk_vinst::kLiteralConst;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    LastValue = DisplayedValue = 0;
    DecPlaces = 2;
    RangeFrom = 0;
    RangeTo = 100;
    LowLimit = 25;
    HighLimit = 75;
  }
  ValueChanged = true;
  for (glview::CShadowVolume* v :
       {&LowVolume, &CenterVolume, &HighVolume, &ArmVolume, &DisplayVolume})
    v->DisposeData();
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
  DropZones();
}

void CGLPointer::Done() {
  PrepareForDone();
  ResetDefaults();
  for (glview::CMaterial* m :
       {&PointerMaterial, &ScaleMaterial, &LowMaterial, &CenterMaterial, &HighMaterial})
    m->DisposeData(0);
  ScaleGroup = LowGroup = CenterGroup = HighGroup = ArmGroup = DisplayGroup = nullptr;
  qk_3d::C3DInstrument::Done();
}

void CGLPointer::InitInstrument() {
  qk_3d::C3DInstrument::InitInstrument();
  CreateGroups();
}

bool CGLPointer::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kMinSize, kMinSize};
  maximum = {kMaxSize, kMaxSize};
  return true;
}

bool CGLPointer::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || Section.ValueExpr != nullptr ||
         Section.BlinkExpr != nullptr;
}

// --- The section ------------------------------------------------------------------------------

bool CGLPointer::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  ResetDefaults();
  view::TRect rect{0, 0, kDefaultSize, kDefaultSize};
  const auto real = [&](double& v, DWORD& ref) {
    return ReadEqu(high, err) && ReadReal(high, err, true, v, ref) && ReadSemicolon(high, err);
  };
  const bool read = vi_3dcommon::ReadValueSection(
      *this, high, err, Section, qk_def::vtLongReal, rect, true,
      [&](const char* word, bool& known) {
        known = true;
        if (Is(word, vi_solid_::kwRANGE_FROM)) return real(RangeFrom, RangeFromConst);
        if (Is(word, vi_solid_::kwRANGE_TO)) return real(RangeTo, RangeToConst);
        if (Is(word, vi_solid_::kwLOW_LIMIT)) return real(LowLimit, LowLimitConst);
        if (Is(word, vi_solid_::kwHIGH_LIMIT)) return real(HighLimit, HighLimitConst);
        if (Is(word, vi_solid_::kwDEC_PLACES))
          return ReadEqu(high, err) && ReadCardinal(high, err, true, DecPlaces, DecPlacesConst) &&
                 ReadSemicolon(high, err);
        known = false;
        return true;
      });
  if (!read) return false;
  SetRectAndBindEvents(rect);
  return true;
}

void CGLPointer::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kEventSignatures, EventIds, kEventCount);
}

void CGLPointer::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  using vi_frame::TextHigh;
  vi_3dcommon::DescribeValueSection(*this, e, part, Section, true, [&] {
    using namespace vi_solid_;
    const auto real = [&](const char* kw, const char* hint, double v, double def, DWORD ref) {
      DescribeKeywordEquReal(e, TextHigh(kw), kw, TextHigh(hint), hint, v != def, v, ref);
    };
    real(kwRANGE_FROM, kwRANGE_FROMc, RangeFrom, 0, RangeFromConst);
    real(kwRANGE_TO, kwRANGE_TOc, RangeTo, 100, RangeToConst);
    real(kwLOW_LIMIT, kwLOW_LIMITc, LowLimit, 25, LowLimitConst);
    real(kwHIGH_LIMIT, kwHIGH_LIMITc, HighLimit, 75, HighLimitConst);
    DescribeKeywordEquCardinal(e, TextHigh(kwDEC_PLACES), kwDEC_PLACES, TextHigh(kwDEC_PLACESc),
                               kwDEC_PLACESc, DecPlaces != 2, DecPlaces, DecPlacesConst);
  });
}

// --- Procedures -------------------------------------------------------------------------------

void CGLPointer::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kEventSignatures, kEventParameters, EventIds, kEventCount);
  if (flags & qk_vinst::dpMethods)
    for (const TMethod& m : kMethods)
      e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(m.Signature), m.Signature,
                   vi_frame::TextHigh(m.Parameters), m.Parameters);
}

DWORD CGLPointer::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                              char* declared) {
  const DWORD id =
      qk_3d::C3DInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD i = 0; i < kMethodCount; ++i)
    if (vi_frame::MatchSignature(kMethods[i].Signature, nameHigh, signature, sigHigh, declared))
      return i;
  return qk_vinst::kNoMethod;
}

bool CGLPointer::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                        DWORD errHigh, char* errText) {
  if (errText != nullptr) errText[0] = 0;
  if (methodId >= qk_vinst::kProcedureMethodBase || methodId >= qk_3d::kFirst3DMethod)
    return qk_3d::C3DInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kMethodCount || arguments == nullptr) return false;
  const auto arg = [arguments](DWORD i) { return qk_expr::ValueToLongReal(arguments[i]); };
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
    const DWORD places = qk_expr::ValueToCard32(arguments[0]);
    vi_3dcommon::TInstrumentLock lock(*this);
    DecPlaces = places;
    break;
  }
  }
  PopStackFrame();
  return true;
}

void CGLPointer::SetLimit(double& limit, double value) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    limit = IntoRange(value, RangeFrom, RangeTo);
  }
  DropZones();
}

void CGLPointer::ApplyRange(double from, double to) {
  if (from == to) return;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    RangeFrom = from;
    RangeTo = to;
    LowLimit = IntoRange(LowLimit, from, to);
    HighLimit = IntoRange(HighLimit, from, to);
  }
  DropZones();
  if (PVOwner != nullptr) InvalidateView();
}

// --- Values and colours -----------------------------------------------------------------------

void CGLPointer::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                    bool callEvents) {
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  // The instrument has no receivers; the fourth flag fires the events.
  SetOutput(copy, setOutput, callEvents, callReceivers);
  qk_def::DoneValue(&copy);
}

void CGLPointer::InstrumentGetValue(qk_def::TValue* out) {
  if (out == nullptr) return;
  vi_3dcommon::TInstrumentLock lock(*this);
  qk_def::SetValueLongReal(out, DisplayedValue);
}

void CGLPointer::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                    DWORD color) {
  vi_3dcommon::SetColor(*this, Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLPointer::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Section.Backgrounds, nameHigh, colorName, blink);
}

void CGLPointer::Blink(bool on) {
  vi_3dcommon::Blink(*this, Section.Backgrounds, on);
}

void CGLPointer::Action(DWORD reasons) {
  qk_3d::C3DInstrument::Action(reasons);
  if (Section.ValueExpr != nullptr) {
    qk_def::TValue v{};
    if (vi_3dcommon::Evaluate(*this, Section.ValueExpr, qk_def::vtLongReal, v))
      SetOutput(v, true, true, true);
    qk_def::DoneValue(&v);
  }
  vi_3dcommon::EvaluateBlink(*this, Section.BlinkExpr, Section.BlinkRate);
}

void CGLPointer::SetOutput(qk_def::TValue& value, bool writeElement, bool callEvents, bool) {
  if (value.Type != qk_def::vtLongReal) return;
  double shown = 0, low = 0, high = 0, from = 0, to = 0;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    shown = DisplayedValue;
    low = LowLimit;
    high = HighLimit;
    from = RangeFrom;
    to = RangeTo;
  }
  if (callEvents) {
    vi_3dcommon::CallEvent(*this, EventIds[evOnOutput], value);
    if (value.LongReal != LastValue)
      vi_3dcommon::CallEvent(*this, EventIds[evOnOutputChanged], value);
    // The limits are decided on the value shown before this update; the
    // events get the new value.
    qk_def::TValue argument{};
    if (!(shown > low) && EventIds[evOnBelowLowLimit] != vi_3dcommon::kNoEvent) {
      qk_def::SetValueLongReal(&argument, value.LongReal);
      vi_3dcommon::CallEvent(*this, EventIds[evOnBelowLowLimit], argument);
    } else if (shown >= high && EventIds[evOnAboveHighLimit] != vi_3dcommon::kNoEvent) {
      qk_def::SetValueLongReal(&argument, value.LongReal);
      vi_3dcommon::CallEvent(*this, EventIds[evOnAboveHighLimit], argument);
    }
    qk_def::DoneValue(&argument);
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
    vi_3dcommon::TInstrumentLock lock(*this);
    v = IntoRange(value.LongReal, RangeFrom, RangeTo);
  }
  qk_def::SetValueLongReal(&value, v);
  vi_3dcommon::HandOver(*this, !vi_3dcommon::DrawnInPasses(ArmGroup), [&] { DisplayedValue = v; });
  if (writeElement) SetDataElement(Section.OutputElement, Section.IndexExpr, value);
  if (v != LastValue) {
    LastValue = v;
    ValueChanged = true;
  }
  InvalidateView();
}

void CGLPointer::UpdatePaintData(bool invalidate, bool locked) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    DisplayedValue = LastValue;
  }
  qk_3d::C3DInstrument::UpdatePaintData(invalidate, locked);
}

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
