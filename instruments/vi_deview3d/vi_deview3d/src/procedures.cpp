// The 3D data viewer's procedures and its two events (vi_deview3d/viewer.h,
// vi_deview3d/procedures.h): the procedure table, whose rows are the method
// ids, the look-up by signature, the listing for the development
// environment, the event procedures OnBlink and OnGroupChanged, what each
// procedure does, and the setting changes that wait while history is read.
#include "vi_deview3d/procedures.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vchtool/font.h"
#include "vi_cdeview/arguments.h"
#include "vi_cdeview/section.h"
#include "vi_deview3d/paths.h"
#include "vi_deview3d/viewer.h"
#include "vi_dlg/names.h"
#include "vi_dlg/readers.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace vi_deview3d {

namespace {

using qk_def::TValue;

// One procedure. In a signature the part after the first # lists the arguments and the part after
// the second # the result: "GetVisible#s#l" takes a string and returns a boolean. An & marks an
// argument the procedure writes back, as in "GetFont#s&s&C&s", where RunProcedure assigns the last
// three.
struct TProcedureRow {
  const char* Signature;
  const char* Names;
  std::uint8_t Listed;
};

// The viewer's procedure table. The rows are the method ids: the order
// never changes. The forms naming a group are found and run but not
// offered to the inspector.
const TProcedureRow CViewerProcedureTable[] = {
    {"Print#", "", 1},
    {"GetZone##C", "", 1},
    {"GetZoneName##s", "", 1},
    {"SetZone#*", "Zone", 1},
    {"GetGroup##C", "", 1},
    {"GetGroupName##s", "", 1},
    {"GetGroupName#C#s", "Group", 1},
    {"GetLastGroup##C", "", 1},
    {"SetGroup#*", "Group", 1},
    {"SaveSettings#", "", 1},
    {"LoadSettings#", "", 1},
    {"GetVisible#s#l", "Name", 1},
    {"SetVisible#sl", "Name Visible", 1},
    {"GetFont#s&s&C&s", "Name FontName FontSize FontStyle", 1},
    {"SetFont#ssCs", "Name FontName FontSize FontStyle", 1},
    {"GetText#s#s", "Name", 1},
    {"SetText#ss", "Name String", 1},
    {"GetSeriesVisible#s#l", "ElementName", 1},
    {"GetSeriesVisible#sI#l", "ElementName ArrayIndex", 1},
    {"GetSeriesVisible#ss#l", "GroupName ElementName", 0},
    {"GetSeriesVisible#ssI#l", "GroupName ElementName ArrayIndex", 0},
    {"GetSeriesColor#s#C", "ElementName", 1},
    {"GetSeriesColor#sI#C", "ElementName ArrayIndex", 1},
    {"GetSeriesColor#ss#C", "GroupName ElementName", 0},
    {"GetSeriesColor#ssI#C", "GroupName ElementName ArrayIndex", 0},
    {"GetSeriesWidth#s#C", "ElementName", 1},
    {"GetSeriesWidth#sI#C", "ElementName ArrayIndex", 1},
    {"GetSeriesWidth#ss#C", "GroupName ElementName", 0},
    {"GetSeriesWidth#ssI#C", "GroupName ElementName ArrayIndex", 0},
    {"SetSeriesVisible#sl", "ElementName Visible", 1},
    {"SetSeriesVisible#sIl", "ElementName ArrayIndex Visible", 1},
    {"SetSeriesVisible#ssl", "GroupName ElementName Visible", 0},
    {"SetSeriesVisible#ssIl", "GroupName ElementName ArrayIndex Visible", 0},
    {"SetSeriesColor#s*", "ElementName ColorIndex", 1},
    {"SetSeriesColor#sI*", "ElementName ArrayIndex ColorIndex", 1},
    {"SetSeriesColor#sbbb", "ElementName Red Green Blue", 1},
    {"SetSeriesColor#sIbbb", "ElementName ArrayIndex Red Green Blue", 1},
    {"SetSeriesColor#ss*", "GroupName ElementName ColorIndex", 0},
    {"SetSeriesColor#ssI*", "GroupName ElementName ArrayIndex ColorIndex", 0},
    {"SetSeriesColor#ssbbb", "GroupName ElementName Red Green Blue", 0},
    {"SetSeriesColor#ssIbbb", "GroupName ElementName ArrayIndex Red Green Blue", 0},
    {"SetSeriesWidth#sC", "ElementName Thick", 1},
    {"SetSeriesWidth#sIC", "ElementName ArrayIndex Thick", 1},
    {"SetSeriesWidth#ssC", "GroupName ElementName Thick", 0},
    {"SetSeriesWidth#ssIC", "GroupName ElementName ArrayIndex Thick", 0},
    {"GetChartType##C", "", 1},
    {"GetChartName##s", "", 1},
    {"GetChartSloping##l", "", 1},
    {"SetChartType#*", "ChartType", 1},
    {"SetChartSloping#l", "Sloping", 1},
    {"GetYAxisLogScale##l", "", 1},
    {"GetYAxisValue#s#R", "Name", 1},
    {"GetYAxisRange#*&R&R", "Type Value1 Value2", 1},
    {"SetYAxisLogScale#l", "Logarithmic", 1},
    {"SetYAxisValue#sR", "Name Value", 1},
    {"SetYAxisRange#sRR", "Name Value1 Value2", 1},
    {"GetXAxisTime##R", "", 1},
    {"GetXAxisSteps##C", "", 1},
    {"GetXAxis#&R&C", "TimeStep StepsNumber", 1},
    {"GetXAxisStart##R", "", 1},
    {"GetXAxisEnd##R", "", 1},
    {"GetXAxisRange#&R&R", "JDStart JDEnd", 1},
    {"SetXAxisTime#R", "TimeStep", 1},
    {"SetXAxisSteps#C", "StepsNumber", 1},
    {"SetXAxis#RC", "TimeStep StepsNumber", 1},
    {"GetFirstJD#&R#l", "JulianDate", 1},
    {"GetLastJD#&R#l", "JulianDate", 1},
};
// The count bounds the ids in GetIdOfName and Invoke, so a row added or removed without changing
// it stops the build.
static_assert(std::size(CViewerProcedureTable) == kProcedureCount);

// These ids are indexes into the table above and must change together with it. Series procedures
// name just their first form: 17 stands for 17 to 20, in the order element, element with index,
// group and element, group and element with index.
enum : DWORD {
  prPrint, prGetZone, prGetZoneName, prSetZone, prGetGroup, prGetGroupName, prGetGroupNameOf, prGetLastGroup,
  prSetGroup, prSaveSettings, prLoadSettings, prGetVisible, prSetVisible, prGetFont, prSetFont, prGetText,
  prSetText,
  // The series procedures: four forms each ([GroupName] ElementName
  // [ArrayIndex]), the colours' twice (a colour value, or red, green, blue).
  prGetSeriesVisible = 17, prGetSeriesColor = 21, prGetSeriesWidth = 25, prSetSeriesVisible = 29,
  // The colour setter has eight forms, 33 to 40, which is why the width setter starts at 41 and
  // the next procedure at 45.
  prSetSeriesColor = 33, prSetSeriesWidth = 41,
  prGetChartType = 45, prGetChartName, prGetChartSloping, prSetChartType, prSetChartSloping, prGetYAxisLogScale,
  prGetYAxisValue, prGetYAxisRange, prSetYAxisLogScale, prSetYAxisValue, prSetYAxisRange, prGetXAxisTime,
  prGetXAxisSteps, prGetXAxis, prGetXAxisStart, prGetXAxisEnd, prGetXAxisRange, prSetXAxisTime, prSetXAxisSteps,
  prSetXAxis, prGetFirstJD, prGetLastJD,
};
// Catches an enumeration that has lost step with the table's length.
static_assert(prGetLastJD == kProcedureCount - 1);

// The event procedures the viewer calls, with their parameter names.
struct TViewerEvent {
  const char* Signature;
  const char* Names;
};
// DescribeProcedures pairs these rows by position with its array of event ids, so both must keep
// the same order.
constexpr TViewerEvent kViewerEvents[] = {{kOnBlink, "BlinkActive"}, {kOnGroupChanged, "GroupIndex"}};

// The constants ending in High are highest indexes, not lengths; a buffer is declared one larger
// for the closing zero.
constexpr DWORD kProcSignatureHigh = 63;
constexpr DWORD kProcJoinedHigh = 127;
// Argument texts: names of 79 characters, texts of 255.
constexpr DWORD kProcNameHigh = 79;
constexpr DWORD kProcTextHigh = 255;
constexpr DWORD kProcFaceHigh = 63;
constexpr DWORD kProcStyleHigh = 63;
// The fallbacks of the getters of a group that does not exist.
constexpr DWORD kMissingGroupColor = 0xFF0000;
// Returned by the width getter when the named group is not found; an entry missing from an
// existing group gives 0 instead.
constexpr DWORD kMissingGroupWidth = 2;
// The colour of an entry the group does not hold: the automatic colour.
constexpr std::int32_t kAbsentEntryColor = -1;
// The label ratios of the chart types' layout.
constexpr float kValueLabelsShown = 0.72f;
constexpr float kValueLabelsHidden = 0.8f;
constexpr float kTimeLabelsShown = 0.72f;
constexpr float kTimeLabelsHidden = 0.76f;
// The chart's flag members the queue's application brackets: the queue
// is applied, a user command waits for the read.
constexpr DWORD kFlagApplyingQueue = 1u << 30;

// Turns a text into its highest index: "Zone" gives 3. An empty text would wrap to the largest
// DWORD, so DescribeProcedures passes 0 itself for procedures without parameter names.
DWORD ProcHighOf(const char* text) { return DWORD(std::strlen(text)) - 1; }

vchart::CAxis* ProcMainAxis(CViewer& v) {
  // The first axis of the chart stands for its value axis; callers have to deal with null when
  // there is none.
  if (v.chart.Axes == nullptr || v.chart.Axes->first == nullptr) return nullptr;
  return vchart::AxisOf(v.chart.Axes->first);
}

// The chart's updating member set for a change, its former state put back.
class CUpdating {
 public:
  // Remembers whether the flag was already set, so nested holders work: inside ApplyQueuedRequests
  // the flag is set beforehand, and an inner holder leaves it set when it ends. With on false the
  // object does nothing.
  explicit CUpdating(CViewer& v, bool on = true) : v_(v), held_(v.chart.FlagWord & kFlagWindowHeld), on_(on) {
    if (on_) v_.chart.FlagWord |= kFlagWindowHeld;
  }
  ~CUpdating() {
    // Cleared just by the holder that found it clear.
    if (on_ && held_ == 0) v_.chart.FlagWord &= ~kFlagWindowHeld;
  }
  // A copy would run the destructor twice and release the flag too early.
  CUpdating(const CUpdating&) = delete;
  CUpdating& operator=(const CUpdating&) = delete;

