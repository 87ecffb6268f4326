// The data viewer instrument's class and life cycle (vi_deview/viewer.h):
// construction, the edit-time placement, Initialize, Run, the kernel's
// activations, Stop, Finalize and Done; the history database's late
// answers; the values handed to the chart model; the notices; and the
// dispatch of the command events.
#include "vi_deview/viewer.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_serv/run_messages.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vchart/legend.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vtool.h"

namespace vi_deview {

const char* const _ConnectionLost = "Chyba databáze - ztráta spojení"_cz;
const char* const _DataReading = "Načítání dat ..."_cz;
const char* const _PrintConnectionLost = "Chyba databáze - ztráta spojení. Tisk byl ukončen."_cz;

namespace {

constexpr DWORD kBackgroundContext = 15;
// Turns Julian days into milliseconds: 24 * 60 * 60 * 1000. A quarter of a day, 0.25, gives
// 21600000.
constexpr double kMsPerDay = 86400000.0;

}  // namespace

// Only the flag changes here. The colours are swapped when PaintView runs next, so without the
// invalidation the label would keep its old look.
void CNoticeLabel::Toggle() {
  Inverted = Inverted == 0 ? 1 : 0;
  InvalidateView();
}

void CNoticeLabel::PaintView() {
  if (!InitGC()) return;
  // Both colours are read before either is set; otherwise the text would take the paper colour
  // already replaced and could not be told from its ground.
  if (Inverted != 0) {
    const vgr::TColor paper = vgr::GetGCPaperColor();
    const vgr::TColor text = vgr::GetGCTextColor();
    vgr::SetGCPaperColor(text);
    vgr::SetGCPaperFColor(text);
    vgr::SetGCTextColor(paper);
  }
  const view::TRect r = Rect;
  vgr::Rectangle(0, 0, r.w, r.h);
  vgr::Box(0, 0, r.w, r.h);
  // The text is passed with the index of its last character, not its length: "abc" goes with 2.
  // The other text calls of this file count the same way.
  vgr::OutTextXY(4, 4, DWORD(std::strlen(Text)) - 1, Text);
  DoneGC();
}

CViewer::CViewer() {
  SystemEvents = kSystemEvents;
  SystemMethods = kSystemMethods;
  // The viewer draws with its own copy of the background's context, flags cleared, and so has to
  // delete it. Without a background, or without that context, no copy is made.
  if (qk_main::PBackground != nullptr) {
    if (vgr::TGContext* source = qk_main::PBackground->GetPGContext(kBackgroundContext)) {
      gc_ = new vgr::TGContext(*source);
      gc_->Flags = 0;
    }
  }
  ResetEventIds(true);
  std::srand(unsigned(std::time(nullptr)));
  InstrumentOptions |= qk_vinst::ioSequencer;
  receiver.Owner = this;
}

// Done deletes the context too and clears the pointer, so running the destructor after Done
// deletes nothing twice.
CViewer::~CViewer() {
  delete gc_;
  gc_ = nullptr;
}

// Takes down the users before what they use: the print copy first, then the notices and windows,
// which are children of this view, then the merger, and the chart only after them, because the
// windows were initialised with its address. Each pointer is cleared, so parts that Stop or
// Finalize already removed are passed over.
void CViewer::Done() {
  if (printCopy != nullptr) {
    printCopy->Done();
    delete printCopy;
    printCopy = nullptr;
  }
  HideReadingMessage();
  HideLostMessage();
  DestroyViews();
  if (merger != nullptr) {
    merger->Done();
    delete merger;
    merger = nullptr;
  }
  receiver.DeletePeerWindow();
  receiver.Owner = nullptr;
  delete requestQueue;
  requestQueue = nullptr;
  chart.Done();
  delete gc_;
  gc_ = nullptr;
  qk_vinst::CInstrument::Done();
}

// With a false flag the ids stay as they are. kNoMethod marks an event that has no procedure
// bound; Initialize calls ResolveEventIds afterwards.
void CViewer::ResetEventIds(bool flag) {
  if (!flag) return;
  onBlinkId = kNoMethod;
  onModeChangedId = kNoMethod;
  onGroupChangedId = kNoMethod;
}

// Gives the chart empty lists, its engine and its back pointer before ApplyRect, because ApplyRect
// already builds the window on that chart. ApplyRect also sets viewsPlaced again, so the flag is
// true on return.
void CViewer::InitInstrument() {
  chart.ResetLists();
  chart.Engine = PCompiler;
  if (chart.Series != nullptr) chart.ViewerSeries()->Engine = PCompiler;
  chart.Instrument = this;
  viewsPlaced = false;
  ApplyRect(0, 0, kDefaultWidth, kDefaultHeight, 0, 0);
}

// Can be called again at any time: a window of the right mode is only resized, one of the other
// mode is destroyed first. With no width or height it returns before making anything, so callers
// have to test chartWindow and tablePane before use.
void CViewer::CreateViews() {
  chart.Instrument = this;
  chart.Owner = this;
  // The chart window fills the viewer; its panel lays the time axis out
  // for the plot's width, and the series' buffers (a sample a pixel
  // column) take the viewer's width. The table window fills it too.
  const view::TRect r = Rect;
  if (r.w <= 0 || r.h <= 0) return;
  const view::TRect inner{0, 0, r.w, r.h};
  // The window of the other mode (made before the section named the mode) goes.
  if ((chart.ViewMode != 0 && chartWindow != nullptr) || (chart.ViewMode == 0 && tablePane != nullptr))
    DestroyViews();
  if (chart.ViewMode != 0) {
    if (tablePane == nullptr) {
      tablePane = new CViewerTableWindow;
      tablePane->Init(inner, &chart, this);
      Register(tablePane);
    } else {
      tablePane->NewRect(inner);
    }
    return;
  }
  if (chartWindow == nullptr) {
    chartWindow = new CViewerChartWindow;
    chartWindow->Viewer = this;
    chartWindow->Init(inner, &chart);
    Register(chartWindow);
  } else {
    chartWindow->NewRect(inner);
  }
  // The buffers only grow here. With room for 1000 columns a width of 800 changes nothing, while
  // 1200 resizes them to 1200.
  if (chart.BufferSize < r.w) chart.ResizeBuffers(r.w);
}

// Each window is hidden and taken out of the children before Done and delete, so the viewer keeps
// no child that is gone. The cleared pointers are what makes CreateViews build a new window. The
// axis views are released even when neither window existed.
void CViewer::DestroyViews() {
  if (chartWindow != nullptr) {
    chartWindow->Hide();
    Forget(chartWindow);
    chartWindow->Done();
    delete chartWindow;
    chartWindow = nullptr;
  }
  if (tablePane != nullptr) {
    tablePane->Hide();
    Forget(tablePane);
    tablePane->Done();
    delete tablePane;
    tablePane = nullptr;
  }
  chart.ReleaseAxisViews();
}

// The rectangle has to be set first, since CreateViews takes the size from Rect. The last two
// arguments are not used.
bool CViewer::ApplyRect(INT x, INT y, INT width, INT height, DWORD, DWORD) {
  NewRect(view::TRect{x, y, width, height});
  CreateViews();
  viewsPlaced = true;
  return true;
}

// The request queue lives from here to Finalize or Done, and one that exists already is kept. The
// result is the base class's alone; the group elements are bound after it whatever it returned.
bool CViewer::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  ResolveEventIds();
  if (requestQueue == nullptr) requestQueue = new vi_dlg::CRequestQueue;
  chart.Engine = PCompiler;
  const bool result = qk_vinst::CInstrument::Initialize(state, errHigh, errBuf);
  chart.BindGroupElements();
  receiver.InFlight = 0;
  return result;
}

