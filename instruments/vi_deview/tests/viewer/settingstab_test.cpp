// The settings "Nastavení" over a chart, driven from inside the tab
// dialog box's modal loop: the tabs the tool content enables and the
// first one active, a page stored on leaving it and reloaded on return,
// OK copying the groups and Y axes but not the series, Cancel and the
// close box leaving the target; the viewer's 1123 storing the shown series
// into the active group before it copies the chart; and its 1123 confirmed
// while a browse read runs, applied after it.
#include <gtest/gtest.h>

#include "golden_files.h"
#include <algorithm>
#include "qk/cp1250.h"
#include "reading_fixture.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/settingstab.h"
#include "views/vtest.h"
#include "sheet_script.h"
#include "viewer_host.h"

using namespace qk::literals;

namespace vi_deview_test {
namespace {

using namespace vi_deview;

class ViewerSettings : public CPluginSuite {
 protected:
  void SetUp() override {
    target.ResetLists();
    for (const char* name : {"Teplota", "Tlak"}) {
      auto* a = new vi_deviewdl::CViewerAxis;
      vchtool::SetText(a->Name, name);
      target.Axes->Append(a);
    }
    vchtool::SetText(target.Title.Text, "Kotelna");
  }
  // Runs the dialog with its script; TRUE after OK.
  bool Run(std::vector<std::function<void(CSettingsTab&, vtab::CTabDialogBox&)>> steps) {
    const auto exec = [&] { return ExecSettingsDialog(&bg, &target, nullptr, view::TRect{20, 20, 600, 400}); };
    return RunSheet<CSettingsTab>(&bg, exec, std::move(steps));
  }
  view::CBackground bg;
  CDataViewerChart target;
};

vchart::CAxis* FirstAxis(CDataViewerChart& chart) { return vchart::AxisOf(chart.Axes->first); }

TEST_F(ViewerSettings, TheToolContentEnablesTheTabs) {
  struct TTabCase {
    DWORD tools;
    std::vector<INT> enabled;
    INT active;
  };
  const TTabCase cases[] = {
      {tcEditYAxes, {stYAxes}, stYAxes},
      {tcEditValues, {stValues}, stValues},
      {tcEditPrintPage, {stPrintPage}, stPrintPage},
      {tcEditLook | tcEditTimeAxis | tcEditGrid, {stContent, stTimeAxis, stGrid}, stContent},
  };
  for (const TTabCase& k : cases) {
    target.ToolContent = k.tools;
    EXPECT_FALSE(Run({[&](CSettingsTab& tab, vtab::CTabDialogBox& box) {
      EXPECT_EQ(box.WinTitle(), "Nastavení"_cz);
      ASSERT_EQ(tab.TabCount(), kSettingsTabs);
      EXPECT_EQ(std::string(tab.vtab::CTab::Title(stPrintPage - 1)), "Tisková strana"_cz);
      for (INT n = 1; n <= kSettingsTabs; ++n)
        EXPECT_EQ(tab.IsTabEnabled(n - 1), std::count(k.enabled.begin(), k.enabled.end(), n) == 1)
            << "tools " << k.tools << " tab " << n;
      EXPECT_EQ(tab.ActiveTab(), k.active) << "tools " << k.tools;
      ASSERT_TRUE(vtest::ClickOn(box, box.Cancel));
    }}));
  }
  // With no page enabled nothing opens.
  target.ToolContent = tcChangeGroup | tcPrint;
  EXPECT_FALSE(ExecSettingsDialog(&bg, &target, nullptr, view::TRect{20, 20, 600, 400}));
  EXPECT_EQ(vtest::OpenWindow<vtab::CTabDialogBox>(&bg), nullptr);
}

// A colour chosen (85) that reaches the tab goes to the active page when
// that page has colours, and is stopped either way.
TEST_F(ViewerSettings, AChosenColourReachesTheActivePage) {
  target.ToolContent = kChartSettingsMask;
  constexpr vgr::TColor kGreen = 0x00FF00;
  const auto chosen = [](CSettingsTab& tab, view::CView* sender) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = vcont::ncColorChosen;
    e.Data = sender;
    tab.ReceiveEvent(&e);
    return e.Kind;
  };
  EXPECT_FALSE(Run({[&](CSettingsTab& tab, vtab::CTabDialogBox& box) {
    ASSERT_TRUE(tab.ActivateTab(stGrid - 1, false));
    const vgr::TColor before = tab.Working->Grid.GridColor;
    ASSERT_NE(before, kGreen);
    tab.Grid.Colors.SetColorSelect(kGreen);
    // On the time axis page the colour is only stopped.
    ASSERT_TRUE(tab.ActivateTab(stTimeAxis - 1, false));
    EXPECT_EQ(chosen(tab, &tab.Grid.Colors), 0u);
    EXPECT_EQ(tab.Working->Grid.GridColor, before);
    ASSERT_TRUE(tab.ActivateTab(stGrid - 1, false));
    EXPECT_EQ(chosen(tab, &tab.Grid.Colors), 0u);
    EXPECT_EQ(tab.Working->Grid.GridColor, kGreen);
    ASSERT_TRUE(vtest::ClickOn(box, box.Cancel));
  }}));
}

// Leaving the Y-axes page stores it into the working copy, and coming
// back shows the stored values; OK hands groups and axes to the target,
// its series list stays.
TEST_F(ViewerSettings, PagesAreStoredOnLeavingAndOKCopiesGroupsAndAxes) {
  target.ToolContent = kChartSettingsMask;
  auto* series = new vi_deviewdl::CViewerSeries;
  target.Series->Append(series);
  auto* group = new vchart::CDataGroup;
  vchtool::SetText(group->Name, "prvni");
  target.Groups->Append(group);
  EXPECT_TRUE(Run({[](CSettingsTab& tab, vtab::CTabDialogBox& box) {
                     EXPECT_EQ(tab.ActiveTab(), stContent);
                     ExpectGolden("settings_dialog", vtest::WindowImage(&box), 48, 0.004);
                     ASSERT_TRUE(tab.ActivateTab(stYAxes - 1, false));
                     tab.YAxes.Caption.SetText("Teplota vody");
                     ASSERT_TRUE(tab.ActivateTab(stTitle - 1, false));
                     EXPECT_STREQ(FirstAxis(*tab.Working)->Label, "Teplota vody") << "stored on leaving";
                     tab.Title.Line1.SetText("Strojovna");
                     ASSERT_TRUE(tab.ActivateTab(stYAxes - 1, false));
                     EXPECT_EQ(tab.YAxes.Caption.Text(), "Teplota vody") << "shown again on return";
                     EXPECT_STREQ(tab.Working->Title.Text, "Strojovna");
                   },
                   [](CSettingsTab&, vtab::CTabDialogBox& box) { ASSERT_TRUE(vtest::ClickOn(box, box.OK)); }}));
  EXPECT_STREQ(FirstAxis(target)->Label, "Teplota vody");
  EXPECT_STREQ(target.Title.Text, "Strojovna");
  EXPECT_EQ(target.Groups->count, 1u);
  ASSERT_EQ(target.Series->count, 1u);
  EXPECT_EQ(target.Series->first, series) << "the series list is not copied";
}

TEST_F(ViewerSettings, CancelAndTheCloseBoxLeaveTheTarget) {
  target.ToolContent = kChartSettingsMask;
  for (const bool close : {false, true}) {
    EXPECT_FALSE(Run({[close](CSettingsTab& tab, vtab::CTabDialogBox& box) {
      tab.Title.Line1.SetText("zahozeno");
      ASSERT_TRUE(tab.ActivateTab(stYAxes - 1, false));
      tab.YAxes.Caption.SetText("zahozeno");
      ASSERT_TRUE(tab.ActivateTab(stContent - 1, false));
      if (!close) {
        ASSERT_TRUE(vtest::ClickOn(box, box.Cancel));
        return;
      }
      vcore::TEvent ev;
      ev.Kind = vcore::evCommand;
      ev.Code = vcore::cmClose;
      box.ReceiveEvent(&ev);
    }}));
    EXPECT_STREQ(target.Title.Text, "Kotelna") << close;
    EXPECT_STREQ(FirstAxis(target)->Label, "") << close;
  }
}

// 1123 confirmed while a browse read is under way: the copy waits in the
// queue (request 13) and takes effect when the read has ended.
TEST_F(ViewerSettings, TheViewersSettingsAfterTheReadUnderWay) {
  CShownViewer shown(1, 2460310.5, 300, 200);
  CCountingViewer& v = *shown.f->viewer;
  v.chart.ToolContent |= kChartSettingsMask;
  ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0 && v.requestQueue->IsEmpty(); }));
  v.chart.FlagWord |= csBusy;
  const std::size_t ran = vtest::RunWithSteps<vtab::CTabDialogBox>(
      [&] { view::CEventHandler::Send(&v, vcore::evCommand, cmSettings); },
      {[&](vtab::CTabDialogBox& box) {
        auto* tab = dynamic_cast<CSettingsTab*>(box.Tab);
        ASSERT_NE(tab, nullptr);
        EXPECT_NE(tab->Target, &v.chart) << "a copy";
        ASSERT_TRUE(tab->ActivateTab(stTitle - 1, false));
        tab->Title.Line1.SetText("Nastaveno");
        tab->Title.Frame.SetChecked(true);
        ASSERT_TRUE(vtest::ClickOn(box, box.OK));
      }},
      &shown.bg);
  EXPECT_EQ(ran, 1u);
  EXPECT_STRNE(v.chart.Title.Text, "Nastaveno") << "the read under way keeps the old model";
  ASSERT_FALSE(v.requestQueue->IsEmpty());
  v.chart.FlagWord &= ~csBusy;
  v.ProcessRequests();
  ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0 && v.requestQueue->IsEmpty(); }));
  EXPECT_STREQ(v.chart.Title.Text, "Nastaveno");
  EXPECT_EQ(v.chart.Title.Frame, 1);
  ASSERT_NE(v.chartWindow, nullptr) << "the windows made anew over the applied model";
}

