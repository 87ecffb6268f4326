// The viewers' Y axes and series: defaults and copies, binding a series to
// its data element, the counts by source kind and the step range, and the
// settings block of an axis.
#include "vi_deviewdl/series.h"

#include <cstring>
#include <string>
#include <string_view>

#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_expr/reference.h"
#include "qk_net/value.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vchtool/debug.h"
#include "vchtool/settings.h"
#include "vi_cdeview/form.h"
#include "vi_dlg/names.h"

namespace vi_deviewdl {

namespace {

// Highest index of the error buffer, not its size: the array in Identify is one char longer for
// the terminating zero.
constexpr DWORD kErrorHigh = 255;
constexpr std::int32_t kWhite = 0xFFFFFF;
// The element kind bits that choose the period of its time step.
constexpr DWORD kSecondPeriod = 1u << 22;
constexpr DWORD kSecondPeriodUsed = 1u << 21;
// The section kind bits of source kind 1.
constexpr DWORD kHistorySections = 0x600;
// A gap is this many time steps long, so a single late or missing sample does not reach the limit.
constexpr double kGapSteps = 2.5;
constexpr char kScaleTypes[] = "linear;log";

// Resolves a name through the engine. A null engine or an empty name gives nullptr without a call,
// and the engine's error text stays in the local buffer, so callers learn only that nothing was
// found.
qk_expr::CDataElement* Identify(qk_expr::CExpressionEngine* engine, const char* name) {
  if (engine == nullptr || name[0] == 0) return nullptr;
  char err[kErrorHigh + 1] = {};
  DWORD found = 0;
  return engine->IdentifyDataElement(kErrorHigh, err, DWORD(std::strlen(name)), name, found);
}

}  // namespace

// --- Axes -----------------------------------------------------------------------------------

void CViewerAxis::SetDefaults() {
  vchart::CAxis::SetDefaults();
  Visible = 1;
  FurtherInt = 0;
  Used = 0;
}

// The base part is copied for every target. The viewer's own fields follow only when the target
// really is a CViewerAxis, so a plain chart axis can be passed too.
void CViewerAxis::CopyTo(vchart::CAxis& other) const {
  vchart::CAxis::CopyTo(other);
  if (auto* o = dynamic_cast<CViewerAxis*>(&other)) {
    o->FurtherInt = FurtherInt;
    o->Used = Used;
    o->YScale = YScale;
    o->YOffset = YOffset;
  }
}

// The keys written here are the ones ReadSettings compares against, so a key renamed in one must
// be renamed in the other. The two scale words also have to match.
void CViewerAxis::WriteSettings(vchtool::CSettingsFile& file, DWORD indent) const {
  // The 3D viewer's axes have no names: its block opens without a value.
  if (vi_cdeview::ViewerForm().Form == vi_cdeview::TViewerFormKind::k3D) file.WriteBlock("axis_element", indent);
  else file.WriteItem("axis_element", Name, indent);
  const DWORD in = indent + 2;
  file.WriteBool("visible", Visible != 0, in);
  file.WriteItem("label", Label, in);
  file.WriteItem("units", Units, in);
  file.WriteItem("scale_type", ScaleType == vchart::kScaleLog ? "log" : "linear", in);
  file.WriteCard("dec_places", DWORD(Decimals), in);
  file.WriteReal("range_from", RangeFrom, in);
  file.WriteReal("range_to", RangeTo, in);
  file.WriteReal("low_limit", LowLimit, in);
  file.WriteReal("high_limit", HighLimit, in);
  file.WriteReal("major_incr", MajorIncrement, in);
  file.WriteReal("minor_incr", MinorIncrement, in);
  // This key is what makes ReadSettings stop. Without it the reader would run on into whatever
  // follows the axis in the file.
  file.WriteBlock("end_axis_element", indent);
}

// Reads the inside of an axis block; the caller has already consumed the opening key. Unknown keys
// are skipped, and a field whose key is absent keeps the value it had, so defaults must be set
// beforehand.
void CViewerAxis::ReadSettings(vchtool::CSettingsFile& file) {
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
  while (file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    const std::string_view k(key);
    if (k == "end_axis_element") return;
    // Only the exact text "false" hides the axis; anything else, even "0" or an empty value, shows
    // it.
    if (k == "visible") Visible = std::string_view(value) == "false" ? 0 : 1;
    else if (k == "label") vchtool::SetText(Label, static_cast<const char*>(value));
    else if (k == "units") vchtool::SetText(Units, static_cast<const char*>(value));
    else if (k == "scale_type") ScaleType = std::string_view(value) == "log" ? vchart::kScaleLog : vchart::kScaleLinear;
    else if (k == "dec_places") {
      DWORD d = DWORD(Decimals);
      vchtool::TextToCard(value, d);
      Decimals = INT(d);
    } else if (k == "range_from") vchtool::TextToReal(value, RangeFrom);
    else if (k == "range_to") vchtool::TextToReal(value, RangeTo);
    else if (k == "low_limit") vchtool::TextToReal(value, LowLimit);
    else if (k == "high_limit") vchtool::TextToReal(value, HighLimit);
    else if (k == "major_incr") vchtool::TextToReal(value, MajorIncrement);
    else if (k == "minor_incr") vchtool::TextToReal(value, MinorIncrement);
  }
  (void)kScaleTypes;
}

void CViewerAxisList::CopyPairwise(vchart::CAxisList& other) { vchart::CAxisList::CopyPairwise(other); }

// The target ends up with new CViewerAxis objects, whatever it held before. Copying onto itself
// has to be refused, because Clear would destroy the axes about to be copied.
void CViewerAxisList::CopyTo(vchart::CAxisList& other) {
  if (&other == this) return;
  other.Clear();
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    auto* copy = new CViewerAxis;
    static_cast<vchart::CAxis*>(e)->CopyTo(*copy);
    other.Append(copy);
  }
}