// Within a kernel step the step's own time is used, so everything done in that step sees one and
// the same time. Without an engine or a positive step time the current time stands in.
double CViewer::KernelJD() const {
  return PCompiler != nullptr && PCompiler->StepJD > 0 ? PCompiler->StepJD : qk_def::GetCurrentJD();
}

// The fraction of a millisecond is cut off. Julian date 2460000.5 gives 212544043200000.
ULONGLONG CViewer::KernelTime() const { return ULONGLONG(KernelJD() * kMsPerDay); }

// The number of milliseconds between periodic reads, taken from the shortest step among the
// series: steps of 5000 and 1000 give 1000. A single history series makes it 0, and 0 lets Action
// read at each new time. An empty list, or no usable step, gives 0 as well.
ULONGLONG CViewer::RefreshPeriod() const {
  auto* list = chart.ViewerSeries();
  if (list == nullptr || list->first == nullptr) return 0;
  DWORD smallest = vi_deviewdl::kStepInfinite;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next) {
    const auto* s = vi_deviewdl::ViewerSeriesOf(e);
    if (s->SourceKind == vi_deviewdl::kSourceHistory) return 0;
    if (s->TimeStep < smallest) smallest = s->TimeStep;
  }
  return smallest == vi_deviewdl::kStepInfinite || smallest == vi_deviewdl::kStepUndefined ? 0 : smallest;
}

