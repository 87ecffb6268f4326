// The chart window, its splitter and tool box: building the children, the
// tool box's tools, the legend's place and size, the commands, and the
// browsing that asks for history.
#include "vchart/window.h"

#include <algorithm>
#include <cmath>

#include "qk/cp1250.h"
#include "vchart/commands.h"
#include "vchart/icons.h"
#include "vchtool/chtool.h"
#include "views/vscreen.h"
#include "views/vstock.h"

namespace vchart {

namespace {

constexpr INT kGroupBoxWidth = 80;
constexpr INT kGroupTextRoom = 3;
constexpr DWORD kGroupTextHigh = 63;

const char* GroupCaption() { return "Skupina: "_cz; }
const char* TimeSettingsHint() { return "Nastavení času"_cz; }
const char* BrowseHint() { return "Zapnout/vypnout mód prohlížení"_cz; }
const char* AxesHint() { return "Změna organizace os"_cz; }
const char* PrintHint() { return "Tisk"; }

// Relies on the order of the position constants: whatever is below kLegendUp puts the legend
// beside the panel, the rest above or below it.
bool SideBySide(DWORD position) { return position < kLegendUp; }

// The legend's saved size for its position (-1: none saved).
INT& SavedLegendSize(CChart& chart) {
  // Word 0 keeps a width and word 1 a height, so changing from a side position to a stacked one
  // does not mix the two. It is a reference so that SaveLegendSize can write through it.
  return chart.Legend.FurtherWords[SideBySide(chart.Legend.Position) ? 0 : 1];
}

}  // namespace

// --- Tool box ------------------------------------------------------------------------

void CChartToolBox::PaintView() {
  // On paper the tool box leaves no trace, not even its frame.
  if ((State & view::sfPrinting) != 0) return;
  vtool::CToolBox::PaintView();
  vgr::ShadedFrame(0, 0, Rect.w, Rect.h, vcore::HeightOfFrame);
}

// --- Splitter ------------------------------------------------------------------------

bool CChartSplitter::LegendFirst() const {
  // Without a chart the legend counts as second, which agrees with the order CChartWindow::Init
  // gives the views.
  return Chart != nullptr && (Chart->Legend.Position == kLegendLeft || Chart->Legend.Position == kLegendUp);
}

// The least lengths of the first and second pane, used as limits while the bar is dragged;
// SetSplit calls made elsewhere in this class do not consult them.
void CChartSplitter::SetDragLimits(INT first, INT second) {
  DragLimits[0] = first;
  DragLimits[1] = second;
}

void CChartSplitter::SetLegendSize(INT size) {
  if (Chart == nullptr) return;
  const INT length = Mode() == vsplit::smStacked ? Rect.h : Rect.w;
  // The split is the length of the first pane, so the size of a second legend has to be turned
  // round: a length of 800, a legend of 150, a bar of 4 and no frame give 646. It uses the current
  // rectangle, so the splitter must have its size before this is called.
  SetSplit(LegendFirst() ? size : length - size - BarThickness - 2 * FrameSize);
}

void CChartSplitter::UpdateVisibility() {
  if (Chart == nullptr) return;
  const bool legend = (Chart->Content & kContentLegend) != 0;
  view::CView* legendView = LegendFirst() ? First() : Second();
  view::CView* panel = LegendFirst() ? Second() : First();
  if (legendView != nullptr) legendView->SetVisible(legend);
  // With the legend hidden the panel covers the whole splitter, bar included. Layout shares the
  // space again when the legend returns.
  if (!legend && panel != nullptr) panel->NewRect(view::TRect{0, 0, Rect.w, Rect.h});
  else Layout();
}

void CChartSplitter::NewRect(const view::TRect& rect) {
  if (Chart == nullptr) {
    vsplit::CSplitterPane::NewRect(rect);
    return;
  }
  // The legend keeps its size: a legend second moves the bar by the
  // change of the pane's length.
  INT oldLength = Mode() == vsplit::smStacked ? Rect.h : Rect.w;
  INT bar = GetSplit();
  const bool freeze = vchtool::FirstMarkedChildHasState(this);
  // Until a freeze begins, the bar and length are noted on each resize, so they hold the last
  // state before it.
  if (!Frozen) {
    FrozenBar = bar;
    FrozenLength = oldLength;
  }
  // While the freeze lasts, the bar stays where it is and the legend's size is not kept up; the
  // resizes in between are not added to the saved values.
  if (freeze) {
    Frozen = true;
    view::CNodeView::NewRect(rect);
    SetSplit(bar);
    return;
  }
  // The first resize after a freeze counts from the saved state. A bar at 646 in a length of 800
  // that thaws at 900 goes to 746, whatever the lengths were in between.
  if (Frozen) {
    Frozen = false;
    bar = FrozenBar;
    oldLength = FrozenLength;
  }
  view::CNodeView::NewRect(rect);
  const INT length = Mode() == vsplit::smStacked ? rect.h : rect.w;
  // From 800 to 1000 a bar at 646 moves to 846, and a legend of 150 stays 150. A first legend, or
  // an old length of zero, keeps the bar as it is; a negative bar means there is no split to keep,
  // and Layout chooses one.
  if (!LegendFirst() && bar >= 0 && oldLength > 0)
    SetSplit(bar + length - oldLength);
  else if (bar >= 0)
    SetSplit(bar);
  else
    Layout();
  // Comes last, because setting the split gives both panes their places, and a hidden legend needs
  // the panel spread over them again.
  UpdateVisibility();
}

// Dragging the bar is handled in a loop of its own that runs until the button is released.
// Meanwhile only a ghost bar moves; the panes are laid out once, at the end. A press outside the
// bar, another button or a bar without thickness goes to the base class.
void CChartSplitter::ReceiveEvent(vcore::TEvent* event) {
  const bool stacked = Mode() == vsplit::smStacked;
  const INT at = stacked ? event->Y : event->X();
  const INT bar = FrameSize + GetSplit();
  if (event->Kind != vcore::evMouseDown || event->Button() != vcore::mbLeft || at < bar ||
      at >= bar + BarThickness || BarThickness <= 0) {
    vsplit::CSplitterPane::ReceiveEvent(event);
    return;
  }
  StopEvent(event);
  const INT length = stacked ? Rect.h : Rect.w;
  const INT low = DragLimits[0] + FrameSize;
  const INT high = length - FrameSize - BarThickness - DragLimits[1];
  // Where on the bar it was grabbed; taking this off each mouse position keeps the bar from
  // jumping to the pointer.
  const INT grab = at - bar;
  auto* ghost = new vchtool::CCornerView;
  ghost->Init(stacked ? view::TRect{0, bar, Rect.w, BarThickness} : view::TRect{bar, 0, BarThickness, Rect.h});
  RegisterFirst(ghost);
  ghost->Show();
  BeginCaptureMouse();
  view::QueueCapturedInput(true);
  // Starts at the bar's own place, so a press and release without movement leaves the split
  // untouched.
  INT pos = bar;
  vcore::TEvent e;
  while (NextHeldEvent(*this, e)) {
    if (e.Kind != vcore::evMouseMove && e.Kind != vcore::evMouseUp) continue;
    // The upper limit is raised to the lower one when the pane is too short for both, since clamp
    // needs them in order. A length of 300, limits of 200 each, a bar of 4 and no frame give 200
    // and 96; the bar then stays at 200.
    pos = std::clamp((stacked ? e.Y : e.X()) - grab, low, std::max(low, high));
    ghost->MoveView(stacked ? 0 : pos, stacked ? pos : 0);
    if (e.Kind == vcore::evMouseUp) break;
  }
  EndCaptureMouse();
  ghost->Done();
  delete ghost;
  if (pos != bar) {
    // The position is measured from the edge of the splitter, the split from inside its frame.
    SetSplit(pos - FrameSize);
    InvalidateView();
  }
}

void CChartSplitter::PaintBar(const view::TRect& bar) {
  // In print the bar is a flat strip in the legend's paper colour, without the shaded look it has
  // on the screen.
  if ((State & view::sfPrinting) != 0) {
    if (Chart != nullptr) vgr::SetGCPaperColor(Chart->Legend.PaperColor);
    vgr::BoxFill(bar.x, bar.y, bar.w, bar.h, false);
    return;
  }
  vgr::ShadedFrameFill(bar.x, bar.y, bar.w, bar.h, 1);
}

// --- Window --------------------------------------------------------------------------

CChartWindow::CChartWindow() { Options |= 1u << 7; }

// The printing state must be set before this call, since the gap and the tool box are decided from
// it. The icons are loaded before the tool box takes them. The legend gets its saved size only
// after the splitter has its rectangle, because SetLegendSize counts from that length.
void CChartWindow::Init(const view::TRect& rect, CChart* chart) {
  SplitterGap = (State & view::sfPrinting) != 0 ? 0 : kSplitterBar;
  Chart = chart;
  if (Chart != nullptr) Chart->ViewFlags |= kContainerWindow;
  view::CNodeView::Init(rect);
  LoadChartIcons(kToolIcons, kToolIconCount, Icons, GrayIcons);
  InitToolBox();
  const view::TRect inner{0, 0, rect.w, rect.h};
  Panel = new CChartPanel;
  Panel->Init(inner, Chart);
  Legend = new CLegendPane;
  Legend->Init(inner, this, Chart);
  Splitter = new CChartSplitter;
  const DWORD position = Chart != nullptr ? Chart->Legend.Position : kLegendRight;
  Splitter->Init(inner, SideBySide(position) ? vsplit::smSideBySide : vsplit::smStacked);
  Splitter->BarThickness = SplitterGap;
  Splitter->KeepRatio = false;
  Splitter->Chart = Chart;
  Splitter->Window = this;
  const bool legendSecond = Chart == nullptr || position == kLegendRight || position == kLegendDown;
  // Ratio is the share of the first pane, so it is turned round when the legend comes first.
  Splitter->Ratio = legendSecond ? PanelShare : 1 - PanelShare;
  RegisterFirst(Splitter);
  if (legendSecond)
    Splitter->SetViews(Panel, Legend);
  else
    Splitter->SetViews(Legend, Panel);
  PlaceSplitter();
  Panel->SetScrollReceiver(this);
  if (Chart != nullptr) {
    const INT saved = SavedLegendSize(*Chart);
    // A saved size replaces the share set above. When it is negative, the share stays until
    // StartRun works out the natural size.
    if (saved >= 0) Splitter->SetLegendSize(saved);
  }
  Splitter->UpdateVisibility();
}

void CChartWindow::PlaceSplitter() {
  if (Splitter == nullptr) return;
  const INT top = ToolBox != nullptr ? ToolBox->Rect.y + ToolBox->Rect.h : 0;
  // The splitter takes what is left under the tool box: in a window 600 high with a tool box 28
  // high it starts at 28 and is 572 high. At least one row is kept when the tool box fills the
  // window.
  Splitter->NewRect(view::TRect{0, top, Rect.w, std::max(Rect.h - top, 1)});
}

// Takes things down from the users to the used: the values window while the panel still exists,
// the splitter before the two views it holds, and the tool box before the icons its tools were
// given.
void CChartWindow::Done() {
  if (Panel != nullptr && Chart != nullptr && Chart->BrowseMode != 0) Panel->CloseValuesWindow();
  if (Splitter != nullptr) {
    Splitter->Done();
    delete Splitter;
    Splitter = nullptr;
  }
  if (Panel != nullptr) {
    Panel->Done();
    delete Panel;
    Panel = nullptr;
  }
  if (Legend != nullptr) {
    Legend->Done();
    delete Legend;
    Legend = nullptr;
  }
  if (ToolBox != nullptr) {
    ToolBox->Done();
    delete ToolBox;
    ToolBox = nullptr;
    // The box and its text were added to the tool box as views, so they are only forgotten here
    // and not deleted a second time.
    GroupBox = nullptr;
    groupText_ = nullptr;
  }
  FreeChartIcons(kToolIconCount, Icons, GrayIcons);
  view::CNodeView::Done();
}

// Init and ShowToolBar both call this. An existing tool box is left alone, and each way out
// refreshes the tool states.
void CChartWindow::InitToolBox() {
  // A window made for printing shows no tool box.
  if (Chart == nullptr || (Chart->Content & kContentToolBar) == 0 || ToolBox != nullptr ||
      (State & view::sfPrinting) != 0 ||
      (Chart->ToolContent & (kToolGroups | kToolTime | kToolAxes | kToolPrint)) == 0) {
    UpdateToolState();
    return;
  }
  ToolBox = new CChartToolBox;
  ToolBox->Init(view::TRect{0, 0, std::max(Rect.w, 1), 1});
  bool any = false;
  if ((Chart->ToolContent & kToolGroups) != 0) {
    groupText_ = new vcont::CStaticText;
    // The caption is as wide as its text in the default font, with 3 to spare before the combo
    // box.
    const INT w = vgr::GetTextW(vgr::DefaultFont(), kGroupTextHigh, GroupCaption()) + kGroupTextRoom;
    groupText_->Init(view::TRect{0, 0, w, vgr::GetTextD(vgr::DefaultFont())}, GroupCaption());
    GroupBox = new vcont::CComboBox;
    GroupBox->Init(view::TRect{0, 0, kGroupBoxWidth, vtool::CToolBox::kButtonH});
    if (Chart->Groups != nullptr)
      for (DWORD k = 1; k <= Chart->Groups->count; ++k) {
        char name[kGroupTextHigh + 1] = {};
        if (Chart->Groups->GetName(k - 1, kGroupTextHigh, name)) GroupBox->AddString(name);
      }
    GroupBox->SetSelIndex(1);
    ToolBox->AddView(groupText_, vtool::tvCenterY);
    ToolBox->AddView(GroupBox, vtool::tvCenterY);
    any = true;
  }
  if ((Chart->ToolContent & kToolTime) != 0) {
    // any tells whether a group of tools came before, so a space stands only between groups and
    // never at the start.
    if (any) ToolBox->AddSpace();
    ToolBox->AddTool(Icons[0], GrayIcons[0], kCmdTimeSettings, TimeSettingsHint());
    ToolBox->AddTool(Icons[1], GrayIcons[1], kCmdBrowseMode, BrowseHint());
    any = true;
  }
  // A change of arrangement means something only with two or more axes, so a single axis gets no
  // tool.
  if ((Chart->ToolContent & kToolAxes) != 0 && Chart->Axes != nullptr && Chart->Axes->count > 1) {
    if (any) ToolBox->AddSpace();
    // The icon follows the arrangement at the time the tool box is built.
    const bool bands = Chart->AxisStyle.Arrange == kAxesStacked;
    ToolBox->AddTool(Icons[bands ? 2 : 3], GrayIcons[bands ? 2 : 3], kCmdAxesArrangement, AxesHint());
    any = true;
  }
  if ((Chart->ToolContent & kToolPrint) != 0) {
    if (any) ToolBox->AddSpace();
    ToolBox->AddTool(vstock::siconPrinter, vstock::siconGPrinter, kCmdPrint, PrintHint());
  }
  ToolBox->Layout();
  // Layout comes first to settle the height; the box is then stretched to the width of the window
  // with that height.
  ToolBox->NewRect(view::TRect{0, 0, std::max(Rect.w, 1), ToolBox->Rect.h});
  RegisterFirst(ToolBox);
  ToolBox->Show();
  UpdateToolState();
}

void CChartWindow::NewRect(const view::TRect& rect) {
  // Cleared before the resize, so the test at the end sees only a request raised by this new
  // layout and not an older one.
  if (Chart != nullptr) Chart->DataState &= ~kNeedsData;
  view::CNodeView::NewRect(rect);
  if (ToolBox != nullptr) ToolBox->NewRect(view::TRect{0, 0, std::max(rect.w, 1), ToolBox->Rect.h});
  PlaceSplitter();
  // The outermost container tells the owner once that the samples must
  // be reloaded for the new geometry.
  if (Chart != nullptr && (Chart->DataState & kNeedsData) != 0)
    SendChartCommand(Chart->Owner, vcore::evCommand, kCmdNeedsData, this);
}

// The legend is rebuilt before its size is asked for, since the natural size depends on its
// entries. The panel is reset last, when the splitter has settled the room it gets.
void CChartWindow::StartRun() {
  if (Chart == nullptr) return;
  Chart->Start();
  if (Legend != nullptr) Legend->Rebuild();
  if (Splitter != nullptr && Legend != nullptr) {
    // A copy and not a reference: the natural size is used for this run but not stored, so the
    // chart still counts as having no saved size.
    INT saved = SavedLegendSize(*Chart);
    if (saved < 0) {
      view::TRect natural;
      Legend->NaturalRect(natural);
      saved = SideBySide(Chart->Legend.Position) ? natural.w : natural.h;
    }
    Splitter->SetLegendSize(saved);
    Splitter->UpdateVisibility();
  }
  if (Panel != nullptr) Panel->ResetView();
}

// Moves the time axis to date rounded to the scroll step, down or up as asked. Returns 1 when the
// axis moved and 0 when it did not or there is nothing to move; in the latter case nothing is
// repainted.
INT CChartWindow::ScrollToTime(double date, bool downwards) {
  if (Chart == nullptr || Panel == nullptr) return 0;
  CTimeAxis& ta = Chart->TimeAxis;
  const double at = downwards ? vchtool::JDFloorToStep(date, ta.ScrollStep) : vchtool::JDCeilToStep(date, ta.ScrollStep);
  INT shift = 0;
  if (!ta.ScrollTo(at, shift)) return 0;
  // The series are sought from the new start, so this has to follow ScrollTo, and the plot
  // positions are worked out only after it.
  if (Chart->Series != nullptr) Chart->Series->SeekAll(ta.Start.JulianDate);
  if (Panel->PlotArea != nullptr) Panel->PlotArea->UpdateTimePositions();
  Panel->InvalidateTimeAxis();
  Panel->InvalidatePlotArea();
  return 1;
}

// BrowseMode is changed first, so that the panel and the tool states work from the new mode. The
// values window opens and closes with the cursor only when the chart's content includes it.
void CChartWindow::SetCursorShown(bool shown) {
  if (Chart == nullptr) return;
  Chart->BrowseMode = shown ? 1 : 0;
  if (Panel != nullptr) Panel->SetCursorShown(shown);
  UpdateToolState();
  if (!shown && Panel != nullptr) Panel->HideCursorLine();
  if ((Chart->Content & kContentValues) == 0 || Panel == nullptr) return;
  if (shown)
    OpenValuesWindow();
  else
    Panel->CloseValuesWindow();
}

void CChartWindow::OpenValuesWindow() {
  if (Panel != nullptr) Panel->OpenValuesWindow(this, 0, "");
}

void CChartWindow::UpdateValuesWindow() {
  if (Panel != nullptr) Panel->UpdateValuesWindow();
}

// Common part of the calls that take an element as one text. It is split into name and index, and
// f runs only if that works and there is a panel; otherwise the answer is false. The name lies in
// a local buffer, so f must not keep the pointer.
template <class F>
bool CChartWindow::OnElement(const char* element, F f) {
  constexpr DWORD kNameHigh = 78;
  char name[kNameHigh + 2] = {};
  INT index = 0;
  if (Panel == nullptr || !vchtool::SplitIndexedName(element, kNameHigh, name, index)) return false;
  return f(name, index);
}

bool CChartWindow::GetItemColorOf(DWORD group, const char* element, std::int32_t& colour) {
  return OnElement(element, [&](const char* n, INT i) { return GetItemColor(group, n, i, colour); });
}
bool CChartWindow::GetItemLineWidthOf(DWORD group, const char* element, INT& width) {
  return OnElement(element, [&](const char* n, INT i) { return GetItemLineWidth(group, n, i, width); });
}
bool CChartWindow::GetItemAxisNameOf(DWORD group, const char* element, DWORD high, char* buffer) {
  return OnElement(element, [&](const char* n, INT i) { return GetItemAxisName(group, n, i, high, buffer); });
}
bool CChartWindow::SetItemColorOf(DWORD group, const char* element, std::int32_t colour) {
  return OnElement(element, [&](const char* n, INT i) { return SetItemColor(group, n, i, colour); });
}
bool CChartWindow::SetItemLineWidthOf(DWORD group, const char* element, INT width) {
  return OnElement(element, [&](const char* n, INT i) { return SetItemLineWidth(group, n, i, width); });
}
bool CChartWindow::SetItemAxisOf(DWORD group, const char* element, DWORD axisIndex) {
  return OnElement(element, [&](const char* n, INT i) { return SetItemAxis(group, n, i, axisIndex); });
}

bool CChartWindow::GetItemColor(DWORD group, const char* name, INT index, std::int32_t& colour) {
  return Panel != nullptr && Panel->GetItemColor(group, name, index, colour);
}
bool CChartWindow::GetItemLineWidth(DWORD group, const char* name, INT index, INT& width) {
  return Panel != nullptr && Panel->GetItemLineWidth(group, name, index, width);
}
bool CChartWindow::GetItemAxisName(DWORD group, const char* name, INT index, DWORD high, char* buffer) {
  return Panel != nullptr && Panel->GetItemAxisName(group, name, index, high, buffer);
}
bool CChartWindow::SetItemColor(DWORD group, const char* name, INT index, std::int32_t colour) {
  if (Panel == nullptr || !Panel->SetItemColor(group, name, index, colour)) return false;
  // The legend shows the active group only, and an active group of 0 counts as group 1: with 0
  // active, a new colour in group 1 repaints the legend and one in group 2 does not.
  if (group == (Chart->ActiveGroup == 0 ? 1 : Chart->ActiveGroup)) InvalidateLegend();
  return true;
}
bool CChartWindow::SetItemLineWidth(DWORD group, const char* name, INT index, INT width) {
  return Panel != nullptr && Panel->SetItemLineWidth(group, name, index, width);
}
bool CChartWindow::SetItemAxis(DWORD group, const char* name, INT index, DWORD axisIndex) {
  return Panel != nullptr && Panel->SetItemAxis(group, name, index, axisIndex);
}

bool CChartWindow::IsYAxesShown() const { return Chart != nullptr && (Chart->Content & kContentYAxis) != 0; }
bool CChartWindow::IsTimeAxisShown() const { return Chart != nullptr && (Chart->Content & kContentXAxis) != 0; }
bool CChartWindow::IsTitleShown() const { return Chart != nullptr && (Chart->Content & kContentTitle) != 0; }
bool CChartWindow::IsScrollBarShown() const { return Chart != nullptr && (Chart->Content & kContentScrollBar) != 0; }

// Carries on the browse step that had to wait for data. The series are set to the cursor's date
// again, and the last browse command is sent through ReceiveEvent a second time. The recursing
// argument keeps a replay from starting another, and the result is handed back unchanged.
INT CChartWindow::DataArrived(INT result, bool recursing) {
  if (result != kBrowseNothing || recursing || Chart == nullptr) return result;
  if (Chart->Series != nullptr) Chart->Series->SeekAll(Chart->Browse.CursorDate);
  vcore::TEvent e;
  e.Kind = kAxisViewEvent;
  e.Code = Chart->LastBrowseCommand;
  ReceiveEvent(&e);
  return result;
}

// Runs one browse operation of the panel and acts on its answer: missing data is requested, and a
// finished move refreshes the values window. With keepAnswer neither happens and the caller gets
// the plain answer, as ScrollBack and ScrollForward do.
INT CChartWindow::Browse(INT (CChartPanel::*op)(), bool keepAnswer) {
  if (Panel == nullptr) return kBrowseNothing;
  const INT answer = (Panel->*op)();
  if (keepAnswer) return answer;
  // The answer to the request replaces the panel's, so the caller learns how the request went.
  if (answer == kBrowseNeedsData) return RequestData();
  if (answer == kBrowseDone) UpdateValuesWindow();
  return answer;
}

void CChartWindow::SetDataRange(double first, DWORD firstCount, double last, DWORD lastCount) {
  if (Panel != nullptr) Panel->SetDataRange(first, firstCount, last, lastCount);
}
void CChartWindow::ShiftTime(double seconds) {
  if (Panel != nullptr) Panel->ShiftTime(seconds);
}
void CChartWindow::ScrollSteps(INT count) {
  if (Panel != nullptr) Panel->ScrollSteps(count);
}
void CChartWindow::SetScrollReceiver(view::CView* view) {
  if (Panel != nullptr) Panel->SetScrollReceiver(view);
}
void CChartWindow::HideLabel(CLabelView*& label) {
  if (Panel != nullptr) Panel->HideLabel(label);
}
CLabelView* CChartWindow::ShowLabel(DWORD length, const char* text) {
  return Panel != nullptr ? Panel->ShowLabel(length, text) : nullptr;
}
void CChartWindow::InvalidatePlot(INT index) {
  if (Panel != nullptr) Panel->InvalidatePlot(index);
}
void CChartWindow::SetOrientation(DWORD orientation) {
  if (Panel != nullptr) Panel->SetOrientation(orientation);
}
bool CChartWindow::SetAxesArrangement(DWORD value) { return Panel != nullptr && Panel->SetAxesArrangement(value); }
DWORD CChartWindow::GetAxesArrangement() const { return Panel != nullptr ? Panel->GetAxesArrangement() : 0; }
void CChartWindow::SetGroupText(DWORD length, const char* text) {
  if (Panel != nullptr) Panel->SetGroupText(length, text);
}
void CChartWindow::ShowYAxes(bool shown) {
  if (Panel != nullptr) Panel->ShowYAxes(shown);
}
void CChartWindow::SetAxisVisible(CAxis* axis, bool visible) {
  if (Panel != nullptr) Panel->SetAxisVisible(axis, visible);
}
void CChartWindow::SetYAxesPosition(DWORD position) {
  if (Panel != nullptr) Panel->SetYAxesPosition(position);
}
void CChartWindow::ShowTimeAxis(bool shown) {
  if (Panel != nullptr) Panel->ShowTimeAxis(shown);
}
void CChartWindow::SetTimeAxisPosition(DWORD position) {
  if (Panel != nullptr) Panel->SetTimeAxisPosition(position);
}
void CChartWindow::SetTimeInterval(double seconds, INT gridCount) {
  if (Panel != nullptr) Panel->SetTimeInterval(seconds, gridCount);
}
void CChartWindow::ShowTitle(bool shown) {
  if (Panel != nullptr) Panel->ShowTitle(shown);
}
void CChartWindow::SetTitlePosition(DWORD position) {
  if (Panel != nullptr) Panel->SetTitlePosition(position);
}
void CChartWindow::ShowScrollBar(bool shown) {
  if (Panel != nullptr) Panel->ShowScrollBar(shown);
}

// The operations without arguments that only hand on to the panel.
#define QK_CHART_WINDOW_FORWARD(op) \
  void CChartWindow::op() {         \
    if (Panel != nullptr) Panel->op(); \
  }
// Each of these does nothing when there is no panel, so they may be called before Init and after
// Done.
QK_CHART_WINDOW_FORWARD(InitPendingTime)
QK_CHART_WINDOW_FORWARD(InvalidateNewData)
QK_CHART_WINDOW_FORWARD(ClearPendingTime)
QK_CHART_WINDOW_FORWARD(AxesChanged)
QK_CHART_WINDOW_FORWARD(LayoutAxes)
QK_CHART_WINDOW_FORWARD(HideCursorLine)
QK_CHART_WINDOW_FORWARD(ShowCursorLine)
QK_CHART_WINDOW_FORWARD(InvalidateTimeAxis)
QK_CHART_WINDOW_FORWARD(InvalidateYAxes)
QK_CHART_WINDOW_FORWARD(InvalidateTitle)
QK_CHART_WINDOW_FORWARD(InvalidatePlotArea)
QK_CHART_WINDOW_FORWARD(UpdateTitle)
QK_CHART_WINDOW_FORWARD(RelayoutWithTimeAxis)
QK_CHART_WINDOW_FORWARD(ToggleBlink)
QK_CHART_WINDOW_FORWARD(ToggleOrientation)
QK_CHART_WINDOW_FORWARD(ToggleAxesArrangement)
QK_CHART_WINDOW_FORWARD(RelayoutYAxes)
QK_CHART_WINDOW_FORWARD(SyncAxisViews)
QK_CHART_WINDOW_FORWARD(ToggleYAxesPosition)
QK_CHART_WINDOW_FORWARD(ToggleTimeAxisPosition)
QK_CHART_WINDOW_FORWARD(ResetTimeWindow)
#undef QK_CHART_WINDOW_FORWARD

void CChartWindow::UpdateAppearance() {
  if (Panel != nullptr) Panel->UpdateAppearance();
  if (Legend != nullptr) Legend->LegendHook();
}

void CChartWindow::InvalidateLegend() {
  if (Legend != nullptr) Legend->InvalidateView();
}

DWORD CChartWindow::GetTimeDisplayMode() const { return Chart != nullptr ? Chart->TimeZone : 0; }

void CChartWindow::SetTimeDisplayMode(DWORD mode) {
  if (Panel != nullptr) Panel->SetTimeDisplayMode(mode);
  else if (Chart != nullptr) Chart->TimeZone = mode;
}

void CChartWindow::GetGroupName(DWORD number, DWORD high, char* buffer) const {
  if (buffer == nullptr) return;
  // A usable buffer comes back as an empty text in each case of failure. It is cleared again
  // below, since GetName may have written something before it gave up. Group 3 is asked for as
  // index 2.
  buffer[0] = 0;
  if (Chart == nullptr || Chart->Groups == nullptr || number == 0) return;
  if (!Chart->Groups->GetName(number - 1, high, buffer)) buffer[0] = 0;
}

void CChartWindow::GetActiveGroupName(DWORD high, char* buffer) const {
  // Without a chart the number is 0, which GetGroupName answers with an empty text.
  GetGroupName(Chart != nullptr ? Chart->ActiveGroup : 0, high, buffer);
}

void CChartWindow::UpdateTimePositions() {
  if (Panel != nullptr && Panel->PlotArea != nullptr) Panel->PlotArea->UpdateTimePositions();
}
void CChartWindow::UpdateValuePositions() {
  if (Panel != nullptr && Panel->PlotArea != nullptr) Panel->PlotArea->UpdateValuePositions();
}

INT CChartWindow::CursorToFirst() { return Browse(&CChartPanel::CursorToFirst, false); }
INT CChartWindow::CursorToLast() { return Browse(&CChartPanel::CursorToLast, false); }
INT CChartWindow::CursorPrev() { return Browse(&CChartPanel::CursorPrev, false); }
INT CChartWindow::CursorNext() { return Browse(&CChartPanel::CursorNext, false); }
INT CChartWindow::PageBack() {
  // Read before the call, because paging back may itself clear the flag.
  const bool away = Chart != nullptr && (Chart->Browse.CursorFlags & kBrowseScrolledAway) != 0;
  const INT answer = Browse(&CChartPanel::PageBack, false);
  // Back from a window scrolled away: the first call only brought the
  // window back to the cursor.
  if (answer == kBrowseNothing && away) return Browse(&CChartPanel::PageBack, false);
  return answer;
}
INT CChartWindow::ScrollBack() { return Browse(&CChartPanel::ScrollBack, true); }
INT CChartWindow::PageForward() { return Browse(&CChartPanel::PageForward, false); }
INT CChartWindow::ScrollForward() { return Browse(&CChartPanel::ScrollForward, true); }
INT CChartWindow::JumpBack() { return Browse(&CChartPanel::JumpBack, false); }
INT CChartWindow::JumpForward() { return Browse(&CChartPanel::JumpForward, false); }

DWORD CChartWindow::GetChartType() const { return Chart != nullptr ? Chart->Options.ChartType : 0; }

bool CChartWindow::SetChartType(DWORD type) { return Panel != nullptr && Panel->SetChartType(type); }

// The 2 given without a panel is a position the title view centres.
DWORD CChartWindow::GetTitlePosition() const { return Panel != nullptr ? Panel->GetTitlePosition() : 2; }

DWORD CChartWindow::GetActiveGroup() const { return Chart != nullptr ? Chart->ActiveGroup : 0; }

DWORD CChartWindow::GetGroupCount() const {
  return Chart != nullptr && Chart->Groups != nullptr ? Chart->Groups->count : 0;
}

void CChartWindow::SetActiveGroup(DWORD number) {
  if (Chart == nullptr) return;
  // Stored before GroupChanged, since the panel and the legend rebuild themselves from it.
  Chart->ActiveGroup = number;
  GroupChanged();
}

void CChartWindow::GroupChanged() {
  if (Panel != nullptr) Panel->GroupChanged();
  if (Legend != nullptr) Legend->RebuildAndRepaint();
  InvalidatePlotArea();
  InvalidateLegend();
}

bool CChartWindow::IsLegendShown() const { return Chart != nullptr && (Chart->Content & kContentLegend) != 0; }

void CChartWindow::SaveLegendSize() {
  if (Chart == nullptr || Legend == nullptr) return;
  // Takes the legend's present width or height, so it has to run while the legend still has its
  // place in the splitter.
  SavedLegendSize(*Chart) = SideBySide(Chart->Legend.Position) ? Legend->Rect.w : Legend->Rect.h;
}

void CChartWindow::ShowLegend(bool shown) {
  if (Chart == nullptr || Splitter == nullptr || shown == IsLegendShown()) return;
  if (shown) {
    Chart->Content |= kContentLegend;
    const INT saved = SavedLegendSize(*Chart);
    // The split is set before UpdateVisibility, whose Layout then places the panes by it. Without
    // a saved size the splitter keeps the split it has.
    if (saved >= 0) Splitter->SetLegendSize(saved);
  } else {
    // Saved before the content flag is cleared and the legend hidden, so that the next ShowLegend
    // brings back the same size.
    SaveLegendSize();
    Chart->Content &= ~kContentLegend;
  }
  Splitter->UpdateVisibility();
  Splitter->InvalidateView();
}

bool CChartWindow::IsToolBarShown() const { return Chart != nullptr && (Chart->Content & kContentToolBar) != 0; }

void CChartWindow::ShowToolBar(bool shown) {
  if (Chart == nullptr) return;
  // The flag alone is not enough: it can be set while no tool box exists, for instance when no
  // tools were chosen. Only when flag and box both agree with the request is there nothing to do.
  if (shown == IsToolBarShown() && shown == (ToolBox != nullptr)) return;
  if (shown) {
    Chart->Content |= kContentToolBar;
    InitToolBox();
  } else {
    Chart->Content &= ~kContentToolBar;
    if (ToolBox != nullptr) {
      ToolBox->Done();
      delete ToolBox;
      ToolBox = nullptr;
      GroupBox = nullptr;
      groupText_ = nullptr;
    }
  }
  // The splitter moves up into the freed room or down below a new tool box; this also covers the
  // case that InitToolBox made none.
  PlaceSplitter();
  if (Splitter != nullptr) Splitter->InvalidateView();
}

void CChartWindow::UpdateScrollBar() {
  if (Panel != nullptr && Panel->ScrollBar != nullptr) Panel->ScrollBar->UpdateThumb();
}

void CChartWindow::ReceiveEvent(vcore::TEvent* event) {
  // Must come first: a navigation key may be turned into a command here, and the tests below go by
  // the changed event.
  if (Chart != nullptr) TranslateNavigationKey(Chart->BrowseMode != 0, Chart->TimeAxis.Begin == 1, event);
  if ((event->Kind & (vcore::evCommand | vcore::evBroadcast)) == 0) {
    view::CNodeView::ReceiveEvent(event);
    return;
  }
  // Cursor commands are tried before the window's own. What neither knows goes on to the base
  // class unstopped.
  if (RunCursorCommand(*this, event->Code)) {
    StopEvent(event);
    return;
  }
  switch (event->Code) {
    case kCmdBrowseMode: SetCursorShown(Chart != nullptr && Chart->BrowseMode == 0); break;
    case kCmdAxesArrangement:
      // Switches between arrangements 0 and 1.
      if (Panel != nullptr) Panel->SetAxesArrangement(1 - Panel->GetAxesArrangement());
      break;
    case kCmdNeedsData:
      // Replaces the last cursor command, so that DataArrived repeats a new layout of the data and
      // not an old cursor step.
      if (Chart != nullptr) Chart->LastBrowseCommand = kCmdRelayoutData;
      RequestData();
      break;
    default: view::CNodeView::ReceiveEvent(event); return;
  }
  StopEvent(event);
}

}  // namespace vchart
