// The data viewer's chart window (vi_deview/chartwindow.h): values to
// samples, the commands passed on to the viewer, the group combo box, the
// time window's reset and the scrolling to a time.
#include "vi_deview/chartwindow.h"

#include "qk_expr/convert.h"
#include "vchart/axis.h"
#include "vchart/panel.h"
#include "vchart/plotarea.h"
#include "vchart/timescroll.h"
#include "vchart/values.h"
#include "qk/cp1250.h"
#include "vchtool/chtool.h"
#include "vi_deview_/icons.h"
#include "vi_deview/tools.h"
#include "vi_deview/viewer.h"
#include "views/vcont.h"
#include "views/vstock.h"

namespace vi_deview {

namespace {

// The value pixel of a series without a Y axis.
constexpr std::int32_t kNoAxisPixel = 1;
// The combo box's notifications that choose a group, and the command the
// viewer takes them as.
constexpr DWORD kGroupChosen = vcont::ncTextChanged;
constexpr DWORD kGroupConfirmed = vcont::ncSelectionConfirmed;
// The chart window's own icon pairs (vchart::CChartWindow::Icons).
constexpr INT kChartIconTime = 0;
constexpr INT kChartIconBrowse = 1;
// The axes tool shows this pair while the axes are stacked and the common pair otherwise;
// UpdateAxesTool swaps them.
constexpr INT kChartIconBands = 2;
constexpr INT kChartIconCommon = 3;

}  // namespace

// Booleans count as drawable beside the numeric types. Other values get no sample: AppendSample
// passes over them and SetLastValue reports false.
bool IsDrawnValue(const qk_def::TValue& v) { return qk_def::IsNumericValue(v) || v.Type == qk_def::vtBoolean; }

namespace {

// The commands the viewer acts on for the window.
bool ViewerCommand(DWORD code) {
  // ReceiveEvent sends these codes to the viewer with their event kind unchanged. The gaps matter:
  // 2014, 2016 and 2019 to 2021 are not in the set and stay with the base chart window.
  switch (code) {
    case 1123:
    case 1235:
    case 1236:
    case 2015:
    case 2017:
    case 2018: return true;
    default: return (code >= 2006 && code <= 2013) || (code >= 2022 && code <= 2026);
  }
}

std::int32_t ValuePixel(const vchart::CSeries& s, double value) {
  return s.YAxis != nullptr ? s.YAxis->ValueToPos(value) : kNoAxisPixel;
}

}  // namespace

// Finds the series by data element and index together. The cast requires the chart's list to be a
// CViewerSeriesList; without a chart, a list or a match the result is null.
vi_deviewdl::CViewerSeries* CViewerChartWindow::SeriesOf(const qk_data::CMergerValueInfo& value) const {
  auto* list = Chart != nullptr ? static_cast<vi_deviewdl::CViewerSeriesList*>(Chart->Series) : nullptr;
  vi_deviewdl::CViewerSeries* s = nullptr;
  if (list == nullptr || !list->FindByElement(value.PDataElement, value.Index, s)) return nullptr;
  return s;
}

// The result depends on the flag. For history, false means the sample lies past the right edge of
// the window; for a last value, false means nothing was stored.
bool CViewerChartWindow::AddValue(std::uint8_t flag, const qk_data::CMergerValueInfo& value,
                                  const qk_def::CUTC& time) {
  return flag == kAddHistory ? AppendSample(value, time) : SetLastValue(value, time);
}

bool CViewerChartWindow::AppendSample(const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time) {
  // A value that is not drawn, or that has no series, answers true, so it is not mistaken for one
  // beyond the window's end.
  if (!IsDrawnValue(value.Value)) return true;
  vi_deviewdl::CViewerSeries* s = SeriesOf(value);
  if (s == nullptr) return true;
  // Buffers are allocated with a series' first value, so a series that receives nothing holds
  // none.
  if (s->Buffer == nullptr) s->Allocate(Chart->BufferSize);
  vchart::TSample sample;
  sample.Clear();
  // One value makes a sample of zero length: start and end coincide, the count is 1, and minimum,
  // maximum and sum equal the value.
  sample.Start = time;
  sample.End = time;
  sample.Value = qk_expr::ValueToLongReal(value.Value);
  sample.Minimum = sample.Maximum = sample.Sum = sample.Value;
  sample.Count = 1;
  const vchart::CTimeAxis& ta = Chart->TimeAxis;
  sample.X = ta.TimeToPos(time.JulianDate);
  sample.Y = sample.LowY = sample.HighY = ValuePixel(*s, sample.Value);
  // A backward read delivers older values later, so they go to the front to keep the buffer in
  // time order. The right edge is not tested on this path.
  if (Chart->BrowseMode != 0 && Viewer != nullptr && Viewer->Direction == kReadBackward) {
    s->PrependSample(sample);
    return true;
  }
  s->AppendSample(sample);
  // The sample is stored before the test, so the first one past the end is kept and the line can
  // be drawn out to it. A sample exactly on the end's pixel still answers true.
  return sample.X <= ta.TimeToPos(ta.End.JulianDate);
}

// Writes the value into the series' summary sample, replacing the previous one; the history
// samples are left alone.
bool CViewerChartWindow::SetLastValue(const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time) {
  if (!IsDrawnValue(value.Value)) return false;
  vi_deviewdl::CViewerSeries* s = SeriesOf(value);
  if (s == nullptr) return false;
  if (s->Buffer == nullptr) s->Allocate(Chart->BufferSize);
  vchart::TSample& last = s->Summary();
  last.Clear();
  last.Start = last.End = time;
  last.Value = last.Minimum = last.Maximum = last.Sum = qk_expr::ValueToLongReal(value.Value);
  last.Count = 1;
  last.X = Chart->TimeAxis.TimeToPos(time.JulianDate);
  last.Y = last.LowY = last.HighY = ValuePixel(*s, last.Value);
  return true;
}

void CViewerChartWindow::ReceiveEvent(vcore::TEvent* event) {
  // The key translation gets the event first, so the tests below see whatever it has made of it.
  if (Chart != nullptr) vchart::TranslateNavigationKey(Chart->BrowseMode != 0, Chart->TimeAxis.Begin == 1, event);
  if ((event->Kind & vcore::evAnyCommand) == 0 || Viewer == nullptr) {
    vchart::CChartWindow::ReceiveEvent(event);
    return;
  }
  // Both notifications are stopped here whoever sent them, but only the window's own group box
  // makes the viewer choose a group.
  if (event->Kind == vcore::evCommand && (event->Code == kGroupChosen || event->Code == kGroupConfirmed)) {
    // Another control's notification is dropped.
    if (GroupBox != nullptr && event->Data == GroupBox)
      view::CEventHandler::Send(Viewer, vcore::evBroadcast, cmChooseGroup);
    StopEvent(event);
    return;
  }
  if (ViewerCommand(event->Code)) {
    view::CEventHandler::Send(Viewer, event->Kind, event->Code);
    StopEvent(event);
    return;
  }
  vchart::CChartWindow::ReceiveEvent(event);
}

void CViewerChartWindow::InitToolBox() {
  const DWORD tools = Chart != nullptr ? Chart->ToolContent : 0;
  // The box is built once, and not for printing, a print copy or an empty tool set. Even then the
  // state is updated, since a box from an earlier call may exist.
  if (Chart == nullptr || (Chart->Content & vchart::kContentToolBar) == 0 || ToolBox != nullptr ||
      (State & view::sfPrinting) != 0 || (Viewer != nullptr && Viewer->IsPrintCopy()) || tools == 0) {
    UpdateToolState();
    return;
  }
  TViewerTools t;
  t.Content = tools;
  t.SettingsMask = kChartSettingsMask;
  // With a single axis there is nothing to arrange, so the tool is left out and UpdateAxesTool may
  // find none.
  t.AxesTool = Chart->Axes != nullptr && Chart->Axes->count > 1;
  t.TimeIcon = Icons[kChartIconTime];
  t.TimeGrey = GrayIcons[kChartIconTime];
  t.BrowseIcon = Icons[kChartIconBrowse];
  t.BrowseGrey = GrayIcons[kChartIconBrowse];
  t.AxesIcon = Icons[kChartIconCommon];
  t.AxesGrey = GrayIcons[kChartIconCommon];
  ToolBox = BuildViewerToolBox(t, Rect.w, GroupBox);
  // The group list and the axes icon are brought up to date before the box is shown.
  FillGroupBox();
  UpdateAxesTool();
  RegisterFirst(ToolBox);
  ToolBox->Show();
  UpdateToolState();
}

void CViewerChartWindow::UpdateToolState() {
  if (ToolBox == nullptr || Viewer == nullptr) return;
  UpdateViewerTools(*ToolBox, (Viewer->StateFlags & qk_vinst::sfRunning) != 0, Chart->BrowseMode != 0);
}

void CViewerChartWindow::UpdateAxesTool() {
  vtool::CToolButton* tool = ToolBox != nullptr ? ToolBox->FindTool(cmAxesArrangement) : nullptr;
  if (tool == nullptr || Chart == nullptr) return;
  const INT pair = Chart->AxisStyle.Arrange == vchart::kAxesStacked ? kChartIconBands : kChartIconCommon;
  tool->Icon = Icons[pair];
  tool->GreyIcon = GrayIcons[pair];
  // The icons are plain field assignments, so the tool has to be told to repaint.
  tool->InvalidateView();
}

void CViewerChartWindow::StartRun() {
  vchart::CChartWindow::StartRun();
  FillGroupBox();
  if (Panel != nullptr) Panel->ResetView();
  UpdateAxesTool();
  UpdateToolState();
  LegendToTenth();
}

void CViewerChartWindow::LegendToTenth() {
  // The legend takes its tenth only when it is shown.
  if (Splitter != nullptr && Chart != nullptr && (Chart->Content & vchart::kContentLegend) != 0) {
    // A legend above or below the plot shares the height with it, one at the side the width; the
    // split is taken from that dimension.
    const DWORD at = Chart->Legend.Position;
    const bool stacked = at == vchart::kLegendUp || at == vchart::kLegendDown;
    Splitter->SetSplit((stacked ? Rect.h : Rect.w) / kLegendTenths);
  }
}

void CViewerChartWindow::OpenValuesWindow() {
  vchart::CChartWindow::OpenValuesWindow();
  // The base class opens the window, so only afterwards can its receiver be pointed at the viewer.
  if (Chart != nullptr && Chart->AuxWindow != nullptr && Viewer != nullptr)
    static_cast<vchart::CValuesWindow*>(Chart->AuxWindow)->Receiver = Viewer;
}

// The window fetches nothing itself, as the viewer does the reading. It withdraws the pending
// request and reports that nothing was browsed.
INT CViewerChartWindow::RequestData() {
  if (Chart != nullptr) Chart->Browse.CursorFlags &= ~vchart::kBrowseRequestPending;
  return vchart::kBrowseNothing;
}

// The panel's cursor gets the first chance to carry out the command. True means the viewer should
// go on and move the window or read; false means the cursor has dealt with it or nothing can move.
// Commands not listed are agreed to unasked.
bool CViewerChartWindow::AgreesToBrowse(DWORD command) {
  if (Panel == nullptr || Chart == nullptr) return false;
  INT answer = vchart::kBrowseNothing;
  switch (command) {
    case vchart::kCmdStepBack:
    case vchart::kCmdStepBackHeld: answer = Panel->CursorPrev(); break;
    case vchart::kCmdStepOn:
    case vchart::kCmdStepOnHeld: answer = Panel->CursorNext(); break;
    case vchart::kCmdToBeginning: answer = Panel->CursorToFirst(); break;
    case vchart::kCmdToEnd: answer = Panel->CursorToLast(); break;
    default: return true;
  }
  if (answer == vchart::kBrowseNeedsData) {
    // The viewer takes over the request from here, so the panel's pending mark is removed.
    Chart->Browse.CursorFlags &= ~vchart::kBrowseRequestPending;
    return true;
  }
  if (answer == vchart::kBrowseDone) UpdateValuesWindow();
  UpdateScrollBar();
  return false;
}

void CViewerChartWindow::TimeAxisMoved() {
  UpdateTimePositions();
  InvalidatePlotArea();
  InvalidateTimeAxis();
  UpdateScrollBar();
}

// The cursor takes the mouse only while the viewer is idle; during a read or a step the samples
// under it may change.
bool CViewerChartWindow::TakesCursorMouse() { return Viewer == nullptr || Viewer->readState == rsIdle; }

void CViewerChartWindow::GroupChanged() {
  vchart::CChartWindow::GroupChanged();
  // The active group's number serves directly as the index in the box; with 0 the selection stays
  // as it is.
  if (GroupBox != nullptr && Chart != nullptr && Chart->ActiveGroup > 0) GroupBox->SetSelIndex(INT(Chart->ActiveGroup));
}

void CViewerChartWindow::FillGroupBox() {
  if (Chart != nullptr) FillGroupCombo(GroupBox, *Chart);
}

void CViewerChartWindow::ResetTimeWindow() {
  if (Chart == nullptr) return;
  vchart::CTimeAxis& ta = Chart->TimeAxis;
  ta.Layout(ta.Width);
  const double now = Viewer != nullptr ? Viewer->KernelJD() : qk_def::GetCurrentJD();
  // Only a window that ended before now is moved. Its end becomes the current time rounded up to a
  // scroll step, with the interval kept, as in LeaveBrowseMode.
  if (ta.End.JulianDate < now) {
    ta.End.JulianDate = vchtool::JDCeilToStep(now, ta.ScrollStep);
    vchtool::JDAddInto(ta.Start.JulianDate, 0, ta.End.JulianDate, -ta.IntervalMs);
    ta.Relayout(ta.Width);
  }
  if (Chart->Series != nullptr) {
    Chart->Series->ClearBuffers();
    Chart->Series->ClearLastValues();
  }
  // A layout that needs data has told the viewer already.
  NewRect(Rect);
  // Taken before the flag is set below; read afterwards it would be true each time and
  // cmWindowChanged would never be sent. This way the viewer is told once, by the layout or by
  // this method.
  const bool told = (Chart->DataState & vchart::kNeedsData) != 0;
  if (Panel != nullptr && Panel->ScrollBar != nullptr) Panel->ScrollBar->UpdateThumb();
  InvalidateView();
  Chart->DataState |= vchart::kNeedsData;
  if (Viewer != nullptr && !told) view::CEventHandler::Send(Viewer, vcore::evCommand, cmWindowChanged);
}

void CViewerChartWindow::ToggleAxesArrangement() {
  if (Chart == nullptr || Viewer == nullptr) return;
  Viewer->chart.RunState = vchart::kCmdAxesArrangement;
  // Remembers whether the viewer was suspended already. Suspension is forced during the change and
  // then put back: set before, as while browsing, it stays set; clear before, it is cleared again.
  const DWORD suspended = Viewer->chart.FlagWord & csSuspended;
  Viewer->chart.FlagWord = (Viewer->chart.FlagWord | csSuspended) & ~csChanging;
  vchart::CChartWindow::ToggleAxesArrangement();
  Viewer->chart.FlagWord = (Viewer->chart.FlagWord & ~csSuspended) | suspended;
  UpdateAxesTool();
  // A new arrangement that lacks data has its samples dropped and read anew; otherwise a repaint
  // is enough.
  if ((Chart->DataState & vchart::kNeedsData) != 0) {
    ClearAndReread();
  } else {
    InvalidateView();
  }
  Viewer->chart.RunState = kCommandIdle;
}

void CViewerChartWindow::ClearAndReread() {
  if (Chart == nullptr) return;
  if (Chart->Series != nullptr) {
    Chart->Series->ClearBuffers();
    Chart->Series->ClearLastValues();
  }
  if (Viewer != nullptr) {
    // Set before the command is sent, so that the handler finds the read position at the start of
    // the window.
    Viewer->LastRead = Chart->TimeAxis.Start;
    // Browsing, the new data asks for the browsed window again.
    if (Chart->BrowseMode != 0) Viewer->chart.FlagWord |= csRereadOnNewData;
    view::CEventHandler::Send(Viewer, vcore::evCommand, cmNewData);
  }
  // The reread has been asked for, so the need is marked as met and a later check does not ask
  // again.
  Chart->DataState &= ~vchart::kNeedsData;
}

// Scrolls by whole steps until the time is reached, rounding up. With a step of 1000 ms, a time
// 2500 ms before the start gives (2500 + 999) / 1000 = 3 steps back. A time inside the window
// scrolls nothing.
void CViewerChartWindow::ScrollStepsToTime(double jd) {
  if (Chart == nullptr) return;
  const vchart::CTimeAxis& ta = Chart->TimeAxis;
  // A step of 0 or less counts as 1 ms, which keeps the divisions below from dividing by zero.
  const std::int64_t step = ta.ScrollStep > 0 ? ta.ScrollStep : 1;
  if (jd < ta.Start.JulianDate) {
    const std::int64_t ms = vchtool::JDDiffMs(jd, ta.Start.JulianDate);
    ScrollSteps(-INT((ms + step - 1) / step));
  } else if (jd > ta.End.JulianDate) {
    const std::int64_t ms = vchtool::JDDiffMs(ta.End.JulianDate, jd);
    // A time less than a millisecond past the end can come out as 0 ms, and then there is nothing
    // to scroll.
    if (ms > 0) ScrollSteps(INT((ms + step - 1) / step));
  }
}

void CViewerChartWindow::EndBrowseDisplay() {
  UpdateToolState();
  if (Panel != nullptr && Panel->ScrollBar != nullptr) Panel->ScrollBar->SetBrowse(false);
  if (Panel != nullptr) Panel->ResetView();
}

}  // namespace vi_deview