// The chart or its window is started and the merger filled before the base class's Run; the tools
// and the first read come after it, because they depend on the running state it sets.
void CViewer::Run() {
  valueCount = 0;
  chart.Engine = PCompiler;
  chart.Instrument = this;
  if (chartWindow != nullptr) {
    chartWindow->StartRun();
  } else {
    chart.Start();
  }
  if (chart.ViewMode == 0) chart.UpdateGapTimes();
  if (tablePane != nullptr) tablePane->StartRun();
  // The merger belongs to one run: it is made here and deleted by Stop, or by Done.
  merger = new qk_data::CHistoricalValueMerger;
  merger->Init(this, qk_data::hvkValues);
  chart.RegisterSeries(merger, false);
  // A read the previous run left under way ends here.
  chart.FlagWord &= ~(csBusy | csSuspended);
  browseFlags = 0;
  readState = rsIdle;
  readFlags = 0;
  pendingRequest = prNone;
  readSeries = nullptr;
  // Reading begins at the window's start. AddValue moves this mark on with each history value it
  // accepts.
  LastRead = chart.TimeAxis.Start;
  // Zero differs from any real time, so the first Action of the run is not taken for a repeated
  // one.
  LastActionJD = 0;
  nextRefreshTime = KernelTime() + RefreshPeriod();
  receiver.CreatePeerWindow();
  qk_vinst::CInstrument::Run();
  // The tools follow the run, which has begun only now.
  if (chartWindow != nullptr) chartWindow->UpdateToolState();
  if (tablePane != nullptr) tablePane->UpdateTools();
  // The first read is posted, not carried out inside Run, and only if the base class really left
  // the instrument running. A print copy gets no read from here.
  if ((StateFlags & qk_vinst::sfRunning) != 0 && !IsPrintCopy()) PostCommand(this, vcore::evCommand, cmPageRead);
}

// Blinking is kept up to date even for a print copy or a suspended chart; the reading below is
// not. A second activation at the same time also ends before any read.
void CViewer::Action(DWORD reasons) {
  qk_vinst::CInstrument::Action(reasons);
  UpdateBlinking();
  if (IsPrintCopy() || (chart.FlagWord & csSuspended) != 0) return;
  const double jd = KernelJD();
  const ULONGLONG now = ULONGLONG(jd * kMsPerDay);
  if (jd == LastActionJD) return;
  LastActionJD = jd;
  chart.CurrentTime = jd;
  // With bit 0 of the reasons set, a read waits for its period: with a period of 1000 and a read
  // at 5000, an activation at 5400 only lets the chart follow the time, and one at 6000 reads.
  // Without that bit the read comes at once and the period is counted anew from now.
  if ((reasons & 1) != 0) {
    if (now >= nextRefreshTime) {
      nextRefreshTime = now + RefreshPeriod();
      SendCommand(cmPageRead);
    } else if (chart.ViewMode == 0) {
      SendCommand(cmFollowTime);
    }
  } else {
    nextRefreshTime = now + RefreshPeriod();
    SendCommand(cmPageRead);
  }
}