// 1123 stores the shown series into the active group before it copies the
// model: a series changed since the group was last stored reaches the
// dialog's copy and stays in the group when the dialog is cancelled.
TEST_F(ViewerSettings, TheShownSeriesAreStoredIntoTheActiveGroupFirst) {
  CShownViewer shown(2, 2460310.5, 300, 200);
  CCountingViewer& v = *shown.f->viewer;
  v.chart.ToolContent |= kChartSettingsMask;
  ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0 && v.requestQueue->IsEmpty(); }));
  // The active group stored from the series, one of which changes afterwards.
  auto* group = new vchart::CDataGroup;
  vchtool::SetText(group->Name, "prvni");
  group->EnsureItems();
  v.chart.Groups->Append(group);
  v.chart.ActiveGroup = DWORD(v.chart.Groups->count);
  v.chart.StoreGroup();
  constexpr vgr::TColor kChanged = 0x123456;
  ASSERT_NE(vchart::SeriesOf(v.chart.Series->first)->Color, kChanged);
  vchart::SeriesOf(v.chart.Series->first)->Color = kChanged;
  // The active group's entries: the series' names and the first one's colour.
  const auto stored = [](CDataViewerChart& chart, std::vector<std::string>& names) -> vgr::TColor {
    const vchart::CDataGroup* g = chart.Groups->GroupAt(chart.ActiveGroup);
    names.clear();
    if (g == nullptr || g->Items == nullptr || g->Items->first == nullptr) return 0;
    for (vlist::CListElem* e = g->Items->first; e != nullptr; e = e->next) names.push_back(vchart::ItemOf(e)->Name);
    return vchart::ItemOf(g->Items->first)->Color;
  };
  const std::vector<std::string> shownNames{"s.e0", "s.e1"};
  std::vector<std::string> names;
  const std::size_t ran = vtest::RunWithSteps<vtab::CTabDialogBox>(
      [&] { view::CEventHandler::Send(&v, vcore::evCommand, cmSettings); },
      {[&](vtab::CTabDialogBox& box) {
        auto* tab = dynamic_cast<CSettingsTab*>(box.Tab);
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(tab->Target, &v.chart) << "a copy";
        EXPECT_EQ(stored(*tab->Target, names), kChanged) << "the copy's group holds the shown series";
        EXPECT_EQ(names, shownNames);
        ASSERT_TRUE(vtest::ClickOn(box, box.Cancel));
      }},
      &shown.bg);
  EXPECT_EQ(ran, 1u);
  EXPECT_EQ(stored(v.chart, names), kChanged) << "stored in the viewer's own group, cancelled or not";
  EXPECT_EQ(names, shownNames);
}

}  // namespace
}  // namespace vi_deview_test