 private:
  CViewer& v_;
  DWORD held_;
  bool on_;
};

}  // namespace

// --- The idle rule and the queued changes -------------------------------------------------

void ApplyOrQueue(CViewer& v, const std::function<void()>& post, const std::function<void()>& apply) {
  // Three cases. Without a queue, or when idle with nothing waiting, the change is applied
  // directly. During a read it is posted and waits. When idle with older requests still waiting,
  // it is posted behind them and the queue is worked off at once, so changes keep the order in
  // which they were made.
  const bool idle = v.chart.RunState == kCommandIdle;
  if (v.requestQueue == nullptr || (idle && v.requestQueue->first == nullptr)) {
    apply();
    return;
  }
  // Exactly one of the two functions is called, and before this function returns; callers can
  // therefore capture their local variables by reference.
  post();
  if (idle) ApplyQueuedRequests(v);
}

void ApplyChartType(CViewer& v, DWORD type) {
  // An unknown type or the type already in force leaves the compiled lists untouched. The test is
  // repeated here because the type may have changed while the request waited.
  if (type > kChartCone || type == v.chart.Options.ChartType) return;
  CUpdating updating(v);
  CDataViewerChart& c = v.chart;
  // The series lists hold shapes of the old type, so they go before the new type is set; the axes
  // are refreshed after it.
  if (v.seriesBuffers != nullptr) v.seriesBuffers->DeleteAllLists();
  c.Options.ChartType = type;
  if (v.seriesBuffers != nullptr) v.seriesBuffers->RefreshAxes();
  v.DeleteFrameLists();
  c.View3D.Scale[0] = (c.Content & kContentYAxis) != 0 ? kValueLabelsShown : kValueLabelsHidden;
  c.View3D.Scale[1] = (c.Content & kContentXAxis) != 0 ? kTimeLabelsShown : kTimeLabelsHidden;
  // The layout comes last because the scales it works with have just been chosen.
  v.UpdateScales();
  v.InvalidateView();
}