void CViewer::UpdateBlinking() {
  // Registered for blinking while the section's blink condition holds.
  if (chart.BlinkCondition != nullptr) {
    qk_def::TValue v{};
    EvaluateExpression(chart.BlinkCondition, qk_def::vtBoolean, v);
    // A result that is not boolean counts as false, so a condition that yields no boolean value
    // ends the blinking. The value is released only after it has been looked at.
    const bool on = v.Type == qk_def::vtBoolean && v.Boolean != 0;
    qk_def::DoneValue(&v);
    // The state flag is compared first, so registering and forgetting happen only when the
    // condition changes, not at every activation.
    if (on && (StateFlags & qk_vinst::sfBlinking) == 0) RegisterBlinking(chart.BlinkRate);
    else if (!on && (StateFlags & qk_vinst::sfBlinking) != 0) ForgetBlinking();
  }
}

void CViewer::Blink(bool on) {
  qk_vinst::CInstrument::Blink(on);
  CallOnBlink(on);
  if (tablePane != nullptr) tablePane->SetBlinking(on);
  InvalidateView();
}

void CViewer::Prepare(DWORD) {
  chart.MarkForRun(*this);
  StateFlags |= qk_vinst::sfPrepared;
}

void CViewer::Stop(bool failure) {
  qk_vinst::CInstrument::Stop(failure);
  HideReadingMessage();
  HideLostMessage();
  if (merger != nullptr) {
    // A lock still held is given back while its merger exists. The handle is then reset, so the
    // next run's merger is never unlocked with a handle from this one.
    if (MergerLock != qk_data::kNoMergerHandle) merger->Unlock(MergerLock);
    MergerLock = qk_data::kNoMergerHandle;
    merger->Done();
    delete merger;
    merger = nullptr;
  }
  receiver.DeletePeerWindow();
  receiver.InFlight = 0;
}

// Puts the read and browse state back to idle and drops requests still queued. The closing
// ApplyRect keeps the size but moves the viewer to 0, 0, and remakes the window if the mode's own
// is not there.
void CViewer::Finalize(bool failure) {
  qk_vinst::CInstrument::Finalize(failure);
  chart.Stop();
  chart.BrowseMode = 0;
  chart.FlagWord &= ~(csBusy | csSuspended);
  readState = rsIdle;
  browseFlags = 0;
  delete requestQueue;
  requestQueue = nullptr;
  const view::TRect r = Rect;
  ApplyRect(0, 0, r.w, r.h, 0, 0);
}

// Outside browsing there is nothing to wait for. While browsing, the values must have been shown
// and the reading notice must no longer be up.
bool CViewer::HistoryReady() const {
  if (chart.BrowseMode == 0) return true;
  return (readFlags & rfBrowseShown) != 0 && (readFlags & rfReadNotice) == 0;
}

// Groups are numbered from 1; 0 or a number above the count is refused before anything changes.
// Past that check the stack frame is pushed, so no path may leave the method without reaching
// PopStackFrame at its end.
void CViewer::SelectGroup(DWORD number, bool rebind) {
  if (chart.Groups == nullptr || number == 0 || number > chart.Groups->count) return;
  // The group-change procedure and the rebuild run in the viewer's own
  // frame, and the read goes on from the state it had before the change.
  PushStackFrame(false);
  CallOnGroupChanged(number);
  SaveReadState(savedView);
  // While this flag is set Action starts no read, which keeps new reads away from lists that are
  // being exchanged. It is cleared again before ResumeAfterChange.
  chart.FlagWord |= csSuspended;
  // The store comes before SetActiveGroup, while the outgoing group is still the active one.
  if (rebind) chart.StoreGroup();
  chart.SetActiveGroup(number);
  chart.ActivateGroup(true);
  // The group's new series expect the viewer's step too.
  if (chart.ViewMode == 0) chart.UpdateGapTimes();
  // The merger still knows the series of the old group, so these are purged before the new ones
  // are registered.
  if (merger != nullptr) {
    chart.PurgeSeries(merger);
    chart.RegisterSeries(merger, false);
  }
  // The series that went were still chained to their axes, which the
  // plots and the legend walk.
  if (chartWindow != nullptr) {
    chartWindow->AxesChanged();
    if (chartWindow->Legend != nullptr) chartWindow->Legend->RebuildAndRepaint();
    chartWindow->InvalidatePlotArea();
  } else {
    chart.BindSeriesToAxes();
  }
  // The table window takes the group (its series bound to their axes once
  // the series that went are gone, its title and its rows).
  if (tablePane != nullptr) tablePane->GroupChanged();
  BrowseStart = chart.TimeAxis.Start;
  ReadEnd = chart.TimeAxis.Start;
  chart.FlagWord &= ~(csSuspended | csChanging);
  ResumeAfterChange();
  if (chartWindow != nullptr && chartWindow->GroupBox != nullptr && chart.ActiveGroup > 0)
    chartWindow->GroupBox->SetSelIndex(INT(chart.ActiveGroup));
  // The table is filled again from the window's start. csBusy marks a read under way, so it is
  // dropped before the new read is posted. While browsing, no page read is posted here.
  if (tablePane != nullptr) {
    tablePane->RebuildRows();
    LastRead = chart.TimeAxis.Start;
    if (chart.BrowseMode == 0 && (StateFlags & qk_vinst::sfRunning) != 0 && !IsPrintCopy()) {
      chart.FlagWord &= ~csBusy;
      PostCommand(this, vcore::evCommand, cmPageRead);
    }
    tablePane->InvalidateView();
  }
  if (auto* list = chart.ViewerSeries()) list->UpdateStepRange();
  PopStackFrame();
}

