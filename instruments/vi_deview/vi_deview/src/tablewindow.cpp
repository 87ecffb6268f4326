// The data viewer's table window (vi_deview/table.h): the layout of the
// tool box, the group title and the table pane, the bands around the pane
// and their blinking, the notices, the tool box and the commands passed on.
#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "vchart/commands.h"
#include "vi_deview/table.h"
#include "vi_deview/tools.h"
#include "vi_deview/viewer.h"
#include "vi_deview_/icons.h"
#include "views/vgr.h"

namespace vi_deview {

// Stacks a tool box, a group title and the table pane inside the window, and fills the bands left
// around the pane. PaneRect and GetTitleRect work from the current sizes of the views above them,
// so a change in the tool box or the title's height needs NewRect to run again. Init stops early
// without a chart, which is why the other methods test their pointers. ReceiveEvent turns a group
// box notice into a broadcast to Instrument, passes listed commands to it, and takes timer events
// as blink ticks that flip BlinkPhase, which PaintView reads.
const char* const _GroupTitleSample = "Titulek grupy";

namespace {

constexpr DWORD kTableGroupChosen = vcont::ncTextChanged;
constexpr DWORD kTableGroupConfirmed = vcont::ncSelectionConfirmed;
constexpr DWORD kTitleTextHigh = 127;
constexpr DWORD kGroupNameTextHigh = 63;
// The library's icon pairs of the table window's time and browse tools.
constexpr DWORD kIconTableTime = 1006;
constexpr DWORD kIconTableBrowse = 1007;
constexpr DWORD kTitleLeft = 0;
constexpr DWORD kTitleRight = 1;

// The commands the table window passes on to the viewer.
bool TableCommand(DWORD code) {
  // A code left out here stays with the base class. cmAxesArrangement is left out: the viewer's
  // RunUserCommand does nothing for it while ViewMode is not 0.
  switch (code) {
    case cmSettings:
    case cmSaveSettings:
    case cmLoadSettings:
    case vi_dlg::cmBrowseStepPrev:
    case vi_dlg::cmBrowseStepNext:
    case vi_dlg::cmBrowsePagePrev:
    case vi_dlg::cmBrowsePageNext:
    case vi_dlg::cmBrowseFirst:
    case vi_dlg::cmBrowseLast:
    case cmSwitchMode:
    case cmStartTime:
    case cmBrowse:
    case cmPrint: return true;
    default: return false;
  }
}

}  // namespace

// After Done these pointers are null and the deletes do nothing. GroupBox is not deleted here,
// since it was added to the tool box.
CViewerTableWindow::~CViewerTableWindow() {
  delete Pane;
  delete ToolBox;
  delete TitleView;
  delete Buffer;
}

// A tool box that exists but is hidden counts as absent, so the layout gives it no room.
bool CViewerTableWindow::ToolBoxShown() const { return ToolBox != nullptr && ToolBox->IsVisible(); }

void CViewerTableWindow::Init(const view::TRect& rect, ::CDataViewerChart* chart, CViewer* viewer) {
  view::CNodeView::Init(rect);
  Options |= kViewerSheetOptions;
  Instrument = viewer;
  Chart = chart;
  if (chart == nullptr) return;
  // The order matters: MakeTitleView reads the tool box's height, and PaneRect subtracts the
  // heights of both the tool box and the title. The buffer must exist before the pane, which
  // receives it in Init.
  BuildToolBox();
  Buffer = new CViewerRowBuffer;
  Buffer->Init(chart);
  if ((chart->Content & vchart::kContentTitle) != 0) MakeTitleView();
  Pane = new CViewerTablePane;
  Pane->Init(PaneRect(), this, chart, Buffer);
  RegisterFirst(Pane);
}

void CViewerTableWindow::MakeTitleView() {
  // TitleView has to be set before GetTitleRect is called, because that returns false while it is
  // null. The rectangle given to Init is provisional; the measured one follows.
  TitleView = new vchart::CChartTitleView;
  const INT top = ToolBoxShown() ? ToolBox->Rect.h : 0;
  TitleView->Init(view::TRect{0, top, kNewTitleSide, kNewTitleSide}, Chart);
  RegisterFirst(TitleView);
  view::TRect r;
  if (GetTitleRect(r)) TitleView->NewRect(r);
}

void CViewerTableWindow::Done() {
  // Stops the timer while the pane still exists: leaving the lit phase calls ToggleBlink, which
  // takes the bands from the pane's rectangle.
  SetBlinking(false);
  if (Buffer != nullptr) Buffer->FreeCells();
  // The loop takes the addresses of the members so that it can null them too, which makes a second
  // Done or the destructor harmless to them.
  for (view::CView** v : {reinterpret_cast<view::CView**>(&Pane), reinterpret_cast<view::CView**>(&ToolBox),
                          reinterpret_cast<view::CView**>(&TitleView)}) {
    if (*v == nullptr) continue;
    (*v)->Done();
    delete *v;
    *v = nullptr;
  }
  GroupBox = nullptr;
  // The buffer goes after the pane, which was given a pointer to it.
  delete Buffer;
  Buffer = nullptr;
  view::CNodeView::Done();
}

// With a window 200 high, a tool box of 24, a title of 16 and a margin m, y is 40 + 3m and h is
// 160 - 4m, so the pane ends m above the window's bottom. Too small a window gives a size of 0,
// never a negative one.
view::TRect CViewerTableWindow::PaneRect() {
  view::TRect r{kTableMargin, kTableMargin, Rect.w - 2 * kTableMargin, Rect.h - 2 * kTableMargin};
  if (ToolBoxShown()) {
    r.y += ToolBox->Rect.h + kTableMargin;
    r.h -= ToolBox->Rect.h + kTableMargin;
  }
  if (TitleView != nullptr) {
    r.y += TitleView->Rect.h + kTableMargin;
    r.h -= TitleView->Rect.h + kTableMargin;
  }
  r.h = std::max(r.h, 0);
  r.w = std::max(r.w, 0);
  return r;
}

void CViewerTableWindow::NewRect(const view::TRect& rect) {
  view::CNodeView::NewRect(rect);
  if (Chart == nullptr) return;
  // The tool box follows the window's width but keeps its height. It and the title are placed
  // before the pane, since PaneRect reads their heights.
  if (ToolBox != nullptr) ToolBox->NewRect(view::TRect{0, 0, std::max(Rect.w, 1), ToolBox->Rect.h});
  view::TRect t;
  if (TitleView != nullptr && GetTitleRect(t)) TitleView->NewRect(t);
  if (Pane != nullptr) Pane->NewRect(PaneRect());
}

// Paints just the four bands, not the pane's own area. In a 100 x 80 window with the pane at 4, 20
// and 92 x 56, they are 100 x 20 above, 4 x 56 on the left, 100 x 4 below and 4 x 56 on the right.
// Without a pane all four are empty.
void CViewerTableWindow::PaintView() {
  if (Chart == nullptr) return;
  vgr::TGContext look = *GetPGContext(view::gckDefault);
  look.PaperColor = BlinkPhase != 0 ? Chart->Options.BlinkColor : Chart->Options.BackgroundColor;
  look.InkColor = look.PaperColor;
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(&look);
  const view::TRect p = Pane != nullptr ? Pane->Rect : view::TRect{0, 0, Rect.w, Rect.h};
  vgr::BoxFill(0, 0, Rect.w, p.y, false);
  vgr::BoxFill(0, p.y, p.x, p.h, false);
  vgr::BoxFill(0, p.y + p.h, Rect.w, Rect.h - p.y - p.h, false);
  vgr::BoxFill(p.x + p.w, p.y, Rect.w - p.x - p.w, p.h, false);
  // Restores the context found on entry, so the band colour does not carry over into later
  // drawing.
  vgr::SetGContext(saved);
}

void CViewerTableWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  // Runs first and on the same event, so the tests below see whatever it makes of a key.
  if (Chart != nullptr) vchart::TranslateNavigationKey(Chart->BrowseMode != 0, Chart->TimeAxis.Begin == 1, event);
  // Any timer event counts as a blink tick; the timer registered here is the one from SetBlinking.
  if (event->Kind == vcore::evTimer) {
    ToggleBlink();
    StopEvent(event);
    return;
  }
  if ((event->Kind & vcore::evAnyCommand) != 0 && Instrument != nullptr) {
    if (event->Kind == vcore::evCommand && (event->Code == kTableGroupChosen || event->Code == kTableGroupConfirmed)) {
      // The notice must come from this window's own group box to reach the viewer, but it is
      // stopped in either case.
      if (GroupBox != nullptr && event->Data == GroupBox)
        view::CEventHandler::Send(Instrument, vcore::evBroadcast, cmChooseGroup);
      StopEvent(event);
      return;
    }
    // The commands go on while the viewer is shown.
    if (TableCommand(event->Code) && Instrument->IsVisible()) {
      // The event's kind is kept, so a broadcast goes on as a broadcast.
      view::CEventHandler::Send(Instrument, event->Kind, event->Code);
      StopEvent(event);
      return;
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

void CViewerTableWindow::BuildToolBox() {
  // Without the tool bar bit or any tool content, in a print copy, or when a box already exists,
  // nothing is built and just the states are refreshed.
  if (Chart == nullptr || (Chart->Content & vchart::kContentToolBar) == 0 || ToolBox != nullptr ||
      (Chart->FlagWord & csPrintCopy) != 0 || Chart->ToolContent == 0) {
    UpdateTools();
    return;
  }
  TViewerTools t;
  t.Content = Chart->ToolContent;
  // EditSettings tests this same mask in table mode, so the settings tool appears for the contents
  // that its dialog accepts.
  t.SettingsMask = kTableSettingsMask;
  t.TimeIcon = vi_deview_::ToolIcon(kIconTableTime);
  t.TimeGrey = vi_deview_::GreyToolIcon(kIconTableTime);
  t.BrowseIcon = vi_deview_::ToolIcon(kIconTableBrowse);
  t.BrowseGrey = vi_deview_::GreyToolIcon(kIconTableBrowse);
  ToolBox = BuildViewerToolBox(t, Rect.w, GroupBox);
  FillGroupBox();
  RegisterFirst(ToolBox);
  // Must precede the layout, because ToolBoxShown asks for visibility.
  ToolBox->Show();
  UpdateTools();
}

void CViewerTableWindow::UpdateTools() {
  if (ToolBox == nullptr || Instrument == nullptr || Chart == nullptr) return;
  UpdateViewerTools(*ToolBox, (Instrument->StateFlags & qk_vinst::sfRunning) != 0, Chart->BrowseMode != 0);
}

void CViewerTableWindow::ShowToolBox(bool show) {
  if (Chart == nullptr) return;
  const bool bit = (Chart->Content & vchart::kContentToolBar) != 0;
  // Returns early only if both the content bit and the box agree with the request. At Init the bit
  // may be set with no box built, and then the call goes on.
  if (bit == show && (show ? ToolBox != nullptr : ToolBox == nullptr)) return;
  if (show) {
    Chart->Content |= vchart::kContentToolBar;
    BuildToolBox();
  } else {
    Chart->Content &= ~vchart::kContentToolBar;
    if (ToolBox != nullptr) {
      ToolBox->Done();
      delete ToolBox;
      ToolBox = nullptr;
      GroupBox = nullptr;
    }
  }
  NewRect(Rect);
  InvalidateView();
}

// More than a query: while RefreshTitle is set it also rewrites GroupText, from the active group
// when running and from the sample otherwise. ActiveGroup counts from 1 with 0 for none, so group
// 3 is read at index 2.
bool CViewerTableWindow::HasTitle() {
  if (Chart == nullptr) return false;
  vchart::TChartTitle& t = Chart->Title;
  if (t.RefreshTitle != 0) {
    if (Chart->Running != 0) {
      if (Chart->Groups != nullptr && Chart->ActiveGroup > 0)
        Chart->Groups->GetTitle(Chart->ActiveGroup - 1, kTitleTextHigh, t.GroupText);
    } else {
      std::strcpy(t.GroupText, _GroupTitleSample);
    }
  }
  return (Chart->Content & vchart::kContentTitle) != 0 && t.HasText();
}

void CViewerTableWindow::GetTitleSize(INT& width, INT& height) {
  width = height = 0;
  if (HasTitle()) Chart->Title.GetExtent(width, height);
}

// Fails only without a title view; an empty title gives a zero size and still true. For a window
// 300 wide and a title of 100, x is the margin on the left, 200 less the margin on the right, and
// 100 for any other position.
bool CViewerTableWindow::GetTitleRect(view::TRect& rect) {
  if (TitleView == nullptr) return false;
  INT w = 0, h = 0;
  GetTitleSize(w, h);
  rect.w = w;
  rect.h = h;
  rect.y = kTableMargin + (ToolBoxShown() ? ToolBox->Rect.h : 0);
  const DWORD at = Chart->Title.Position;
  rect.x = at == kTitleLeft ? kTableMargin : at == kTitleRight ? Rect.w - w - kTableMargin : (Rect.w - w) / 2;
  return true;
}

// Returns the title's height and sets area to what remains below it within the margins. Unlike
// PaneRect, it leaves the tool box out.
INT CViewerTableWindow::GetTitleArea(view::TRect& area) {
  area = view::TRect{kTableMargin, kTableMargin, Rect.w - 2 * kTableMargin, Rect.h - 2 * kTableMargin};
  INT w = 0, h = 0;
  if (Chart != nullptr && (Chart->Content & vchart::kContentTitle) != 0) GetTitleSize(w, h);
  if (h >= 1) {
    area.y += h + kTableMargin;
    area.h -= h + kTableMargin;
  }
  return h;
}

void CViewerTableWindow::RelayoutTitle() {
  if (TitleView == nullptr) return;
  view::TRect r;
  GetTitleRect(r);
  const view::TRect old = TitleView->Rect;
  // At equal height the pane can stay, so only the area spanning the old and new title is
  // repainted: x 100 to 150 and x 120 to 130 give 100 to 150. Another height moves the pane and
  // needs the full layout.
  if (r.h == old.h) {
    TitleView->NewRect(r);
    const INT x = std::min(old.x, r.x), y = std::min(old.y, r.y);
    InvalidateRect(view::TRect{x, y, std::max(old.x + old.w, r.x + r.w) - x, std::max(old.y + old.h, r.y + r.h) - y});
  } else {
    NewRect(Rect);
    InvalidateView();
  }
}

void CViewerTableWindow::GroupChanged() {
  if (Chart == nullptr) return;
  Chart->ActivateGroup(true);
  Chart->BindSeriesToAxes();
  if (Chart->Groups != nullptr && Chart->ActiveGroup > 0) {
    Chart->Groups->GetName(Chart->ActiveGroup - 1, kGroupNameTextHigh, Chart->ActiveGroupName);
    Chart->Groups->GetTitle(Chart->ActiveGroup - 1, kTitleTextHigh, Chart->Title.GroupText);
  }
  if (GroupBox != nullptr && Chart->ActiveGroup > 0) GroupBox->SetSelIndex(INT(Chart->ActiveGroup));
  // Drops the buffered rows of the previous group before the title is laid out for the new one.
  if (Buffer != nullptr) Buffer->Clear();
  RelayoutTitle();
}

void CViewerTableWindow::RebuildRows() {
  if (Pane != nullptr) Pane->Rebuild();
}

void CViewerTableWindow::RebuildRowsAndGroups() {
  RebuildRows();
  FillGroupBox();
}

void CViewerTableWindow::SetTitleAlignment(DWORD position) {
  if (Chart == nullptr) return;
  // Stored even when no title is shown, so a later layout uses it. Alignment moves the title only
  // sideways, hence the pane is not laid out again.
  Chart->Title.Position = position;
  view::TRect r;
  if ((Chart->Content & vchart::kContentTitle) != 0 && TitleView != nullptr && HasTitle() && GetTitleRect(r)) {
    TitleView->NewRect(r);
    InvalidateRect(view::TRect{0, 0, Rect.w, r.y + r.h});
  }
}

bool CViewerTableWindow::AddValue(const qk_data::CMergerValueInfo& value) {
  // Without a pane the value is reported as accepted.
  return Pane == nullptr || Pane->AddValue(value);
}

void CViewerTableWindow::SetInstrument(CViewer* viewer) { Instrument = viewer; }

void CViewerTableWindow::ShowTitle(bool show) {
  if (Chart == nullptr) return;
  if (show) {
    Chart->Content |= vchart::kContentTitle;
    if (TitleView == nullptr) {
      MakeTitleView();
      // MakeTitleView places only the title; this makes the pane give way to it.
      NewRect(Rect);
      InvalidateView();
      return;
    }
    RelayoutTitle();
    return;
  }
  // A title view sizes itself from its texts: hidden, it goes.
  Chart->Content &= ~vchart::kContentTitle;
  if (TitleView == nullptr) return;
  view::CView* title = TitleView;
  // Nulled first, so that nothing called during the removal finds the title through the member;
  // RemoveView nulls only the local pointer.
  TitleView = nullptr;
  RemoveView(title);
  NewRect(Rect);
  InvalidateView();
}

// The text must not be null. It is set before centring, which uses the label's own size. The
// window keeps no pointer to the label; the caller gets it.
vchart::CLabelView* CViewerTableWindow::ShowLabel(const char* text) {
  auto* label = new vchart::CLabelView;
  label->SetText(DWORD(std::strlen(text)), text);
  label->MoveView((Rect.w - label->Rect.w) / 2, (Rect.h - label->Rect.h) / 2);
  RegisterFirst(label);
  label->Show();
  return label;
}

void CViewerTableWindow::RemoveView(view::CView*& view) {
  if (view == nullptr) return;
  view->Hide();
  view->Done();
  delete view;
  view = nullptr;
}

// These bands must match the ones in PaintView, or part of the frame would keep the old colour.
void CViewerTableWindow::ToggleBlink() {
  BlinkPhase = BlinkPhase != 0 ? 0 : 1;
  const view::TRect p = Pane != nullptr ? Pane->Rect : view::TRect{0, 0, Rect.w, Rect.h};
  InvalidateRect(view::TRect{0, 0, Rect.w, p.y});
  InvalidateRect(view::TRect{0, p.y, p.x, p.h});
  InvalidateRect(view::TRect{0, p.y + p.h, Rect.w, Rect.h - p.y - p.h});
  InvalidateRect(view::TRect{p.x + p.w, p.y, Rect.w - p.x - p.w, p.h});
}

void CViewerTableWindow::SetBlinking(bool on) {
  // Repeated calls change nothing, so the timer is registered once per switching on.
  if (on == blinking_) return;
  blinking_ = on;
  if (on) {
    view::RegisterTimer(this, kBlinkTimerMs);
  } else {
    view::ForgetTimer(this);
    // Stopped in the lit phase, the bands need one more toggle to return to the background colour.
    if (BlinkPhase != 0) ToggleBlink();
  }
}

void CViewerTableWindow::FillGroupBox() {
  if (Chart != nullptr) FillGroupCombo(GroupBox, *Chart);
}

void CViewerTableWindow::RefreshTable() {
  if (Pane == nullptr) return;
  Pane->InvalidateView();
  if (Pane->TableSheet != nullptr) Pane->TableSheet->InvalidateView();
  if (Chart != nullptr && Chart->BrowseMode != 0) Pane->UpdateButtons();
  UpdateTools();
}

void CViewerTableWindow::StartRun() {
  FillGroupBox();
  UpdateTools();
  if (Pane != nullptr) {
    Pane->Rebuild();
    Pane->SetButtonsState(Chart != nullptr && Chart->BrowseMode != 0);
    if (Pane->TableSheet != nullptr) Pane->TableSheet->EnableStartTime();
  }
  // Once the chart is running, HasTitle takes the group's title instead of the sample, so the size
  // may differ.
  RelayoutTitle();
}

}  // namespace vi_deview