// Serves blocks that carry no axis name and are told apart by their order. The position counts
// from zero, and missing axes are created with defaults first: with one axis in the list and
// position 3, three are appended, and the walk then takes three steps to the fourth.
void CViewerAxisList::ReadAxisSettingsAt(vchtool::CSettingsFile& file, DWORD position) {
  while (count <= position) {
    auto* a = new CViewerAxis;
    a->SetDefaults();
    Append(a);
  }
  vlist::CListElem* e = first;
  for (DWORD i = 0; i < position; ++i) e = e->next;
  ViewerAxisOf(e)->ReadSettings(file);
}

// Serves blocks opened with an axis name. An unknown name creates the axis and names it before
// reading, as the block itself has no key for the name.
void CViewerAxisList::ReadAxisSettings(vchtool::CSettingsFile& file, const char* name) {
  vchart::CAxis* axis = nullptr;
  if (!FindAxis(name, axis)) {
    auto* a = new CViewerAxis;
    vchtool::SetText(a->Name, name);
    Append(a);
    axis = a;
  }
  if (auto* a = dynamic_cast<CViewerAxis*>(axis)) a->ReadSettings(file);
}

void CViewerAxisList::WriteSettings(vchtool::CSettingsFile& file, DWORD indent) const {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next)
    if (auto* a = dynamic_cast<const CViewerAxis*>(static_cast<vchart::CAxis*>(e))) a->WriteSettings(file, indent);
}

// --- Series ---------------------------------------------------------------------------------

CViewerSeries::CViewerSeries() { Color2 = kWhite; }

void CViewerSeries::SetDefaults() {
  vchart::CSeries::SetDefaults();
  Color2 = kWhite;
  ValueKind = kValueNumeric;
  TimeStep = 1;
  // The same value SetGapFromStep stores for an undefined step.
  GapLimit = -1.0;
  Wanted = 1;
}

// Copies the description together with the binding: afterwards both series refer to the same
// element and the same sample buffer. A target that is not a CViewerSeries gets only the fields up
// to the mask.
void CViewerSeries::CopyDescTo(vchart::CSeries& other) const {
  vchart::CSeries::CopyDescTo(other);
  other.Visible = Visible;
  other.ArrayIndex = ArrayIndex;
  vchtool::SetText(other.Mask, Mask);
  auto* o = dynamic_cast<CViewerSeries*>(&other);
  if (o == nullptr) return;
  o->ValueKind = ValueKind;
  o->TimeStep = TimeStep;
  o->SourceKind = SourceKind;
  vchtool::SetText(o->InstrumentText, InstrumentText);
  o->InstrumentWord = InstrumentWord;
  std::memcpy(o->TableSettings, TableSettings, sizeof TableSettings);
  o->Statistics = Statistics;
  o->Element = Element;
  o->ElementHandle = ElementHandle;
  o->sampleBuffer = sampleBuffer;
}

INT CViewerSeries::ValueKindOfType(DWORD type) {
  if (qk_def::IsNumericType(type)) return kValueNumeric;
  if (type == qk_def::vtBoolean) return kValueBoolean;
  if (type == qk_def::vtString) return kValueString;
  return kValueOther;
}