// Takes the choice from the group box of the window now shown. A missing window or box, or a box
// with nothing selected, leaves the group as it is.
void CViewer::ChooseShownGroup() {
  const vcont::CComboBox* box = chart.ViewMode == 0 ? (chartWindow != nullptr ? chartWindow->GroupBox : nullptr)
                                                    : (tablePane != nullptr ? tablePane->GroupBox : nullptr);
  // The box counts its items from 1, as the groups are numbered.
  if (box == nullptr || box->GetSelIndex() <= 0) return;
  SelectGroupOrQueue(DWORD(box->GetSelIndex()));
}

// The mode is turned over before RemakeViews, because CreateViews picks the window by ViewMode.
// The mode-changed procedure is called last and so finds the new window in place. RunState names
// the switch for the whole time.
void CViewer::SwitchMode() {
  chart.RunState = kCommandSwitchMode;
  SaveReadState(savedView);
  chart.FlagWord |= csSuspended;
  chart.ViewMode = chart.ViewMode == 0 ? 1 : 0;
  RemakeViews();
  chart.FlagWord &= ~csChanging;
  ResumeAfterChange();
  CallOnModeChanged();
  chart.RunState = kCommandIdle;
}

void CViewer::RemakeViews() {
  HideLostMessage();
  DestroyViews();
  CreateViews();
  if (IsStarted() && (StateFlags & qk_vinst::sfRunning) != 0 && !IsPrintCopy()) {
    // The new view reads the shown window again: the table from the
    // window's start, the chart its whole window.
    if (chart.Series != nullptr) {
      chart.Series->ClearBuffers();
      chart.Series->ClearLastValues();
    }
    LastRead = chart.TimeAxis.Start;
    chart.FlagWord &= ~csBusy;
    if (tablePane != nullptr) {
      tablePane->StartRun();
      PostCommand(this, vcore::evCommand, cmPageRead);
    } else if (chartWindow != nullptr) {
      chartWindow->StartRun();
      PostCommand(this, vcore::evCommand, cmPageRead);
    }
  }
}

// Has an effect in chart mode only. The window moves once the current time has passed its end, but
// the page read is asked for in either case.
void CViewer::FollowCurrentTime() {
  if (chart.ViewMode != 0) return;
  const double now = qk_def::GetCurrentJD();
  if (now > chart.TimeAxis.End.JulianDate) {
    // The end goes up to the next scroll step and the start is set one interval before it. With a
    // step of an hour and a window of eight hours, 10:20 gives an end at 11:00 and a start at
    // 3:00. Rounding up keeps the window still until the next step is reached.
    chart.TimeAxis.End.JulianDate = vchtool::JDCeilToStep(now, chart.TimeAxis.ScrollStep);
    vchtool::JDAddInto(chart.TimeAxis.Start.JulianDate, 0, chart.TimeAxis.End.JulianDate, -chart.TimeAxis.IntervalMs);
    chart.TimeAxis.MoveTo(chart.TimeAxis.Start.JulianDate);
    // The chart window shows the moved window: time axis, plot and
    // scroll bar.
    ChartWindowMoved();
  }
  // The series' step limits are taken again whether the window moved or
  // not.
  if (auto* list = chart.ViewerSeries()) list->UpdateStepRange();
  if ((StateFlags & qk_vinst::sfRunning) != 0 && !IsPrintCopy()) {
    // While a browse request is unanswered no second read is posted; the flag only notes that the
    // window has to be read again.
    if ((browseFlags & bfPending) != 0) {
      browseFlags |= bfReread;
    } else {
      chart.FlagWord &= ~csBusy;
      PostCommand(this, vcore::evCommand, cmPageRead);
    }
  }
}

