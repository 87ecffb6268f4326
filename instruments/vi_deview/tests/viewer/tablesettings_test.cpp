// The table mode's settings "Nastavení" (appearance, groups, title, print
// page) over a chart, driven from inside the tab dialog box's modal loop:
// the tabs the tool content enables (a title-only sheet opening on its
// title), its picture, the groups stored into the working copy when the
// title tab is entered, OK, Cancel and the close box; and a table viewer's
// 1123 opening it and applying the copy after a read under way.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "reading_fixture.h"
#include "vchtool/chtool.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/settingstab.h"
#include "sheet_script.h"
#include "viewer_host.h"
#include "views/vtest.h"

using namespace qk::literals;

namespace vi_deview_test {
namespace {

using namespace vi_deview;

class ViewerTableSettings : public CPluginSuite {
 protected:
  void SetUp() override {
    target.ResetLists();
    target.ViewMode = 1;
    for (const char* name : {"kotle", "pece"}) {
      auto* g = new vchart::CDataGroup;
      vchtool::SetText(g->Name, name);
      target.Groups->Append(g);
    }
    target.ActiveGroup = 1;
    vchtool::SetText(target.Title.Text, "Kotelna");
  }
  bool Run(std::vector<std::function<void(CTableSettingsTab&, vtab::CTabDialogBox&)>> steps) {
    const auto exec = [&] { return ExecTableSettingsDialog(&bg, &target, nullptr, view::TRect{20, 20, 600, 400}); };
    return RunSheet<CTableSettingsTab>(&bg, exec, std::move(steps));
  }
  view::CBackground bg;
  CDataViewerChart target;
};

TEST_F(ViewerTableSettings, TheToolContentEnablesTheFourTabs) {
  struct TTabCase {
    DWORD tools;
    std::vector<INT> enabled;
    INT active;
  };
  const TTabCase cases[] = {
      {tcEditTitle, {ttTitle}, ttTitle},
      {tcEditPrintPage | tcEditGroups, {ttGroups, ttPrintPage}, ttGroups},
      // The chart's own pages enable nothing here.
      {tcEditTitle | tcEditYAxes | tcEditGrid | tcEditValues, {ttTitle}, ttTitle},
      {kTableSettingsMask, {ttContent, ttGroups, ttTitle, ttPrintPage}, ttContent},
  };
  for (const TTabCase& k : cases) {
    target.ToolContent = k.tools;
    EXPECT_FALSE(Run({[&](CTableSettingsTab& tab, vtab::CTabDialogBox& box) {
      EXPECT_EQ(box.WinTitle(), "Nastavení"_cz);
      ASSERT_EQ(tab.TabCount(), kTableSettingsTabs);
      EXPECT_EQ(std::string(tab.vtab::CTab::Title(ttContent - 1)), "Vzhled přístroje"_cz);
      EXPECT_EQ(std::string(tab.vtab::CTab::Title(ttPrintPage - 1)), "Tisková strana"_cz);
      for (INT n = 1; n <= kTableSettingsTabs; ++n)
        EXPECT_EQ(tab.IsTabEnabled(n - 1), std::count(k.enabled.begin(), k.enabled.end(), n) == 1)
            << "tools " << k.tools << " tab " << n;
      EXPECT_EQ(tab.ActiveTab(), k.active) << "tools " << k.tools;
      if (k.tools == tcEditTitle) ExpectGolden("table_settings_title_only", vtest::WindowImage(&box), 48, 0.004);
      ASSERT_TRUE(vtest::ClickOn(box, box.Cancel));
    }}));
  }
  // The chart's pages alone open nothing in table mode.
  target.ToolContent = tcEditYAxes | tcEditGrid;
  EXPECT_FALSE(ExecTableSettingsDialog(&bg, &target, nullptr, view::TRect{20, 20, 600, 400}));
  EXPECT_EQ(vtest::OpenWindow<vtab::CTabDialogBox>(&bg), nullptr);
}

// The group chosen on the groups page is in the working copy when the
// title page is entered; OK hands it and the title to the target.
TEST_F(ViewerTableSettings, GroupsAreStoredBeforeTheTitleTabAndOKCopiesThem) {
  target.ToolContent = kTableSettingsMask;
  EXPECT_TRUE(Run({[](CTableSettingsTab& tab, vtab::CTabDialogBox& box) {
                     ExpectGolden("table_settings", vtest::WindowImage(&box), 48, 0.004);
                     ASSERT_TRUE(tab.ActivateTab(ttGroups - 1, false));
                     ASSERT_EQ(tab.Groups.GroupBox.Count(), 2);
                     tab.Groups.GroupBox.SetSelIndex(2);
                     EXPECT_EQ(tab.Working->ActiveGroup, 1u) << "not stored yet";
                     ASSERT_TRUE(tab.ActivateTab(ttTitle - 1, false));
                     EXPECT_EQ(tab.Working->ActiveGroup, 2u) << "stored on leaving the groups";
                     tab.Title.Line1.SetText("Strojovna");
                   },
                   [](CTableSettingsTab&, vtab::CTabDialogBox& box) { ASSERT_TRUE(vtest::ClickOn(box, box.OK)); }}));
  EXPECT_STREQ(target.Title.Text, "Strojovna");
  EXPECT_EQ(target.ActiveGroup, 2u);
  EXPECT_EQ(target.Groups->count, 2u);
}

// A colour chosen (85) that reaches the tab goes no further on any page:
// the appearance, groups and title pages are handed it, the print page is
// not.
TEST_F(ViewerTableSettings, AChosenColourStopsAtTheTab) {
  target.ToolContent = kTableSettingsMask;
  EXPECT_FALSE(Run({[](CTableSettingsTab& tab, vtab::CTabDialogBox& box) {
    for (const INT n : {ttContent, ttGroups, ttTitle, ttPrintPage}) {
      ASSERT_TRUE(tab.ActivateTab(n - 1, false));
      vcore::TEvent e;
      e.Kind = vcore::evCommand;
      e.Code = vcont::ncColorChosen;
      e.Data = &tab.Title.Colors.ColorBox;
      tab.ReceiveEvent(&e);
      EXPECT_EQ(e.Kind, 0u) << "tab " << n;
    }
    ASSERT_TRUE(vtest::ClickOn(box, box.Cancel));
  }}));
}

TEST_F(ViewerTableSettings, CancelAndTheCloseBoxLeaveTheTarget) {
  target.ToolContent = kTableSettingsMask;
  for (const bool close : {false, true}) {
    EXPECT_FALSE(Run({[close](CTableSettingsTab& tab, vtab::CTabDialogBox& box) {
      ASSERT_TRUE(tab.ActivateTab(ttTitle - 1, false));
      tab.Title.Line1.SetText("zahozeno");
      ASSERT_TRUE(tab.ActivateTab(ttGroups - 1, false));
      tab.Groups.GroupBox.SetSelIndex(2);
      ASSERT_TRUE(tab.ActivateTab(ttContent - 1, false));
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
    EXPECT_EQ(target.ActiveGroup, 1u) << close;
  }
}

// A table viewer's 1123 opens the table's sheet over a copy; confirmed
// while a read is under way, the copy waits (request 13) and takes effect
// after the read.
TEST_F(ViewerTableSettings, TheTableViewersSettingsAfterTheReadUnderWay) {
  CShownViewer shown(1, 2460310.5, 300, 200);
  CCountingViewer& v = *shown.f->viewer;
  v.chart.ToolContent |= tcChangeMode | kTableSettingsMask;
  view::CEventHandler::Send(&v, vcore::evBroadcast, cmSwitchMode);
  ASSERT_TRUE(shown.f->PumpUntil([&] { return v.chart.ViewMode == 1; }));
  ASSERT_NE(v.tablePane, nullptr);
  ASSERT_TRUE(shown.f->PumpIdle());
  v.chart.FlagWord |= csBusy;
  const std::size_t ran = vtest::RunWithSteps<vtab::CTabDialogBox>(
      [&] { view::CEventHandler::Send(&v, vcore::evCommand, cmSettings); },
      {[&](vtab::CTabDialogBox& box) {
        auto* tab = dynamic_cast<CTableSettingsTab*>(box.Tab);
        ASSERT_NE(tab, nullptr) << "the table's own sheet";
        EXPECT_NE(tab->Target, &v.chart) << "a copy";
        ASSERT_TRUE(tab->ActivateTab(ttTitle - 1, false));
        tab->Title.Line1.SetText("Nastaveno");
        ASSERT_TRUE(vtest::ClickOn(box, box.OK));
      }},
      &shown.bg);
  EXPECT_EQ(ran, 1u);
  EXPECT_STRNE(v.chart.Title.Text, "Nastaveno") << "the read under way keeps the old model";
  ASSERT_FALSE(v.requestQueue->IsEmpty());
  v.chart.FlagWord &= ~csBusy;
  v.ProcessRequests();
  ASSERT_TRUE(shown.f->PumpIdle());
  EXPECT_STREQ(v.chart.Title.Text, "Nastaveno");
  EXPECT_NE(v.tablePane, nullptr) << "the table made anew over the applied model";
}

}  // namespace
}  // namespace vi_deview_test
