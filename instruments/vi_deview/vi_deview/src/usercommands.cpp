// The data viewer's user commands from its menus, tool boxes and keys
// (vi_deview/viewer.h): the group choice, the groups' editing, the print
// page, the settings, their saving into the settings file and loading,
// the content, the time axis, the Y axes, the grid,
// the title, the legend, the value window, the window's start time, the
// axes' arrangement, the browse mode switches and the print. Each dialog
// works on a copy of the chart model, so that Cancel leaves the viewer as
// it was; a change that a read under way would disturb waits in the
// request queue until the read ends.
#include <memory>

#include "qk_tool/instrument_views.h"
#include "vchart/commands.h"
#include "vi_cdeview/arguments.h"
#include "vi_cdeview/chooser.h"
#include "vi_cdeview/timeaxis.h"
#include "vi_cdeview/values.h"
#include "vi_cdeview/windowstart.h"
#include "vi_deview/content.h"
#include "vi_deview/pages.h"
#include "vi_deview/settingstab.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"
#include "vi_deview/yaxes.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/printpage.h"

namespace vi_deview {

bool CViewer::Busy() const { return chart.RunState != kCommandIdle || (chart.FlagWord & csBusy) != 0; }

view::TRect CViewer::DialogAnchor() {
  INT x = 0, y = 0;
  qk_tool::IConvertToAbs(this, false, x, y);
  const view::TRect r = Rect;
  return view::TRect{x, y, r.w, r.h};
}

view::CNodeView* CViewer::DialogOwner() { return dynamic_cast<view::CNodeView*>(GetRoot()); }

void CViewer::SelectGroupOrQueue(DWORD number) {
  if (Busy() && requestQueue != nullptr) {
    browseFlags |= bfReread;
    requestQueue->PostCardPair(rqSelectGroup, number, 1, false);
    return;
  }
  SelectGroup(number, true);
}

void CViewer::BrowseModeOrQueue(bool fromMenu) {
  if (Busy() && requestQueue != nullptr) {
    browseFlags |= bfReread;
    requestQueue->PostBool(rqBrowseMode, fromMenu ? 1 : 0, false);
    return;
  }
  ApplyBrowseMode(fromMenu);
}

void CViewer::ChooseGroupByPopup() {
  if ((chart.ToolContent & tcChangeGroup) == 0 || !AccessAllowed() || chart.Groups == nullptr) return;
  const view::TRect at = DialogAnchor();
  DWORD number = chart.ActiveGroup;
  if (vi_cdeview::ChooseGroup(DialogOwner(), chart.Groups, at.x, at.w, at.y, number) == vcore::cmOK)
    SelectGroupOrQueue(number);
}

void CViewer::ChooseGroupByDialog() {
  if (chart.Groups == nullptr) return;
  chart.StoreGroup();
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  DWORD number = copy->ActiveGroup;
  if (!vi_dlg::ExecGroupChangeDialog(DialogOwner(), number, DialogAnchor(), copy->Groups)) return;
  copy->SetActiveGroup(number);
  SelectGroupOrQueue(copy->ActiveGroup);
}

void CViewer::EditGroups() {
  if (chart.Groups == nullptr) return;
  chart.StoreGroup();
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  const view::TRect at = DialogAnchor();
  if (!vi_cdeview::ExecSeriesDialog(DialogOwner(), chart.UserRights != kRightsAll, at.x, at.y, true, copy.get(),
                                    chart.Engine))
    return;
  copy->Groups->CopyInto(chart.Groups);
  // The edited groups are the viewer's; their active one is shown anew.
  if (Busy() && requestQueue != nullptr) {
    requestQueue->PostCardPair(rqSelectGroup, copy->ActiveGroup, 0, false);
    return;
  }
  SelectGroup(copy->ActiveGroup, false);
}

void CViewer::EditPrintPage() {
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  if (!vi_dlg::ExecPrintPageDialog(DialogOwner(), chart.ViewMode != 0, DialogAnchor(), copy->PrintSetup, chart.Fonts))
    return;
  chart.PrintSetup = copy->PrintSetup;
}
void CViewer::EditTimeAxis() {
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  const view::TRect at = DialogAnchor();
  if (!vi_cdeview::ExecTimeAxisDialog(DialogOwner(), copy.get(), at.x, at.y, at.w, at.h)) return;
  HandOverCopy(copy, &CViewer::ApplyTimeAxis);
}

void CViewer::EditSettings() {
  const bool table = chart.ViewMode != 0;
  if (!AccessAllowed() || (chart.ToolContent & (table ? kTableSettingsMask : kChartSettingsMask)) == 0) return;
  // The copy's groups hold the series as they are shown.
  chart.StoreGroup();
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  const bool confirmed = table ? ExecTableSettingsDialog(DialogOwner(), copy.get(), chart.Engine, DialogAnchor())
                               : ExecSettingsDialog(DialogOwner(), copy.get(), chart.Engine, DialogAnchor());
  if (!confirmed) return;
  HandOverCopy(copy, &CViewer::ApplyChartModel);
}

void CViewer::EditContent() {
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  if (!ExecContentDialog(DialogOwner(), copy.get(), DialogAnchor())) return;
  HandOverCopy(copy, &CViewer::ApplyContent);
}

void CViewer::EditYAxes() {
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  if (!ExecYAxesDialog(DialogOwner(), copy.get(), DialogAnchor())) return;
  HandOverCopy(copy, &CViewer::ApplyYAxes);
}

void CViewer::HandOverCopy(std::unique_ptr<CDataViewerChart>& copy, void (CViewer::*apply)(vchart::CChart*&, bool&)) {
  // Without a queue a busy viewer cannot take it later.
  if ((chart.FlagWord & csBusy) != 0 && requestQueue == nullptr) return;
  copy->RunState = kCommandIdle;
  vchart::CChart* edited = copy.release();
  bool reposted = false;
  (this->*apply)(edited, reposted);
}

void CViewer::EditGrid() {
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  if (!ExecGridDialog(DialogOwner(), copy.get(), DialogAnchor())) return;
  copy->Grid.CopyTo(chart.Grid);
  // The minor lines take the grid's colour.
  chart.Grid.MinorGridColor = chart.Grid.GridColor;
  RefreshWindow();
}

void CViewer::EditTitle() {
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  if (!ExecTitleDialog(DialogOwner(), copy.get(), DialogAnchor())) return;
  copy->Fonts.ShareInto(chart.Fonts);
  copy->Title.CopyTo(chart.Title);
  RefreshWindow();
}

void CViewer::EditLegend() {
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  if (!ExecLegendDialog(DialogOwner(), copy.get(), DialogAnchor())) return;
  if (copy->Legend.Position == chart.Legend.Position) {
    copy->Fonts.ShareInto(chart.Fonts);
    copy->Legend.CopyTo(chart.Legend);
    RefreshWindow();
    return;
  }
  copy->RunState = kCommandIdle;
  vchart::CChart* edited = copy.release();
  if (Busy() && requestQueue != nullptr) {
    // The queue takes the copy over.
    requestQueue->PostObject(rqLegend, edited, false);
    return;
  }
  ApplyLegend(edited);
}

void CViewer::EditValuesWindow() {
  std::unique_ptr<CDataViewerChart> copy(chart.Clone());
  const view::TRect at = DialogAnchor();
  if (!vi_cdeview::ExecValuesDialog(DialogOwner(), copy.get(), at.x, at.y, at.w, at.h)) return;
  // The viewer holds its own reference of the copy's fonts.
  copy->Fonts.ShareInto(chart.Fonts);
  copy->ValuesWindow.CopyTo(chart.ValuesWindow);
  if (chart.ViewMode == 0 && chartWindow != nullptr) chartWindow->InvalidateView();
}

void CViewer::AskStartTime() {
  const view::TRect at = DialogAnchor();
  if (!vi_cdeview::AskWindowStart(DialogOwner(), &chart, at.x, at.y, at.w, at.h)) return;
  if (!Busy() && HistoryReady()) BrowseToTime(chart.TimeAxis.Start, 1, 1);
  else browseFlags |= bfReread;
}

bool CViewer::RunUserCommand(DWORD command) {
  switch (command) {
    case cmGroupPopup: ChooseGroupByPopup(); return true;
    case cmGroupsOnly: ChooseGroupByDialog(); return true;
    case cmGroupsEdit: EditGroups(); return true;
    case cmPrintPage: EditPrintPage(); return true;
    case cmTimeAxisPage: EditTimeAxis(); return true;
    case cmYAxesPage: EditYAxes(); return true;
    case cmAppearance: EditContent(); return true;
    case cmSettings: EditSettings(); return true;
    case cmStartTime: AskStartTime(); return true;
    case cmValuesPage: EditValuesWindow(); return true;
    case cmGridPage: EditGrid(); return true;
    case cmTitlePage: EditTitle(); return true;
    case cmLegendPage: EditLegend(); return true;
    case cmBrowse: BrowseModeOrQueue(true); return true;
    case cmAxesArrangement:
      if (chart.ViewMode != 0 || (chart.ToolContent & tcAxesArrange) == 0 || !AccessAllowed()) return true;
      if (Busy() && requestQueue != nullptr) {
        browseFlags |= bfReread;
        requestQueue->PostCard(rqAxesArrangement, 0, false);
        return true;
      }
      ChangeAxesArrangement();
      return true;
    case vchart::kCmdValuesClosed: BrowseModeOrQueue(false); return true;
    case cmSaveSettings: SaveSettings(); return true;
    case cmLoadSettings:
      if (AccessAllowed()) LoadAndApplySettings();
      return true;
    case cmPrint:
      if (IsPrintCopy() || printCopy != nullptr || !AccessAllowed()) return true;
      StartPrint();
      if (printCopy != nullptr) view::CEventHandler::Send(printCopy, vcore::evCommand, cmPrintStart);
      return true;
    default: return false;
  }
}

}  // namespace vi_deview