// Acts on the tools of the shown mode: the tool box in both modes, and in table mode the sheet's
// menu too, so the two stay in agreement. Parts that do not exist are passed over.
void CViewer::EnableCommand(DWORD command, bool flag) {
  vtool::CToolBox* box = nullptr;
  view::CPopUpMenu* menu = nullptr;
  if (chart.ViewMode == 0) {
    if (chartWindow != nullptr) box = chartWindow->ToolBox;
  } else if (tablePane != nullptr) {
    box = tablePane->ToolBox;
    if (tablePane->Pane != nullptr && tablePane->Pane->TableSheet != nullptr) menu = tablePane->Pane->TableSheet->Menu;
  }
  if (box != nullptr) {
    if (flag) box->Enable(command);
    else box->Disable(command);
  }
  if (menu != nullptr) {
    if (flag) menu->Enable(command);
    else menu->Disable(command);
  }
}

// Returns true only if the window took the value. Only then is the value noted as handed on, and
// only history values move LastRead, so a refused value leaves the read position where it was.
bool CViewer::AddValue(std::uint8_t kind, const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time) {
  if (chart.ViewMode != 0) {
    if (tablePane == nullptr || chart.Series == nullptr) return false;
    if (!tablePane->AddValue(value)) return false;
    NoteValueHandedOn(value, time);
    if (kind == vkHistory) LastRead = time;
    return true;
  }
  if (chart.Series == nullptr || chartWindow == nullptr || !IsDrawnValue(value.Value))
    return false;
  vi_deviewdl::CViewerSeries* target = nullptr;
  // A value whose element and index match no series of the chart is refused.
  if (!chart.ViewerSeries()->FindByElement(value.PDataElement, value.Index, target)) return false;
  // A value not newer than the series' newest sample is refused; a newer
  // one is appended or merged into the newest sample's pixel column.
  if (target->Buffer != nullptr && !target->Empty() && time.JulianDate <= target->At(target->LastIndex).End.JulianDate)
    return false;
  chartWindow->AddValue(kAddHistory, value, time);
  // Repaints are gathered while values stream in: the counter has to exceed kValuesPerRepaint
  // before one is posted, and it then starts again from 0. While browsing this happens only during
  // positioning, and never in a print copy.
  if (!IsPrintCopy() && (chart.BrowseMode == 0 || (chart.FlagWord & csPositioning) != 0)) {
    if (++valueCount > kValuesPerRepaint) {
      valueCount = 0;
      PostCommand(this, vcore::evCommand, cmRepaintMany);
    }
  }
  NoteValueHandedOn(value, time);
  if (kind == vkHistory) LastRead = time;
  return true;
}

// --- Answers of the history database ------------------------------------------------------