bool SetChartType(CViewer& v, DWORD type) {
  // False means a type out of range. True means accepted, which includes a change that is still
  // waiting in the queue.
  if (type > kChartCone) return false;
  ApplyOrQueue(
      v, [&] { v.requestQueue->PostCard(kRequestChartType, type, false); }, [&] { ApplyChartType(v, type); });
  return true;
}

void ApplyYAxisLogScale(CViewer& v, bool logarithmic) {
  vchart::CAxis* a = ProcMainAxis(v);
  const INT scale = logarithmic ? vchart::kScaleLog : vchart::kScaleLinear;
  // Without an axis, or when the scale is already the wanted one, nothing is rebuilt.
  if (a == nullptr || a->ScaleType == scale) return;
  CUpdating updating(v);
  a->ScaleType = scale;
  // Limit planes and frame were compiled with the old scale's positions, so both are dropped
  // before the new layout.
  v.DeleteLimitPlaneLists();
  v.DeleteFrameLists();
  v.UpdateScales();
  v.InvalidateView();
}

void SetYAxisLogScale(CViewer& v, bool logarithmic) {
  ApplyOrQueue(
      v, [&] { v.requestQueue->PostBool(kRequestLogScale, logarithmic ? 1 : 0, false); },
      [&] { ApplyYAxisLogScale(v, logarithmic); });
}

void SetTimeWindow(CViewer& v, double seconds, DWORD gridCount, bool updating) {
  vchart::CTimeAxis& axis = v.chart.TimeAxis;
  // A length that is no time, or a grid the axis cannot lay out, changes nothing.
  if (!(seconds > 0) || seconds > 1e9 || gridCount == 0 || gridCount > DWORD(kTimeAxisCells)) return;
  // Setting the present values again costs nothing: no list is dropped and no window moves.
  if (seconds == axis.Interval && INT(gridCount) == axis.GridCount) return;
  // ApplyQueuedRequests passes false because it holds the flag itself for the whole run.
  CUpdating held(v, updating);
  v.DeleteFrameLists();
  axis.Interval = seconds;
  axis.GridCount = INT(gridCount);
  // The steps are worked out from the new length and grid first, since the next two lines read
  // ScrollStep and IntervalMs.
  axis.CalcSteps();
  // The start is rounded down to a scroll step and the end counted from it, so the window keeps
  // its full length; after that it is laid out up to now.
  axis.Start.JulianDate = vchtool::JDFloorToStep(axis.Start.JulianDate, axis.ScrollStep);
  axis.End.JulianDate = JDPlusMs(axis.Start.JulianDate, axis.IntervalMs);
  v.LayOutWindowUpToNow();
  v.UpdateScales();
  v.InvalidateView();
}