// Keeps the element once found, so later calls skip the engine. A failed search is not remembered
// and is repeated on the next call; Bind is what drops a kept element.
qk_expr::CDataElement* CViewerSeries::Lookup(qk_expr::CExpressionEngine* engine) {
  if (Element == nullptr) Element = Identify(engine, Name);
  return Element;
}

// Ties the series to the element its name stands for. The old binding is cleared first, so with an
// empty or unknown name the series ends unbound, with an all-ones handle, while its step, gap
// limit and source kind stay as they were.
void CViewerSeries::Bind(qk_expr::CExpressionEngine* engine) {
  Element = nullptr;
  ElementHandle = ~std::uint64_t(0);
  if (Name[0] == 0) return;
  qk_expr::CDataElement* e = Identify(engine, Name);
  if (e == nullptr) return;
  Element = e;
  ElementHandle = qk_expr::DEToLongHandle(e);
  // A colour of -1 means none chosen. The series' own colour wins, then the element's, then the
  // default.
  if (Color == -1) Color = e->Color == -1 ? kDefaultSeriesColour : e->Color;
  DWORD period = TimeStep, offset = 0;
  // The second period counts only when both bits are set; with either one missing the first period
  // is taken.
  const bool second = (e->Kind & kSecondPeriod) != 0 && (e->Kind & kSecondPeriodUsed) != 0;
  if (second ? e->GetPeriod2(period, offset) : e->GetPeriod1(period, offset)) TimeStep = period;
  // Must follow the assignment of TimeStep, from which the limit is computed.
  SetGapFromStep();
  SourceKind = e->Section != nullptr && (e->Section->Kind & kHistorySections) != 0 ? kSourceHistory : kSourceLive;
  FillDescription(engine);
}

void CViewerSeries::SetGapFromStep() {
  if (TimeStep == kStepUndefined) {
    GapLimit = -1.0;
    return;
  }
  double days = 0;
  vchtool::JDAddInto(days, 0, 0.0, std::int64_t(TimeStep));
  GapLimit = days * kGapSteps;
}

DWORD CViewerSeries::GetValueType(qk_expr::CExpressionEngine* engine) {
  qk_expr::CDataElement* e = engine != nullptr ? Lookup(engine) : nullptr;
  return e != nullptr ? e->Type : 0;
}

// The text is emptied first, so the caller gets an empty string when there is no engine or no
// element. The argument high is the last usable index, as in sizeof - 1.
void CViewerSeries::GetElementComment(qk_expr::CExpressionEngine* engine, DWORD high, char* text) {
  text[0] = 0;
  if (qk_expr::CDataElement* e = engine != nullptr ? Lookup(engine) : nullptr) e->GetComment(high, text);
}

// Fills only an empty description, so a text entered earlier survives rebinding. The element's
// comment comes first, then the name with its index for an array, and finally the bare name.
void CViewerSeries::FillDescription(qk_expr::CExpressionEngine* engine) {
  if (Description[0] != 0) return;
  GetElementComment(engine, sizeof Description - 1, Description);
  if (Description[0] != 0) return;
  INT low = 0, high = 0;
  if (vi_dlg::GetArrayBounds(engine, Name, low, high))
    vi_dlg::MakeIndexedName(Name, ArrayIndex, sizeof Description - 1, Description);
  else
    vchtool::SetText(Description, Name);
}

// Without an engine the result is the default colour, even if the series has its own. Otherwise
// the order is the same as in Bind, but nothing is stored in the series.
void CViewerSeries::GetColor(qk_expr::CExpressionEngine* engine, std::int32_t& colour) {
  colour = kDefaultSeriesColour;
  if (engine == nullptr) return;
  if (Color != -1) {
    colour = Color;
    return;
  }
  if (qk_expr::CDataElement* e = Lookup(engine); e != nullptr && e->Color != -1) colour = e->Color;
}

void CViewerSeries::DetachBuffer() { sampleBuffer = nullptr; }

// --- The series list ------------------------------------------------------------------------

void CViewerSeriesList::BindAll() {
  ClearBuffers();
  ClearLastValues();
  BindEach();
}

void CViewerSeriesList::BindEach() {
  // The counts are rebuilt from zero on each pass. A series that fails to bind is still counted,
  // under the source kind it had before.
  Kind1Count = Kind2Count = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    CViewerSeries* s = ViewerSeriesOf(e);
    s->Bind(Engine);
    if (s->SourceKind == kSourceHistory) ++Kind1Count;
    if (s->SourceKind == kSourceLive) ++Kind2Count;
  }
  UpdateStepRange();
}