void CViewer::StartDENotifying(DWORD kind, bool flag, void* data) {
  if (!flag || data == nullptr) return;
  const auto* n = static_cast<const qk_data::TMergerNotifyRecord*>(data);
  const DWORD result = n->Result;
  // An answer to a request no longer waited for must not disturb the read now running. Its data
  // are ignored, and only a real failure is shown.
  if (kind != pendingRequest) {
    if (result != qk_data::ecSuccess && result != qk_data::ecDBNoData && result != qk_data::ecDBPending)
      ShowConnectionLost();
    return;
  }
  if (result == qk_data::ecSuccess || result == qk_data::ecSuccessAndError) {
    if (kind == prRange) {
      chart.Browse.FirstData = n->From;
      chart.Browse.LastData = n->To;
    }
    // The request is closed before the command goes out, so another answer of the same kind is
    // then treated as late.
    pendingRequest = prNone;
    SendCommand(cmFinishPending);
  } else if (result == qk_data::ecDBNoData || result == qk_data::ecDBNoDataAndError) {
    // Outside browsing an empty range ends the read, or the print in a print copy. Any other empty
    // answer counts as a finished request, just without values.
    if (chart.BrowseMode == 0) {
      if (kind == prRange) {
        if (IsPrintCopy()) {
          NotifyPrintEnded();
        } else {
          chart.RunState = cmPaintData;
          SendCommand(cmPaintData);
        }
      } else {
        pendingRequest = prNone;
        SendCommand(cmFinishPending);
      }
    } else if (chart.ViewMode == 1) {
      // With no data the table's browsing is simply over. The chart finishes the step if it was
      // waiting for a first or last value; otherwise it goes back to the start of the phase and
      // asks for the first value.
      FinishBrowse();
    } else if (readState == rsFirstValueAwaited || readState == rsLastValueAwaited) {
      SendCommand(cmFinishPending);
    } else {
      readState = rsPhaseStart;
      SendCommand(cmGetFirstValue);
    }
  } else {
    ShowConnectionLost();
    // The two merger failures only bring up the notice. After other failures the read is closed
    // through cmPaintData.
    if (kind != qk_data::denkMergerValueFailure && kind != qk_data::denkMergerRangeFailure) {
      chart.RunState = cmPaintData;
      SendCommand(cmPaintData);
    }
  }
}

// --- Notices ---------------------------------------------------------------------------------

void CViewer::LayOutNotice(CNoticeLabel* label) {
  // A band 24 high across the whole width, centred in height: in a viewer 300 high it begins at
  // 138. It is registered as the first child.
  const view::TRect r = Rect;
  label->Init(view::TRect{0, r.h / 2 - 12, r.w, 24});
  RegisterFirst(label);
  label->Show();
}

// A print copy has nobody to read a notice, so it logs the loss and ends its reading through
// cmPaintData. On the screen there is one notice at most; further failures while it is up change
// nothing.
void CViewer::ShowConnectionLost() {
  if (IsPrintCopy()) {
    qk_main::AddLogError(1, DWORD(std::strlen(_PrintConnectionLost)) - 1, _PrintConnectionLost);
    chart.RunState = cmPaintData;
    SendCommand(cmPaintData);
    return;
  }
  if (lostMessage != nullptr) return;
  // Both notices are laid out in the same band, so the reading notice has to go first.
  HideReadingMessage();
  view::RegisterTimer(this, kLostMessageTimerMs);
  // For a string literal sizeof counts the closing zero, so sizeof - 2 is the index of the last
  // character: "ab" takes 3 bytes and gives 1.
  qk_main::RunMsgScanner.Scanner.SetSection(sizeof kMessageSection - 2, kMessageSection);
  const char* text = qk_main::RunMsgScanner.GetKeyPMsg(sizeof kKeyConnectionLost - 2, kKeyConnectionLost,
                                                        DWORD(std::strlen(_ConnectionLost)) - 1, _ConnectionLost);
  lostMessage = new CNoticeLabel;
  rtbase::StrAssign(sizeof lostMessage->Text - 1, lostMessage->Text, DWORD(std::strlen(text)) - 1, text);
  LayOutNotice(lostMessage);
}

// The text comes from the run messages, with the built-in Czech text handed over as the default,
// and is copied into the label's own buffer.
void CViewer::ShowReadingNotice() {
  if (IsPrintCopy() || readingMessage != nullptr) return;
  qk_main::RunMsgScanner.Scanner.SetSection(sizeof kMessageSection - 2, kMessageSection);
  const char* text = qk_main::RunMsgScanner.GetKeyPMsg(sizeof kKeyDataReading - 2, kKeyDataReading,
                                                        DWORD(std::strlen(_DataReading)) - 1, _DataReading);
  readingMessage = new CNoticeLabel;
  rtbase::StrAssign(sizeof readingMessage->Text - 1, readingMessage->Text, DWORD(std::strlen(text)) - 1, text);
  LayOutNotice(readingMessage);
}