// The requests that waited for the end of a read, in their order.
void ApplyQueuedRequests(CViewer& v) {
  if (v.requestQueue == nullptr || v.requestQueue->first == nullptr) return;
  CDataViewerChart& c = v.chart;
  c.FlagWord |= kFlagApplyingQueue;
  // The two flags are remembered before the held flag is forced on, so that the state found here
  // can be put back at the end.
  const DWORD saved = c.FlagWord & (kFlagWindowHeld | kFlagCommandWaits);
  c.FlagWord |= kFlagWindowHeld;
  // The loop also ends when a request makes the chart leave the idle state; the requests behind it
  // stay queued for the next call.
  while (c.RunState == kCommandIdle) {
    // A request taken from the queue belongs to this loop and is deleted at its end.
    vi_dlg::CRequest* r = v.requestQueue->Take();
    if (r == nullptr) break;
    switch (r->Command) {
      case kRequestChartType:
        ApplyChartType(v, r->Card[0]);
        // The browse limits follow the window as it stands after the change.
        c.Browse.FirstData = c.TimeAxis.Start;
        c.Browse.LastData = c.TimeAxis.End;
        break;
      case kRequestLogScale: ApplyYAxisLogScale(v, r->Flag != 0); break;
      case kRequestRange:
      case kRequestRangeFrom:
      case kRequestRangeTo: ApplyAxisRequest(v, r->Command, r->Real[0], r->Real[1]); break;
      // The grid count travels as a real number. It is clamped to the DWORD range first, because
      // converting a number outside that range is undefined; SetTimeWindow then refuses a count it
      // cannot lay out.
      case kRequestWindow: SetTimeWindow(v, r->Real[0], DWORD(std::clamp(r->Real[1], 0.0, 4294967295.0)), false); break;
      // The half of the window that the request does not carry is read now, not when it was
      // posted, so a length and a grid count queued one after the other both take effect.
      case kRequestWindowLength: SetTimeWindow(v, r->Real[0], DWORD(c.TimeAxis.GridCount), false); break;
      case kRequestGridCount: SetTimeWindow(v, c.TimeAxis.Interval, r->Card[0], false); break;
      // The second card is the storeCurrent argument, posted as 1 or 0.
      case kRequestGroup: v.SelectGroup(r->Card[0], r->Card[1] != 0); break;
      case kRequestTimeZone:
        c.TimeZone = r->Card[0] != 0 ? 1 : 0;
        v.InvalidateView();
        break;
      case kRequestDescription: {
        // TakeObject detaches the object from the request, so deleting the request below does not
        // concern it. ApplyChartDescription then takes it over; an object of another type is
        // finished and deleted here.
        vchart::CChart* object = r->TakeObject();
        if (auto* copy = dynamic_cast<CDataViewerChart*>(object)) {
          ApplyChartDescription(v, copy);
        } else if (object != nullptr) {
          object->Done();
          delete object;
        }
        break;
      }
      default: break;
    }
    delete r;
  }
  // Both flags are cleared and then restored, so whatever the requests left in them is overwritten
  // by the state saved at the start.
  c.FlagWord &= ~(kFlagWindowHeld | kFlagCommandWaits);
  c.FlagWord |= saved;
  c.FlagWord &= ~kFlagApplyingQueue;
}

// --- Look-up and listing ------------------------------------------------------------------------

DWORD CViewer::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base is asked first, so its ids win over rows of this table.
  const DWORD id = qk_3d::C3DInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != kNoMethod || signature == nullptr) return id;
  // The row index is the method id that Invoke later receives.
  for (DWORD i = 0; i < kProcedureCount; ++i) {
    const char* own = CViewerProcedureTable[i].Signature;
    if (!qk_expr::Match(ProcHighOf(own), own, nameHigh, signature)) continue;
    // The caller gets the table's own spelling of the signature, cut to its buffer and to 64
    // characters at most.
    if (declared != nullptr)
      rtbase::StrAssign(std::min(sigHigh, kProcSignatureHigh), declared, DWORD(std::strlen(own)), own);
    return i;
  }
  return kNoMethod;
}

void CViewer::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) {
  if (enumerator == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, enumerator);
  if ((flags & qk_vinst::dpEvents) != 0) {
    // In the order of kViewerEvents; an id of kNoMethod means that the application has no
    // procedure for the event.
    const DWORD ids[] = {onBlinkId, onGroupChangedId};
    for (std::size_t i = 0; i < std::size(kViewerEvents); ++i) {
      const bool implemented = ids[i] != kNoMethod;
      // Events without a procedure are listed just when the caller asks for them, and are then
      // marked as not implemented.
      if (implemented || (flags & qk_vinst::dpUnimplementedEvents) != 0)
        enumerator->Signature(implemented, qk_desc::pekEvent, ProcHighOf(kViewerEvents[i].Signature),
                              kViewerEvents[i].Signature, ProcHighOf(kViewerEvents[i].Names), kViewerEvents[i].Names);
    }
  }
  // Rows with Listed at 0 are left out here but still found by GetIdOfName.
  if ((flags & qk_vinst::dpMethods) != 0)
    for (const TProcedureRow& p : CViewerProcedureTable)
      if (p.Listed != 0)
        enumerator->Signature(true, qk_desc::pekMethod, ProcHighOf(p.Signature), p.Signature,
                              p.Names[0] != 0 ? ProcHighOf(p.Names) : 0, p.Names);
}

bool CViewer::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                                     bool& sorted, bool& second, DWORD& form) {
  if (qk_3d::C3DInstrument::IdentifyEventProcedure(nameHigh, name, sigHigh, signature, event, sorted, second, form))
    return true;
  // The name and the signature joined, compared exactly with the events'.
  std::string joined = name != nullptr ? std::string(name, strnlen(name, std::size_t(nameHigh) + 1)) : "";
  // The lengths are bounded by the highest indexes given, so texts that fill their buffers without
  // a closing zero are read no further than that.
  if (signature != nullptr) joined += std::string(signature, strnlen(signature, std::size_t(sigHigh) + 1));
  if (joined.size() > kProcJoinedHigh) joined.resize(kProcJoinedHigh);
  // The comparison covers the parameter part as well: a procedure with the event's name but other
  // parameters does not match.
  for (const TViewerEvent& e : kViewerEvents) {
    if (joined != e.Signature) continue;
    // The outputs are written just on a match; otherwise the caller's values stay as the base call
    // left them.
    event = kNoMethod;
    sorted = false;
    second = true;
    form = 0;
    return true;
  }
  return false;
}

