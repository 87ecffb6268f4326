// The data viewer's tool boxes (vi_deview/tools.h): the tools by the tool
// content set, their state, the group combo box's names.
#include "vi_deview/tools.h"

#include <algorithm>

#include "qk/cp1250.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview_/icons.h"
#include "views/vgr.h"
#include "views/vstock.h"
#include "views/vtool.h"

namespace vi_deview {

namespace {

// Builds a tool box from the content bits in TViewerTools, sets its tools to match the viewer's
// state and fills the group combo box. BuildViewerToolBox hands the combo box back through a
// separate pointer, null when group choice is not wanted, and FillGroupCombo accepts that null.
// Tools are known by their command codes alone, so UpdateViewerTools needs no record of which ones
// were added.
constexpr std::uint32_t kGroupNameHigh = 63;
constexpr INT kGroupComboWidth = 80;
constexpr INT kGroupLabelRoom = 3;
// The viewer library's icons of the tools that have no icons of their own.
constexpr DWORD kIconSwitchMode = 1002;
constexpr DWORD kIconSettings = 1003;
constexpr DWORD kIconSaveSettings = 1004;
constexpr DWORD kIconLoadSettings = 1005;

const char* GroupCaption() { return "Skupina: "_cz; }
const char* SwitchModeHint() { return "Změna módu prohlížení"_cz; }
const char* TimeHint() { return "Nastavení času"_cz; }
const char* BrowseHint() { return "Zapnout/vypnout mód prohlížení"_cz; }
const char* AxesHint() { return "Změna organizace os"_cz; }
const char* SettingsHint() { return "Nastavení"_cz; }
const char* PrintHint() { return "Tisk"; }
const char* SaveHint() { return "Uložit nastavení"_cz; }
const char* LoadHint() { return "Načíst nastavení"_cz; }

}  // namespace

// The caller owns the returned box and has to register and show it. groupBox points to a view
// added to that box, so it must be dropped together with it.
vchart::CChartToolBox* BuildViewerToolBox(const TViewerTools& t, INT width, vcont::CComboBox*& groupBox) {
  groupBox = nullptr;
  auto* box = new vchart::CChartToolBox;
  box->Init(view::TRect{0, 0, std::max(width, 1), 1});
  bool any = false;
  // Puts a space before every group but the first: browse and print tools alone get one space
  // between them. The group choice comes first and so just sets the flag.
  auto group = [&] {
    if (any) box->AddSpace();
    any = true;
  };
  if ((t.Content & tcChangeGroup) != 0) {
    any = true;
    auto* label = new vcont::CStaticText;
    const INT w = vgr::GetTextW(vgr::DefaultFont(), kGroupNameHigh, GroupCaption()) + kGroupLabelRoom;
    label->Init(view::TRect{0, 0, w, vgr::GetTextD(vgr::DefaultFont())}, GroupCaption());
    groupBox = new vcont::CComboBox;
    groupBox->Init(view::TRect{0, 0, kGroupComboWidth, vtool::CToolBox::kButtonH});
    box->AddView(label, vtool::tvCenterY);
    box->AddView(groupBox, vtool::tvCenterY);
  }
  using vi_deview_::GreyToolIcon;
  using vi_deview_::ToolIcon;
  if ((t.Content & tcChangeMode) != 0) {
    group();
    box->AddTool(ToolIcon(kIconSwitchMode), GreyToolIcon(kIconSwitchMode), cmSwitchMode, SwitchModeHint());
  }
  if ((t.Content & tcBrowse) != 0) {
    group();
    box->AddTool(t.TimeIcon, t.TimeGrey, cmStartTime, TimeHint());
    box->AddCheck(t.BrowseIcon, t.BrowseGrey, cmBrowse, BrowseHint());
  }
  // Needs both the content bit and the window's own consent; the table window does not set
  // AxesTool.
  if ((t.Content & tcAxesArrange) != 0 && t.AxesTool) {
    group();
    box->AddTool(t.AxesIcon, t.AxesGrey, cmAxesArrangement, AxesHint());
  }
  if ((t.Content & t.SettingsMask) != 0) {
    group();
    box->AddTool(ToolIcon(kIconSettings), GreyToolIcon(kIconSettings), cmSettings, SettingsHint());
  }
  if ((t.Content & tcPrint) != 0) {
    group();
    box->AddTool(vstock::siconPrinter, vstock::siconGPrinter, cmPrint, PrintHint());
  }
  if ((t.Content & tcSettings) != 0) {
    group();
    box->AddTool(ToolIcon(kIconSaveSettings), GreyToolIcon(kIconSaveSettings), cmSaveSettings, SaveHint());
    box->AddTool(ToolIcon(kIconLoadSettings), GreyToolIcon(kIconLoadSettings), cmLoadSettings, LoadHint());
  }
  box->Layout();
  // Layout may change the box's size, so the width is set again and the height it arrived at is
  // kept.
  box->NewRect(view::TRect{0, 0, std::max(width, 1), box->Rect.h});
  return box;
}

void UpdateViewerTools(vtool::CToolBox& box, bool running, bool browsing) {
  // When not running, all tools are greyed and the browse check mark is left as it was.
  if (!running) {
    for (DWORD c : {cmSwitchMode, cmStartTime, cmBrowse, cmAxesArrangement, cmSettings, cmPrint, cmSaveSettings,
                    cmLoadSettings})
      box.Disable(c);
    return;
  }
  for (DWORD c : {cmSwitchMode, cmSettings, cmPrint, cmBrowse, cmAxesArrangement, cmSaveSettings, cmLoadSettings})
    box.Enable(c);
  // The start time can be chosen only while browsing, so its tool follows the mode, as does the
  // check mark.
  if (browsing) {
    box.Enable(cmStartTime);
    box.Check(cmBrowse);
  } else {
    box.Uncheck(cmStartTime);
    box.Disable(cmStartTime);
    box.Uncheck(cmBrowse);
  }
}

void FillGroupCombo(vcont::CComboBox* box, const vchart::CChart& chart) {
  if (box == nullptr || chart.Groups == nullptr) return;
  // Emptied first, so that refilling does not double the names.
  box->DeleteAll();
  // kGroupNameHigh is the highest index, not the size: 63 needs 64 characters.
  char name[kGroupNameHigh + 1];
  for (DWORD k = 0; k < chart.Groups->count; ++k)
    if (chart.Groups->GetName(k, kGroupNameHigh, name)) box->AddString(name);
  // ActiveGroup counts from 1 and is passed on unchanged, whereas GetName above counts from 0.
  // With 0 no group is selected here.
  if (chart.ActiveGroup > 0) box->SetSelIndex(INT(chart.ActiveGroup));
}

}  // namespace vi_deview