void CViewerSeriesList::ReleaseAll() {}

void CViewerSeriesList::CopyTo(vchart::CSeriesList& other) {
  if (&other == this) return;
  // The counts and the step range can be taken over as they are, because CopyDescTo gives each
  // copy the same source kind and time step.
  if (auto* o = dynamic_cast<CViewerSeriesList*>(&other)) {
    o->Engine = Engine;
    o->Kind1Count = Kind1Count;
    o->Kind2Count = Kind2Count;
    o->MinStep = MinStep;
    o->MaxStep = MaxStep;
  }
  other.Clear();
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    auto* copy = new CViewerSeries;
    ViewerSeriesOf(e)->CopyDescTo(*copy);
    other.Append(copy);
  }
}

// A hit also becomes the list's current item, which RemoveCurrent then acts on; a miss leaves the
// current item alone.
bool CViewerSeriesList::FindByNameAndIndex(DWORD high, const char* name, INT index) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const CViewerSeries* s = ViewerSeriesOf(e);
    if (rtbase::StrEqual(sizeof s->Name - 1, s->Name, high, name) && s->ArrayIndex == index) {
      current = e;
      return true;
    }
  }
  return false;
}

// Unlike the search by name, this leaves the current item untouched. A null element matches the
// first unbound series with the given index.
bool CViewerSeriesList::FindByElement(qk_expr::CDataElement* element, INT index, CViewerSeries*& out) {
  out = nullptr;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    CViewerSeries* s = ViewerSeriesOf(e);
    if (s->Element == element && s->ArrayIndex == index) {
      out = s;
      return true;
    }
  }
  return false;
}

// A series with the same qualified name and index is not added twice; the existing one becomes
// current instead. A new series stays unbound until Bind, which replaces the given source kind
// once the element is found.
bool CViewerSeriesList::AddSeries(const char* section, const char* element, const char* axisName, INT index,
                                  DWORD sourceKind) {
  char name[vi_dlg::kEntryNameHigh + 2] = {};
  vchtool::MakeQualifiedName(section, element, vi_dlg::kEntryNameHigh, name);
  if (FindByNameAndIndex(vi_dlg::kEntryNameHigh, name, index)) return false;
  auto* s = new CViewerSeries;
  vchtool::SetText(s->Name, static_cast<const char*>(name));
  vchtool::SetText(s->AxisName, axisName);
  s->ArrayIndex = index;
  s->SourceKind = sourceKind;
  Append(s);
  return false;
}

void CViewerSeriesList::RemoveCurrent() {
  if (current == nullptr) return;
  CViewerSeries* series = ViewerSeriesOf(current);
  // Read before Remove, since the series must not be touched afterwards. The tests below keep the
  // counts from dropping under zero.
  const DWORD kind = series->SourceKind;
  series->sampleBuffer = nullptr;
  if (vi_cdeview::ViewerForm().Form == vi_cdeview::TViewerFormKind::k3D) vchtool::DebugMsgStr("Remove2: ", series->Name);
  Remove();
  if (kind == kSourceHistory && Kind1Count > 0) --Kind1Count;
  if (kind == kSourceLive && Kind2Count > 0) --Kind2Count;
}

// The first series sets both ends, so the initial 1 remains only for an empty list. Steps 60, 10
// and 300 give 60 to 60, then 10 to 60, then 10 to 300.
void CViewerSeriesList::UpdateStepRange() {
  MinStep = MaxStep = 1;
  bool firstSeries = true;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const DWORD step = ViewerSeriesOf(e)->TimeStep;
    if (firstSeries) {
      MinStep = MaxStep = step;
      firstSeries = false;
      continue;
    }
    if (step > MaxStep) MaxStep = step;
    if (step < MinStep) MinStep = step;
  }
}

// Returns 0 when the smallest step is undefined or any series is of the history kind. The list is
// searched as well as the count, because AddSeries sets a source kind without updating Kind1Count
// itself.
std::int64_t CViewerSeriesList::GetMinStep() const {
  if (MinStep == kStepUndefined || Kind1Count > 0) return 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next)
    if (ViewerSeriesOf(e)->SourceKind == kSourceHistory) return 0;
  return std::int64_t(MinStep);
}

// Only the series' references are dropped; the elements and descriptions stay bound.
void CViewerSeriesList::DetachAllBuffers() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) ViewerSeriesOf(e)->DetachBuffer();
}

}  // namespace vi_deviewdl