bool CViewer::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  // Cleared first, so that a caller never reads an old message.
  if (errText != nullptr) errText[0] = 0;
  // The application's own procedures, the system methods and the 3D
  // methods are the base's.
  if (methodId >= qk_vinst::kProcedureMethodBase || methodId >= qk_3d::kFirst3DMethod)
    return qk_3d::C3DInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  // Ids between the end of the table and the ranges of the base belong to no procedure.
  if (methodId >= kProcedureCount) return false;
  RunProcedure(methodId, arguments, result);
  // True says that the id was known, not that the procedure changed something: RunProcedure
  // ignores unusable arguments without reporting them.
  return true;
}

// --- Groups and series ------------------------------------------------------------------------

bool CViewer::FindGroupNumber(const char* name, DWORD& number) {
  // An empty name stands for the active group, whose number may be 0 when none is active.
  if (name == nullptr || name[0] == 0) {
    number = chart.ActiveGroup;
    return true;
  }
  if (chart.Groups == nullptr) return false;
  for (DWORD i = 0; i < DWORD(chart.Groups->count); ++i) {
    char own[kProcNameHigh + 1] = {};
    if (chart.Groups->GetName(i, kProcNameHigh, own) && std::strcmp(own, name) == 0) {
      // Positions count from 0 and group numbers from 1, so the name found at position 0 gives
      // group 1. Of two groups with the same name the first one wins.
      number = i + 1;
      return true;
    }
  }
  return false;
}

namespace {

// The series of the active group for an element, and its sample buffer.
vi_deviewdl::CViewerSeries* ShownSeries(CViewer& v, DWORD group, const char* element, INT index) {
  // Just the active group has series in the chart. For another group the result is null, and the
  // setters then change the stored entry alone.
  if (group != v.chart.ActiveGroup || v.chart.Series == nullptr) return nullptr;
  return static_cast<vi_deviewdl::CViewerSeries*>(v.chart.Series->FindSeries(element, index));
}

void RebuildSeriesLists(CViewer& v, const vi_deviewdl::CViewerSeries* series) {
  if (v.seriesBuffers == nullptr) return;
  // The search goes on after a match, so every buffer that belongs to the series loses its lists.
  for (INT i = 0; i < v.seriesBuffers->count; ++i)
    if (CSeriesBuffer* b = v.seriesBuffers->BufferAt(i); b != nullptr && b->series == series) b->DeleteLists();
  v.InvalidateView();
}

// The group's entry of a name with its index in brackets.
vchart::CGroupItem* EntryOf(CViewer& v, DWORD group, const char* name, char (&element)[kProcTextHigh + 1], INT& index) {
  // The index is 0 unless the name carries one. Element and index are also outputs: the setters
  // hand them on to ShownSeries.
  index = 0;
  if (v.chart.Groups == nullptr ||
      !vi_cdeview::ParseElementName(v.chart.Engine, ProcHighOf(name), name, kProcTextHigh, element, index))
    return nullptr;
  vchart::CGroupItem* entry = nullptr;
  // Null covers both an unreadable name and an entry that the group does not hold.
  return v.chart.Groups->FindItem(group, element, index, entry) ? entry : nullptr;
}

}  // namespace

bool CViewer::SetSeriesColor(DWORD group, const char* name, std::int32_t color) {
  if (name == nullptr || name[0] == 0) return false;
  char element[kProcTextHigh + 1] = {};
  INT index = 0;
  vchart::CGroupItem* entry = EntryOf(*this, group, name, element, index);
  if (entry == nullptr) return false;
  // The colour is kept in two places. The group's entry holds the setting for the group, and the
  // series on display has a copy that the drawing uses until the group is activated again, so both
  // are set.
  entry->Color = color;
  if (auto* shown = ShownSeries(*this, group, element, index)) {
    shown->Color = color;
    RebuildSeriesLists(*this, shown);
  }
  // True as soon as the entry is changed, even if the group is not the one displayed.
  return true;
}

bool CViewer::SetSeriesWidth(DWORD group, const char* name, INT width) {
  if (name == nullptr || name[0] == 0) return false;
  char element[kProcTextHigh + 1] = {};
  INT index = 0;
  vchart::CGroupItem* entry = EntryOf(*this, group, name, element, index);
  if (entry == nullptr) return false;
  // As with the colour, the entry is set first and the displayed series after it; its lists
  // contain the old width and are dropped.
  entry->LineWidth = width;
  if (auto* shown = ShownSeries(*this, group, element, index)) {
    shown->LineWidth = width;
    RebuildSeriesLists(*this, shown);
  }
  return true;
}

// --- The procedures -----------------------------------------------------------------------------