namespace {

// The pointer comes by reference so that the viewer's own member is cleared. That lets Stop and
// Done both hide the notices without a second delete.
void DisposeNotice(view::CNodeView& owner, CNoticeLabel*& label) {
  if (label == nullptr) return;
  label->Hide();
  owner.Forget(label);
  label->Done();
  delete label;
  label = nullptr;
}

}  // namespace

void CViewer::HideReadingMessage() { DisposeNotice(*this, readingMessage); }

void CViewer::HideLostMessage() {
  // The timer was registered together with the notice, so it is forgotten only if the notice is
  // up. The test has to come before DisposeNotice clears the pointer.
  if (lostMessage != nullptr) view::ForgetTimer(this);
  DisposeNotice(*this, lostMessage);
}

// --- Command events ------------------------------------------------------------------------

void CViewer::ReceiveCommand(vcore::TEvent* event) {
  // Events of other kinds belong to the base class and are not stopped here.
  if (event->Kind != vcore::evCommand && event->Kind != vcore::evBroadcast) {
    qk_vinst::CInstrument::ReceiveEvent(event);
    return;
  }
  switch (event->Code) {
    case cmPageRead: OnPageRead(); break;
    case cmGetNextValue: OnGetNextValue(); break;
    case cmGetPrevValue: OnGetPrevValue(); break;
    case cmGetFirstValue: OnGetFirstValue(); break;
    case cmGetLastValue: OnGetLastValue(); break;
    case cmFinishPending: OnFinishPending(); break;
    case cmRangeRequest: OnRangeRequest(); break;
    case cmNewData: OnNewData(); break;
    case cmPaintData: OnPaintData(); break;
    case cmRepaintMany: OnRepaintMany(); break;
    case cmRereadWindow: OnRereadWindow(); break;
    case cmWindowChanged: OnWindowChanged(); break;
    case cmFollowTime: OnFollowTime(); break;
    case cmProcessRequests: ProcessRequests(); break;
    case cmEndRead:
      // While browsing, the end of a read ends the browse; otherwise the values are painted.
      if (chart.BrowseMode != 0) {
        FinishBrowse();
      } else {
        chart.RunState = cmPaintData;
        SendCommand(cmPaintData);
      }
      break;
    case cmChooseGroup: ChooseShownGroup(); break;
    case cmSwitchMode:
      // The section has to offer the mode change and access has to be allowed. A refused command
      // still counts as handled and is stopped below.
      if ((chart.ToolContent & tcChangeMode) == 0 || !AccessAllowed()) break;
      // The switch destroys the window that sent the command: it runs from
      // the request queue, after the read under way or in the next step.
      if (requestQueue == nullptr) {
        SwitchMode();
        break;
      }
      requestQueue->PostCard(rqSwitchMode, 0, false);
      if ((chart.FlagWord & csBusy) == 0) PostCommand(this, vcore::evCommand, cmProcessRequests);
      break;
    case cmPrintEnded:
      // The same command reaches both sides of a print: the viewer that holds the copy ends the
      // print, a viewer without one passes the notice on.
      if (printCopy != nullptr) EndPrint();
      else NotifyPrintEnded();
      break;
    case cmPrintStart: OnPrintStart(); break;
    case cmPrintReadPage: OnPrintReadPage(); break;
    case cmPrintJobEnded:
      // Only a print copy reacts, and only when the low byte of Y is 0. The flag records that the
      // job itself ended the print.
      if (IsPrintCopy() && std::uint8_t(event->Y) == 0) {
        chart.FlagWord |= csPrintEndedByJob;
        NotifyPrintEnded();
      }
      break;
    case cmNextGroup: StepGroup(1); break;
    case cmPrevGroup: StepGroup(-1); break;
    case cmContextMenu: OfferContextMenu(); break;
    default:
      // Unknown codes are offered to the browse commands, then to the user's commands, and last to
      // the base class. Only the base class's path returns early, so there the event is not
      // stopped here.
      if (RunBrowseCommand(event->Code)) break;
      if (RunUserCommand(event->Code)) break;
      qk_vinst::CInstrument::ReceiveEvent(event);
      return;
  }
  view::CEventHandler::StopEvent(event);
}

}  // namespace vi_deview
