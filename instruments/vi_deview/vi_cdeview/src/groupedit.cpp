// The group editing pane (group box, element chooser, series settings
// pane) and the series dialog "Skupiny" that shows it with OK and Cancel.
// The 3D viewer's form has a narrower settings pane and dialog.
#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "utilkit/rect.h"
#include "vi_cdeview/chooser.h"
#include "vi_cdeview/form.h"
#include "vi_dlg/names.h"
#include "vi_dlg/texts.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"

namespace vi_cdeview {

namespace {

constexpr char kEditViewerSection[] = "data_viewer";
constexpr char kEditCommonSection[] = "common";
constexpr INT kLabelPlace = 3;
constexpr INT kLabelGap = 8;
constexpr INT kBoxHeight = 20;
// In the wide layout this is the strip right of the chooser: the settings pane, a gap and the
// dialog's buttons. The settings pane gets what is left, 180 - 75 - 5 = 100.
constexpr INT kWideStrip = 180;
constexpr INT kNarrowBoxEnd = 200;
constexpr INT kEditGap = 5;
constexpr INT kSettingsWidth = 150;
// The 3D form's settings pane, in both layouts; wide, the chooser leaves
// room for it beside the dialog's buttons.
constexpr INT kSettingsWidth3D = 130;
// A bit of the chart's tool content. Without it the group box still shows the active group but is
// disabled.
constexpr DWORD kChangeGroup = 1u << 0;
constexpr DWORD kEditTableMode = 1;
// The series dialog.
constexpr INT kDialogWidth = 440;
constexpr INT kDialogWidth3D = 400;
constexpr INT kDialogHeight = 300;
constexpr INT kEditButtonsFromRight = 75;
constexpr INT kEditButtonWidth = 70;
constexpr INT kEditButtonHeight = 24;
constexpr INT kEditOKY = 10;
constexpr INT kEditCancelY = 40;
constexpr std::uint32_t kDialogStyle = 2819;

using TText = vi_dlg::TRunText;
using vi_dlg::ScaledRect;

TText EditText(const char* section, const char* key, const char* fallback) {
  return vi_dlg::RunText(section, key, fallback);
}

}  // namespace

CGroupEditPane::~CGroupEditPane() = default;

void CGroupEditPane::Init(const view::TRect& rect, bool restricted, bool seriesSettings, CDataViewerChart* chart,
                          qk_expr::CExpressionEngine* engine, bool wide) {
  view::CView::Init(rect);
  Chart = chart;
  Engine = engine;
  const TText label = EditText(kEditViewerSection, "_Group", "Skupina: "_cz);
  const INT labelW = vgr::GetTextW2(vgr::DefaultFont(), DWORD(label.Text.size()), label.Text.c_str());
  const INT boxX = labelW + kLabelGap;
  const bool form3D = Is3DViewerForm();
  // The 3D form adds its strip up from the parts, 130 + 75 + 5 = 210, where the other form starts
  // from a fixed strip. Unscaled, a 3D pane 400 wide ends the box at 190, the settings pane at
  // 320, and after the gap the buttons start at 325.
  const INT wideStrip = form3D ? kSettingsWidth3D + kEditButtonsFromRight + kEditGap : kWideStrip;
  const INT boxEnd = wide ? rect.w - wideStrip : kNarrowBoxEnd;
  // The lower bound keeps the width positive when a long translated label pushes boxX past boxEnd.
  GroupBox.Init(ScaledRect(boxX, kLabelPlace, std::max(boxEnd - boxX, kBoxHeight), kBoxHeight),
                vcont::CComboBox::kListOnly | 1);
  // The box reports its selection to this pane, where ReceiveEvent picks the reports out by the
  // box's address.
  GroupBox.Receiver = this;
  GroupLabel.Init(ScaledRect(kLabelPlace, kLabelPlace + 2, labelW + 2, kBoxHeight), label.Text.c_str(), &GroupBox);
  // Its access key selects the group box (the first letter unless the
  // texts name another).
  GroupLabel.SetHotPos(label.HotPos >= 0 ? label.HotPos : 0);
  Register(&GroupLabel);
  char name[vi_dlg::kSectionNameHigh + 2] = {};
  // A null chart or a chart without a group list gives an empty box. The list order fixes the
  // indexes that SetSelIndex and SetActiveGroup exchange, so no group may be skipped here; a
  // nameless one gets a substitute text instead.
  for (vlist::CListElem* e = chart != nullptr && chart->Groups != nullptr ? chart->Groups->first : nullptr;
       e != nullptr; e = e->next) {
    vchtool::SetText(name, vchart::GroupOf(e)->Name);
    GroupBox.AddString(name[0] != 0 ? name : vi_dlg::kNoName);
  }
  GroupBox.ListUpdated();
  if (chart != nullptr) GroupBox.SetSelIndex(INT(chart->ActiveGroup));
  GroupBox.SetDisable(chart == nullptr || (chart->ToolContent & kChangeGroup) == 0);
  Register(&GroupBox);

  // The layout below starts from the box as placed, after scaling, so that the chooser ends
  // exactly under the box's right edge.
  const view::TRect box = GroupBox.Rect;
  const INT top = box.y + box.h + kEditGap;
  const INT chooserW = box.x + box.w - kLabelPlace;
  const INT height = rect.h - top - kEditGap;
  DWORD kinds = kGroupEditKinds;
  if (chart != nullptr && chart->ViewMode != kEditTableMode) kinds |= kSeriesSwatch;
  // The settings pane first, so that the chooser's first reports reach it.
  // Wide, the settings pane takes the strip up to the dialog's buttons.
  INT sw = form3D ? kSettingsWidth3D : wide ? kWideStrip - kEditButtonsFromRight - kEditGap : kSettingsWidth, sh = 0;
  utilkit::ScaleToDisplay(sw, sh);
  SeriesPane.Init(view::TRect{kLabelPlace + chooserW, top, sw, height}, chart, true);
  Register(&SeriesPane);
  Chooser.Init(nullptr, kLabelPlace, top, chooserW, height, restricted, seriesSettings, chart, engine, kinds);
  Register(&Chooser);
  // The two panes are tied both ways: the settings pane reads the tree, and the tree reports to
  // the settings pane. Both links must stand before ExpandMarked runs.
  SeriesPane.Tree = Chooser.TreeView();
  Chooser.TreeView()->Receiver = &SeriesPane;
  Chooser.ExpandMarked();
  // In the narrow layout the panes can reach past the given rectangle, so the view widens itself.
  // CSeriesDialog::Init reads the width back from Pane.Rect for this reason.
  const INT right = SeriesPane.Rect.x + SeriesPane.Rect.w + kEditGap;
  if (right > Rect.w) Rect.w = right;
}

void CGroupEditPane::Done() {
  Chooser.Done();
  SeriesPane.Done();
  GroupBox.Done();
  GroupLabel.Done();
  view::CDBNodeView::Done();
}

void CGroupEditPane::PaintView() {
  view::CDBNodeView::PaintView();
  const view::TRect& c = Chooser.Rect;
  const view::TRect& s = SeriesPane.Rect;
  // One frame encloses chooser and settings pane together, two pixels outside them on each side.
  // It takes its height from the chooser, which shares top and height with the settings pane.
  vgr::ShadedFrame(c.x - 2, c.y - 2, s.x + s.w - c.x + 4, c.h + 4, 2);
}

void CGroupEditPane::Apply() {
  if (Chart == nullptr) return;
  // An index of 0 or less counts as no choice and leaves the active group alone. The group is set
  // first because StoreIntoGroup is not told which group to fill.
  if (Chart->Groups != nullptr && GroupBox.GetSelIndex() > 0) Chart->SetActiveGroup(DWORD(GroupBox.GetSelIndex()));
  Chooser.StoreIntoGroup();
}

void CGroupEditPane::Reload() {
  if (Chart == nullptr) return;
  // A group without entries shows nothing rather than the series before it.
  if (Chart->Groups != nullptr)
    if (vchart::CDataGroup* g = Chart->Groups->GroupAt(Chart->ActiveGroup)) g->EnsureItems();
  Chart->ActivateGroup(false);
  Chooser.MarkShown("", Chooser.RootList);
  Chooser.ExpandMarked();
}

void CGroupEditPane::GroupChanged() {
  if (Chart == nullptr || Chart->Groups == nullptr) return;
  const INT chosen = GroupBox.GetSelIndex();
  // Moving to an entry and then confirming it sends two reports. The second finds the group
  // already active and stops here, so the marks are not stored and loaded again.
  if (chosen <= 0 || DWORD(chosen) == Chart->ActiveGroup) return;
  // The marks still belong to the group being left, so they are stored before the active group
  // changes. Swapping these two lines would put them into the newly chosen group.
  Chooser.StoreIntoGroup();
  Chart->SetActiveGroup(DWORD(chosen));
  Reload();
  Chooser.Layout();
  InvalidateView();
}

void CGroupEditPane::ReceiveEvent(vcore::TEvent* event) {
  view::CDBNodeView::ReceiveEvent(event);
  if (event->Kind == vcore::evCommand && event->Data == &GroupBox &&
      (event->Code == vcont::ncSelectionMoved || event->Code == vcont::ncSelectionConfirmed)) {
    GroupChanged();
    StopEvent(event);
  }
}

// --- The series dialog ----------------------------------------------------------------------

void CSeriesDialog::Init(bool restricted, INT x, INT y, bool seriesSettings, CDataViewerChart* chart,
                         qk_expr::CExpressionEngine* engine) {
  const INT width = Is3DViewerForm() ? kDialogWidth3D : kDialogWidth;
  // The pane comes before the window because the window's size is worked out from the pane's final
  // rectangle.
  Pane.Init(ScaledRect(0, 0, width, kDialogHeight), restricted, seriesSettings, chart, engine, true);
  INT w = Pane.Rect.w, h = Pane.Rect.h;
  vcore::AdjustWindowSize(w, h, true, false, false);
  const TText title = EditText(kEditViewerSection, "_Series", "Skupiny");
  vwin::CWindow::Init(view::TRect{x, y, w, h}, kDialogStyle, title.Text.c_str());
  vi_dlg::FitClientSize(*this, Pane.Rect.w, Pane.Rect.h);
  Register(&Pane);
  const TText ok = EditText(kEditCommonSection, "_OK", vmsg::_OK);
  const TText cancel = EditText(kEditCommonSection, "_Cancel", vmsg::_Cancel);
  // The pane covers the whole client area; the buttons lie over the strip its wide layout keeps
  // free at the right.
  OK.Init(ScaledRect(Pane.Rect.w - kEditButtonsFromRight, kEditOKY, kEditButtonWidth, kEditButtonHeight), ok.Text.c_str(), vcore::cmOK,
          true);
  OK.SetHotPos(ok.HotPos);
  Cancel.Init(ScaledRect(Pane.Rect.w - kEditButtonsFromRight, kEditCancelY, kEditButtonWidth, kEditButtonHeight), cancel.Text.c_str(),
              vcore::cmCancel);
  Cancel.SetHotPos(cancel.HotPos);
  RegisterFirst(&OK);
  RegisterFirst(&Cancel);
}

void CSeriesDialog::Done() {
  OK.Done();
  Cancel.Done();
  Pane.Done();
  vwin::CWindow::Done();
}

void CSeriesDialog::ReceiveEvent(vcore::TEvent* event) {
  // Closing the window counts as Cancel. The base class does not see this command, so Exec gets an
  // answer that ends its loop.
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == vcore::cmClose) {
    StopEvent(event);
    EndModal(vcore::cmCancel);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CSeriesDialog::Exec() {
  // The title on the desktop once the dialog is there.
  SetWinTitle(std::string(WinTitle()).c_str());
  std::uint32_t answer = 0;
  // Answers other than OK and Cancel restart the modal loop, unless the program is terminating. In
  // that case the answer may be neither, and nothing is applied.
  do answer = vwin::CWindow::Exec();
  while (answer != vcore::cmOK && answer != vcore::cmCancel && !view::Terminating());
  if (answer == vcore::cmOK) Pane.Apply();
  return answer;
}

bool ExecSeriesDialog(view::CNodeView* owner, bool restricted, INT x, INT y, bool seriesSettings,
                      CDataViewerChart* chart, qk_expr::CExpressionEngine* engine) {
  // Without an owner the background view runs the dialog; with neither there is nothing to run it
  // and the answer is false.
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr) return false;
  CSeriesDialog dialog;
  dialog.Init(restricted, x, y, seriesSettings, chart, engine);
  const INT sw = vgr::GetWidth(), sh = vgr::GetDepth();
  INT px = x, py = y;
  // The size is known only after Init, so the position is corrected here. A dialog 450 wide asked
  // for at x 700 on a 1024 wide screen moves to 574. One larger than the screen would get a
  // negative position, which the call below raises to 0.
  if (px + dialog.Rect.w >= sw) px = sw - dialog.Rect.w;
  if (py + dialog.Rect.h >= sh) py = sh - dialog.Rect.h;
  dialog.MoveView(std::max(0, px), std::max(0, py));
  const bool ok = owner->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  dialog.Done();
  return ok;
}

}  // namespace vi_cdeview