void CViewer::RunProcedure(DWORD id, TValue* a, TValue& result) {
  // These helpers store the result or convert an argument. They do not check how many arguments
  // there are; that follows from the signature behind the id.
  const auto card = [&](DWORD x) { qk_def::SetValueCard32(&result, x); };
  const auto real = [&](double x) { qk_def::SetValueLongReal(&result, x); };
  const auto flag = [&](bool x) { qk_def::SetValueBoolean(&result, x ? 1 : 0); };
  const auto text = [&](const char* s) { qk_def::SetValueString(&result, DWORD(std::strlen(s)), s); };
  const auto argText = [&](DWORD i, DWORD high) {
    // Texts are cut to 255 characters or to the lower limit asked for.
    char t[kProcTextHigh + 1] = {};
    qk_expr::ValueToStringEx(a[i], std::min(high, kProcTextHigh), t, this);
    return std::string(t);
  };
  const auto argBool = [&](DWORD i) { return qk_expr::ValueToBooleanEx(a[i], this) != 0; };
  const auto argReal = [&](DWORD i) { return qk_expr::ValueToLongRealEx(a[i], this); };
  const auto argCard = [&](DWORD i) { return qk_expr::ValueToCard32Ex(a[i], this); };
  // Completes a name for the axis functions: an argument "abc" becomes the path "y_axis.abc".
  const auto yPath = [&](DWORD i) { return "y_axis." + argText(i, kProcNameHigh); };
  const DWORD groupCount = chart.Groups != nullptr ? DWORD(chart.Groups->count) : 0;

  // The series procedures, ids 17 to 44, share one path: the id is split into procedure and form,
  // the form tells which arguments come first, and the rest are the values.
  if (id >= prGetSeriesVisible && id < prGetChartType) {
    // [GroupName] ElementName [ArrayIndex], then the value arguments.
    DWORD first = prGetSeriesVisible;
    // The last start that does not exceed the id wins. Id 30 gives 29, the visibility setter, and
    // form 1, an element with an index.
    for (DWORD f : {prGetSeriesColor, prGetSeriesWidth, prSetSeriesVisible, prSetSeriesColor, prSetSeriesWidth})
      if (id >= f) first = f;
    DWORD form = id - first;
    bool rgb = false;
    if (first == prSetSeriesColor) {
      // 33 s*, 34 sI*, 35 sbbb, 36 sIbbb, then the same four naming a group.
      rgb = (form % 4) >= 2;
      // Folds the eight colour forms onto the usual four once the kind of colour has been noted.
      // Id 40 is form 7: 7 % 4 is 3, so red, green and blue follow, and the form becomes 3, with
      // both group and index.
      form = (form >= 4 ? 2 : 0) + (form % 2);
    }
    const bool named = form >= 2;
    const bool indexed = form % 2 == 1;
    // Counts through the arguments as they are read, since the optional ones shift those behind
    // them. What it reaches at the end is the first value argument.
    DWORD i = 0;
    DWORD group = chart.ActiveGroup;
    bool groupFound = true;
    if (named) groupFound = FindGroupNumber(argText(i++, kProcNameHigh).c_str(), group);
    std::string name = argText(i++, kProcNameHigh);
    INT index = 0;
    if (indexed) {
      index = qk_expr::ValueToInt32Ex(a[i++], this);
      // The index is written back into the name, because the functions below take one text and
      // parse the index out of it again.
      char withIndex[kProcTextHigh + 1] = {};
      vi_dlg::MakeIndexedName(name.c_str(), index, kProcTextHigh, withIndex);
      name = withIndex;
    }
    const DWORD next = i;
    if (first == prGetSeriesVisible) {
      char element[kProcTextHigh + 1] = {};
      INT at = 0;
      // Without a group name the question is whether the chart displays the series now; with one
      // it is whether the group's stored list contains the entry.
      if (!named) {
        const bool parsed = chart.Series != nullptr &&
                            vi_cdeview::ParseElementName(chart.Engine, ProcHighOf(name.c_str()) , name.c_str(),
                                                         kProcTextHigh, element, at);
        flag(parsed && chart.Series->FindSeries(element, at) != nullptr);
      } else {
        flag(groupFound && EntryOf(*this, group, name.c_str(), element, at) != nullptr);
      }
    } else if (first == prGetSeriesColor) {
      std::int32_t colour = kAbsentEntryColor;
      if (!groupFound) colour = std::int32_t(kMissingGroupColor);
      else if (!vi_cdeview::GetItemColor(&chart, group, name.c_str(), colour)) colour = kAbsentEntryColor;
      // The automatic colour -1 reaches the caller as 4294967295, since the result is unsigned.
      card(DWORD(colour));
    } else if (first == prGetSeriesWidth) {
      INT width = 0;
      if (!groupFound) width = INT(kMissingGroupWidth);
      else if (!vi_cdeview::GetItemLineWidth(&chart, group, name.c_str(), width)) width = 0;
      card(DWORD(width));
    } else if (!groupFound) {
      // Placed after the getters, which have fallback values for a group that was not found.
      return;  // the setters of a group that does not exist do nothing
    } else if (first == prSetSeriesVisible) {
      char element[kProcTextHigh + 1] = {};
      INT at = 0;
      if (!vi_cdeview::ParseElementName(chart.Engine, ProcHighOf(name.c_str()), name.c_str(), kProcTextHigh, element,
                                        at))
        return;
      const bool changed = vi_cdeview::SetItemInGroup(&chart, group, element, at, argBool(next), 0, nullptr);
      // An unchanged entry needs no rebuild, and the forms naming a group end here too. For the
      // active group SelectGroup runs with storeCurrent false, so that storing the displayed state
      // does not undo the entry just changed.
      if (!changed || named) return;
      // The active group changed: its series are made again, now or
      // first thing after the read (replacing other waiting group changes).
      if (chart.RunState == kCommandIdle) SelectGroup(chart.ActiveGroup, false);
      else if (requestQueue != nullptr) requestQueue->PostCardPair(kRequestGroup, chart.ActiveGroup, 0, true);
    } else if (first == prSetSeriesColor) {
      std::int32_t colour = 0;
      if (rgb) {
        // Each part keeps its low eight bits: 255 stays 255, while 256 becomes 0.
        colour = std::int32_t(vgr::MakeRGB(std::uint8_t(argCard(next)), std::uint8_t(argCard(next + 1)),
                                           std::uint8_t(argCard(next + 2))));
      } else {
        colour = vi_cdeview::ValueToColor(a[next]);
        // An argument that is no colour leaves the series as it was.
        if (colour == vi_cdeview::kInvalidArgument) return;
      }
      SetSeriesColor(group, name.c_str(), colour);
    } else if (first == prSetSeriesWidth) {
      SetSeriesWidth(group, name.c_str(), INT(argCard(next)));
    }
    return;
  }

  switch (id) {
    case prPrint:
      // Ignored while printing is under way. The command is posted, so printing starts after this
      // procedure has returned.
      if ((State & view::sfPrinting) == 0) PostCommand(this, kCommandEvent, cmPrint);
      break;
    case prGetZone: card(chart.TimeZone != 0 ? 1 : 0); break;
    case prGetZoneName: text(chart.TimeZone != 0 ? "utc" : "locale"); break;
    case prSetZone: {
      const DWORD zone = vi_dlg::ValueToTimeZone(a[0]) != 0 ? 1 : 0;
      // A zone already in force is neither applied nor queued.
      if (zone == (chart.TimeZone != 0 ? 1u : 0u)) break;
      ApplyOrQueue(
          *this, [&] { requestQueue->PostCard(kRequestTimeZone, zone, false); },
          [&] {
            // Stored as 0 or 1; just the display is affected, so a repaint is enough.
            chart.TimeZone = zone;
            InvalidateView();
          });
      break;
    }
    case prGetGroup: card(chart.ActiveGroup); break;
    case prGetGroupName:
    case prGetGroupNameOf: {
      const DWORD number = id == prGetGroupName ? chart.ActiveGroup : argCard(0);
      char name[kProcNameHigh + 1] = {};
      // A number out of range leaves the buffer empty as declared; a failed look-up empties it
      // again in case part of a name was written. The caller gets an empty string in both cases.
      if (number >= 1 && number <= groupCount && !chart.Groups->GetName(number - 1, kProcNameHigh, name)) name[0] = 0;
      text(name);
      break;
    }
    case prGetLastGroup: card(groupCount); break;
    case prSetGroup: {
      // Without groups the group list may be null, so this test has to come before the list is
      // used.
      if (groupCount == 0) break;
      const INT number = chart.ViewerGroups()->GroupFromValue(a[0]);
      // The number is signed, so values below 1 are refused before the conversion to DWORD could
      // turn them into large ones.
      if (number < 1 || DWORD(number) > groupCount) break;
      ApplyOrQueue(
          *this, [&] { requestQueue->PostCardPair(kRequestGroup, DWORD(number), 1, false); },
          [&] { SelectGroup(DWORD(number), true); });
      break;
    }
    case prSaveSettings: flag(SaveSettings()); break;
    case prLoadSettings: {
      // The settings are loaded into a copy, so a failed load leaves the running chart unchanged.
      // On success the copy is handed over and must not be touched again; on failure it is
      // destroyed here.
      CDataViewerChart* copy = chart.Clone();
      const bool loaded = LoadSettings(*copy);
      if (loaded) {
        ApplyChartDescription(*this, copy);
      } else {
        copy->Done();
        delete copy;
      }
      // True means that the settings were read; during a read of history they may still be waiting
      // in the queue.
      flag(loaded);
      break;
    }
    case prGetVisible: flag(IsPartVisible(*this, argText(0, kProcNameHigh).c_str())); break;
    case prSetVisible: SetPartVisible(*this, argText(0, kProcNameHigh).c_str(), argBool(1)); break;
    case prGetFont: {
      char face[kProcFaceHigh + 1] = {}, style[kProcStyleHigh + 1] = {};
      INT points = 0;
      if (!vchtool::FontToParts(GetPartFont(*this, argText(0, kProcNameHigh).c_str()), kProcFaceHigh, face,
                                kProcStyleHigh, style, points)) {
        // When the font cannot be taken apart, name and style are returned empty and the size as
        // 0, not half filled.
        face[0] = 0;
        style[0] = 0;
        points = 0;
      }
      qk_expr::AssignValueStringEx(&a[1], DWORD(std::strlen(face)), face, this);
      // A negative size would become a huge unsigned number, so it is raised to 0.
      qk_expr::AssignValueCard32Ex(&a[2], DWORD(std::max(points, 0)), this);
      qk_expr::AssignValueStringEx(&a[3], DWORD(std::strlen(style)), style, this);
      break;
    }
    case prSetFont: {
      const std::string face = argText(1, kProcNameHigh), style = argText(3, kProcNameHigh);
      // The size is capped at 32767 before it becomes a signed number.
      SetPartFont(*this, argText(0, kProcNameHigh).c_str(),
                  vchtool::PartsToFont(face.c_str(), style.c_str(), INT(std::min<DWORD>(argCard(2), 0x7FFF))));
      InvalidateView();
      break;
    }
    case prGetText: {
      char t[kProcTextHigh + 1] = {};
      GetPartText(*this, argText(0, kProcNameHigh).c_str(), kProcTextHigh, t);
      text(t);
      break;
    }
    case prSetText:
      SetPartText(*this, argText(0, kProcNameHigh).c_str(), argText(1, kProcTextHigh).c_str());
      InvalidateView();
      break;
    case prGetChartType: card(chart.Options.ChartType); break;
    case prGetChartName: {
      char word[kProcNameHigh + 1] = {};
      if (!vi_cdeview::Chart3DTypeToText(chart.Options.ChartType, kProcNameHigh, word)) word[0] = 0;
      text(word);
      break;
    }
    case prGetChartSloping: flag(chart.slopingChart != 0); break;
    case prSetChartType:
      // The answer of SetChartType is not used: a type out of range just leaves the chart as it
      // is.
      SetChartType(*this, vi_cdeview::TextToChartType(a[0]));
      // Returns the type in force after the call, which is still the old one if the change was
      // refused or is waiting.
      card(chart.Options.ChartType);
      break;
    case prSetChartSloping: chart.slopingChart = argBool(0) ? 1 : 0; break;
    case prGetYAxisLogScale: {
      const vchart::CAxis* axis = ProcMainAxis(*this);
      // A chart without a value axis answers false.
      flag(axis != nullptr && axis->ScaleType == vchart::kScaleLog);
      break;
    }
    case prGetYAxisValue: real(GetAxisValue(*this, yPath(0).c_str())); break;
    case prGetYAxisRange: {
      double first = 0, second = 0;
      // A pair that cannot be read is returned as two zeros, so the caller's variables are set in
      // either case.
      if (!GetYAxisPair(*this, yPath(0).c_str(), first, second)) first = second = 0;
      qk_expr::AssignValueLongRealEx(&a[1], first, this);
      qk_expr::AssignValueLongRealEx(&a[2], second, this);
      break;
    }
    case prSetYAxisLogScale: vi_deview3d::SetYAxisLogScale(*this, argBool(0)); break;
    case prSetYAxisValue: SetYAxisValue(*this, yPath(0).c_str(), argReal(1)); break;
    case prSetYAxisRange: SetYAxisPair(*this, yPath(0).c_str(), argReal(1), argReal(2)); break;
    case prGetXAxisTime: real(GetAxisValue(*this, "x_axis.time_interval")); break;
    case prGetXAxisSteps: card(DWORD(GetAxisValue(*this, "x_axis.step_number"))); break;
    case prGetXAxis:
      qk_expr::AssignValueLongRealEx(&a[0], GetAxisValue(*this, "x_axis.time_interval"), this);
      qk_expr::AssignValueCard32Ex(&a[1], DWORD(GetAxisValue(*this, "x_axis.step_number")), this);
      break;
    case prGetXAxisStart: real(chart.TimeAxis.Start.JulianDate); break;
    case prGetXAxisEnd: real(chart.TimeAxis.End.JulianDate); break;
    case prGetXAxisRange:
      qk_expr::AssignValueLongRealEx(&a[0], chart.TimeAxis.Start.JulianDate, this);
      qk_expr::AssignValueLongRealEx(&a[1], chart.TimeAxis.End.JulianDate, this);
      break;
    case prSetXAxisTime: {
      // Read once before the choice, so that the posted and the direct change use the same value.
      const double seconds = argReal(0);
      ApplyOrQueue(
          *this, [&] { requestQueue->PostReal(kRequestWindowLength, seconds, false); },
          [&] { SetTimeWindow(*this, seconds, DWORD(chart.TimeAxis.GridCount), true); });
      break;
    }
    case prSetXAxisSteps: {
      // The count is not checked here; SetTimeWindow ignores 0 and counts above its limit, also
      // when the request comes from the queue.
      const DWORD steps = argCard(0);
      ApplyOrQueue(
          *this, [&] { requestQueue->PostCard(kRequestGridCount, steps, false); },
          [&] { SetTimeWindow(*this, chart.TimeAxis.Interval, steps, true); });
      break;
    }
    case prSetXAxis: {
      // Length and steps go into one request, so the window is laid out once with both and not
      // first with one of them.
      const double seconds = argReal(0);
      const DWORD steps = argCard(1);
      ApplyOrQueue(
          *this, [&] { requestQueue->PostRealPair(kRequestWindow, seconds, double(steps), false); },
          [&] { SetTimeWindow(*this, seconds, steps, true); });
      break;
    }
    case prGetFirstJD:
    case prGetLastJD: {
      // The first form looks for the earliest sample from the window's start on, the second for
      // the latest sample up to its end.
      double jd = 0;
      bool found = false;
      if (seriesBuffers != nullptr)
        found = id == prGetFirstJD ? seriesBuffers->EarliestTimeFrom(chart.TimeAxis.Start.JulianDate, jd)
                                   : seriesBuffers->LatestTimeUpTo(chart.TimeAxis.End.JulianDate, jd);
      // The argument is set to 0 when there are no buffers or no sample fits; the boolean result
      // tells this apart from a time that was found.
      if (!found) jd = 0;
      qk_expr::AssignValueLongRealEx(&a[0], jd, this);
      flag(found);
      break;
    }
    // Ids without a case of their own leave the result untouched.
    default: break;
  }
}

}  // namespace vi_deview3d
