// The grid, title and legend dialogs over a chart, driven from inside
// their modal loops: their pictures, OK storing the page, Cancel and the
// close box keeping what only OK stores; the grid's and the title's
// immediate changes; and the viewer's commands 1178 to 1180 and 1182 over
// a copy of its chart.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "golden_files.h"
#include "views/vstock.h"
#include "../dialog_script.h"
#include "../page_steps.h"
#include "qk/cp1250.h"
#include "reading_fixture.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/values.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/pages.h"
#include "vi_deview/content.h"
#include "vi_deview/table.h"
#include "vi_deview/yaxes.h"
#include "vchart/axis.h"
#include "views/vtest.h"
#include "viewer_host.h"

using namespace qk::literals;

namespace vi_deview_test {
namespace {

using namespace vi_deview;

using chart_test::kPageShare;
using chart_test::kPageTolerance;

// Each test gets its own fixture object, so nothing stored in one test reaches the next. Within a
// test every Run edits the same chart, so a second dialog opens on what the first one stored and
// not on the values of SetUp.
class ViewerPages : public CPluginSuite {
 protected:
  // The tests check their first readings against these values, so a change here must be followed
  // there. Positions are stored from 0 while the dialogs' position boxes count from 1: the title's
  // 2 is read back as selection 3 and the legend's 1 as selection 2.
  void SetUp() override {
    chart.ResetLists();
    vchtool::SetText(chart.Title.Text, "Kotelna");
    vchtool::SetText(chart.Title.Text2, "Tlaky");
    chart.Title.Position = 2;
    chart.Title.Transparent = 1;
    chart.Legend.Position = 1;
    chart.Legend.PaperColor = 0xFFFFFF;
    chart.Grid.GridColor = 0x808080;
    chart.Grid.MajorLineStyle = 0;
    chart.Grid.MinorGrid = 0;
    chart.Options.PaperColor = 0xFFFFFF;
  }
  // Each line answers one font box, in the order the steps open them, as family, size, style and,
  // where given, colour. It is called before the Run whose steps click a font button, because the
  // box opens inside that run.
  void Answers(const std::string& lines) { script.Answers(lines); }
  // TDialog appears in no argument it could be deduced from, so every call names it. The result is
  // the opener's: true after OK, false after Cancel or the close box. The chart goes in by
  // address, so a step may look at the fixture's chart while the dialog is still open.
  template <class TDialog>
  bool Run(bool (*exec)(view::CNodeView*, CDataViewerChart*, const view::TRect&),
           std::vector<std::function<void(TDialog&)>> steps) {
    return chart_test::RunPageDialog(exec, bg, &chart, view::TRect{50, 40, 600, 400}, std::move(steps));
  }
  // Declared first and so destroyed last, after the chart and the script that are used with it.
  view::CBackground bg;
  CDataViewerChart chart;
  chart_test::CDialogScript script{"viewer_pages"};
};

using chart_test::CloseBox;
using chart_test::Notify;

// The grid page stores every change at once and repaints its preview; OK
// and Cancel differ only in what the opener keeps.
TEST_F(ViewerPages, TheGridDialogChangesTheChartAtOnce) {
  EXPECT_TRUE(Run<CGridDialog>(&ExecGridDialog, {[](CGridDialog& d) {
    EXPECT_EQ(d.WinTitle(), "Mřížka"_cz);
    EXPECT_EQ(d.Style(), kPageDialogStyle);
    std::int32_t cw = 0, ch = 0;
    d.GetClientSize(cw, ch);
    EXPECT_EQ(cw, kGridDialogWidth);
    EXPECT_EQ(ch, kGridDialogHeight);
    EXPECT_EQ(d.Page.MajorStyle.GetStyle(), 0u);
    EXPECT_FALSE(d.Page.MinorVisible.Checked());
    // The picture is taken before any control is touched, so it shows the values of SetUp.
    ExpectGolden("grid_dialog", vtest::WindowImage(&d), kPageTolerance, kPageShare);
    // Setting a control is followed by a Notify to the page, which is how the page learns of a
    // change it must store at once. A value that counts only on OK can be set without one, as
    // later tests do.
    d.Page.MinorVisible.SetChecked(true);
    Notify(d.Page, d.Page.MinorVisible, vcont::ncCheckChanged);
    d.Page.MajorStyle.SetStyle(2);
    Notify(d.Page, d.Page.MajorStyle, vcont::ncSelectionMoved);
    d.Page.Colors.SetColorSelect(0x0000FF);
    Notify(d.Page, d.Page.Colors, vcont::ncColorChosen);
    // Checked before the click on OK, since afterwards a value stored at once could not be told
    // from one stored by OK.
    EXPECT_EQ(d.Page.Chart->Grid.MinorGrid, 1) << "at once";
    EXPECT_EQ(d.Page.Chart->Grid.MajorLineStyle, 2u);
    EXPECT_EQ(d.Page.Chart->Grid.GridColor, 0x0000FFu);
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }}));
  EXPECT_FALSE(Run<CGridDialog>(&ExecGridDialog, {[](CGridDialog& d) { ASSERT_TRUE(vtest::ClickOn(d, d.Cancel)); }}));
}

// The title page: a text typed changes the chart at once, the check boxes
// and the position only on OK; a font chosen for line 2 leaves line 1's.
TEST_F(ViewerPages, TheTitleDialogStoresOnOKAndTheFontsAtOnce) {
  Answers("Arial, 14, bold, #0000FF\n");
  const vgr::HFONT font1 = chart.Title.Font;
  EXPECT_FALSE(Run<CTitleDialog>(&ExecTitleDialog, {[&](CTitleDialog& d) {
    EXPECT_EQ(d.WinTitle(), "Titulek");
    EXPECT_EQ(d.Page.Line1.Text(), "Kotelna");
    // Selection 3 is the stored position 2.
    EXPECT_EQ(d.Page.Position.GetSelIndex(), 3);
    ASSERT_EQ(d.Page.Position.Count(), 3);
    EXPECT_EQ(d.Page.Position.GetString(3), "Uprostřed"_cz);
    for (const vcont::CIconButton& b : d.Page.FontButtons) {
      EXPECT_EQ(b.Icon, vstock::siconFontSelect) << "the font buttons show the font-selection picture";
      EXPECT_EQ(b.Text(), "");
    }
    ExpectGolden("title_dialog", vtest::WindowImage(&d), kPageTolerance, kPageShare);
    d.Page.Line1.SetText("Strojovna");
    Notify(d.Page, d.Page.Line1, vcont::ncTextChanged);
    EXPECT_STREQ(chart.Title.Text, "Strojovna") << "typed text at once";
    // The notice is sent here as well, yet the chart must keep its 1: for this box even a reported
    // change waits for OK.
    d.Page.Transparent.SetChecked(false);
    Notify(d.Page, d.Page.Transparent, vcont::ncCheckChanged);
    EXPECT_EQ(chart.Title.Transparent, 1) << "only on OK";
    // Never confirmed in this run: selection 1 would be stored as 0, and the close box must leave
    // the 2 in place.
    d.Page.Position.SetSelIndex(1);
    ASSERT_TRUE(vtest::ClickOn(d, d.Page.FontButtons[1]));
  },
  [&](CTitleDialog& d) {
    // Runs after the font box has been answered with the one scripted line. The answer writes red,
    // green, blue from left to right, while the stored colour has blue in its highest byte, so FF
    // at the end of #0000FF becomes 0xFF0000.
    EXPECT_NE(chart.Title.Font2, nullptr);
    EXPECT_EQ(chart.Title.TextColor2, 0xFF0000u) << "#0000FF as the framework's colour";
    EXPECT_EQ(chart.Title.Font, font1) << "line 1's font untouched";
    EXPECT_EQ(d.Page.Fonts[1].Font, chart.Title.Font2);
    CloseBox(d);
  }}));
  EXPECT_EQ(chart.Title.Position, 2u) << "the close box stores nothing more";
  EXPECT_EQ(chart.Title.Transparent, 1);
  // The same chart again, with its position still 2 and its transparency still 1, so the values
  // checked afterwards can only come from this OK. The controls are set without a notice apart
  // from none being sent for the text either: OK reads them all itself.
  EXPECT_TRUE(Run<CTitleDialog>(&ExecTitleDialog, {[](CTitleDialog& d) {
    d.Page.Transparent.SetChecked(false);
    d.Page.Refresh.SetChecked(false);
    d.Page.Position.SetSelIndex(1);
    // 200 characters typed, 127 stored.
    d.Page.Line2.SetText(std::string(200, 'x').c_str());
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }}));
  EXPECT_EQ(chart.Title.Position, 0u);
  EXPECT_EQ(chart.Title.Transparent, 0);
  EXPECT_EQ(chart.Title.RefreshTitle, 0);
  EXPECT_EQ(std::strlen(chart.Title.Text2), kTitleLineHigh) << "at most 127 characters";
}

TEST_F(ViewerPages, TheLegendDialogStoresThePositionOnOK) {
  Answers("Arial, 12, normal\nArial, 12, normal\n");
  // Cancel has to come first. It leaves the stored position at 1, so the second pass again opens
  // on selection 2; after an OK the position would be 3 and the box would show 4.
  for (const std::uint32_t button : {vcore::cmCancel, vcore::cmOK}) {
    const bool ok = Run<CLegendDialog>(&ExecLegendDialog, {[&](CLegendDialog& d) {
      EXPECT_EQ(d.WinTitle(), "Legenda");
      ASSERT_EQ(d.Page.Position.Count(), 4);
      EXPECT_EQ(d.Page.Position.GetString(3), "Nahoře"_cz);
      EXPECT_EQ(d.Page.Position.GetSelIndex(), 2);
      // Both passes open in the same state, so one picture is enough.
      if (button == vcore::cmCancel)
        ExpectGolden("legend_dialog", vtest::WindowImage(&d), kPageTolerance, kPageShare);
      d.Page.Position.SetSelIndex(4);
      ASSERT_TRUE(vtest::ClickOn(d, button == vcore::cmOK ? d.OK : d.Cancel));
    }});
    EXPECT_EQ(ok, button == vcore::cmOK);
    EXPECT_EQ(chart.Legend.Position, button == vcore::cmOK ? 3u : 1u);
  }
}

// The content page: combo boxes at once, the parts and the share on OK;
// "Nástroje" is the tool bar's member, not the legend's.
TEST_F(ViewerPages, TheContentDialogOfAChart) {
  // The page numbers its parts in its own order, not by the chart's content bits: 1 is the title,
  // 2 the tools and 4 the legend. These three parts together therefore read as 0x7.
  chart.Content = vchart::kContentTitle | vchart::kContentLegend | vchart::kContentToolBar;
  chart.AxesRatio = 40;
  EXPECT_TRUE(Run<CContentDialog>(&ExecContentDialog, {[&](CContentDialog& d) {
    EXPECT_EQ(d.WinTitle(), "Vzhled přístroje"_cz);
    std::int32_t cw = 0, ch = 0;
    d.GetClientSize(cw, ch);
    EXPECT_EQ(ch, kContentDialogHeight);
    EXPECT_EQ(d.Page.Parts.GetValue(), 0x7u) << "title, tools, legend";
    ASSERT_EQ(d.Page.ChartType.Count(), 4);
    EXPECT_EQ(d.Page.AxesRatio.Min, kMinAxesRatio);
    EXPECT_EQ(d.Page.AxesRatio.Max, kMaxAxesRatio);
    ExpectGolden("content_dialog", vtest::WindowImage(&d), kPageTolerance, kPageShare);
    // Both boxes count from 1 and the chart from 0, so selection 2 is stored as arrangement 1 and
    // selection 4 as chart type 3.
    d.Page.Arrange.SetSelIndex(2);
    Notify(d.Page, d.Page.Arrange, vcont::ncSelectionMoved);
    d.Page.ChartType.SetSelIndex(4);
    Notify(d.Page, d.Page.ChartType, vcont::ncSelectionMoved);
    EXPECT_EQ(chart.AxisStyle.Arrange, 1u) << "at once";
    EXPECT_EQ(chart.Options.ChartType, 3u);
    // 0x5 is 4 + 1, the legend and the title, which leaves out the 2 of the tools. No notice is
    // sent, and the chart is checked before OK to still have its tool bar.
    d.Page.Parts.SetValue(0x5);  // the tools box cleared
    d.Page.AxesRatio.SetValue(25);
    EXPECT_EQ(chart.Content & vchart::kContentToolBar, vchart::kContentToolBar) << "only on OK";
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }}));
  EXPECT_EQ(chart.Content & vchart::kContentToolBar, 0u);
  EXPECT_NE(chart.Content & vchart::kContentLegend, 0u);
  EXPECT_EQ(chart.AxesRatio, 25u);
}

// The content page's two font buttons: a font confirmed in the font box
// is the axes' label (resp. value) font and colour at once, for the time
// axis too; the same font confirmed again stores nothing; a table's one
// row (the second slot, the value font's command) is the table's font.
TEST_F(ViewerPages, TheContentFontButtonsStoreAChangedFontOnly) {
  // Three answers for three clicks: the label font, the same label font once more, then the value
  // font. A click added or removed between them would shift the answers that follow.
  Answers("Arial, 14, bold, #0000FF\nArial, 14, bold, #0000FF\nCourier New, 11, italic, #00FF00\n");
  EXPECT_FALSE(Run<CContentDialog>(&ExecContentDialog, {[&](CContentDialog& d) {
    ASSERT_TRUE(vtest::ClickOn(d, d.Page.FontButtons[0]));
  },
  [&](CContentDialog& d) {
    // The handle is kept because the second confirmation is judged by it: had the page stored the
    // equal font again under a new handle, the comparison below would fail.
    const vgr::HFONT chosen = chart.AxisStyle.LabelFont;
    EXPECT_NE(chosen, nullptr);
    EXPECT_EQ(chart.TimeAxis.LabelFont, chosen);
    EXPECT_EQ(chart.AxisStyle.LabelColor, 0xFF0000u) << "#0000FF as the framework's colour";
    EXPECT_EQ(chart.TimeAxis.LabelColor, 0xFF0000u);
    EXPECT_EQ(d.Page.Fonts[0].Font, chosen);
    ASSERT_TRUE(vtest::ClickOn(d, d.Page.FontButtons[0]));
    EXPECT_EQ(chart.AxisStyle.LabelFont, chosen) << "the same font again: nothing stored";
    // Read just before the click, so the check shows that this font box changed it.
    const vgr::HFONT value = chart.AxisStyle.ValueFont;
    ASSERT_TRUE(vtest::ClickOn(d, d.Page.FontButtons[1]));
    EXPECT_NE(chart.AxisStyle.ValueFont, value);
    EXPECT_EQ(chart.TimeAxis.ValueFont, chart.AxisStyle.ValueFont);
    EXPECT_EQ(chart.AxisStyle.TextColor, 0x00FF00u);
    EXPECT_EQ(chart.AxisStyle.LabelFont, chosen) << "the other row's font stays";
    // The run ends without OK and returns false, yet the fonts stay in the chart, since they were
    // stored when they were chosen.
    CloseBox(d);
  }}));
  chart.ViewMode = 1;
  Answers("Arial, 9, normal, #000080\n");
  EXPECT_FALSE(Run<CContentDialog>(&ExecContentDialog, {[&](CContentDialog& d) {
    ASSERT_TRUE(vtest::ClickOn(d, d.Page.FontButtons[1]));
  },
  [&](CContentDialog& d) {
    EXPECT_NE(chart.Table.Font, nullptr);
    EXPECT_EQ(d.Page.Fonts[1].Font, chart.Table.Font);
    EXPECT_EQ(chart.Table.TextColor, 0x800000u);
    CloseBox(d);
  }}));
}

TEST_F(ViewerPages, TheContentDialogOfATableChangesTitleAndToolsOnly) {
  chart.ViewMode = 1;
  // The grid bit is set although the page changes only the title and the tools in this mode. It
  // has to come through OK unharmed.
  chart.Content = vchart::kContentGrid | vchart::kContentTitle;
  EXPECT_TRUE(Run<CContentDialog>(&ExecContentDialog, {[&](CContentDialog& d) {
    std::int32_t cw = 0, ch = 0;
    d.GetClientSize(cw, ch);
    EXPECT_EQ(ch, kContentTableDialogHeight) << "150 pixels lower in table mode";
    EXPECT_EQ(d.Page.Kind, kContentTable);
    EXPECT_EQ(d.Page.Colors.List.GetString(2), "Kreslicí plocha"_cz);
    ExpectGolden("content_table_dialog", vtest::WindowImage(&d), kPageTolerance, kPageShare);
    // The tools alone: the title's bit goes, the tool bar's comes, and the grid's is kept from
    // before.
    d.Page.Parts.SetValue(0x2);
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }}));
  EXPECT_EQ(chart.Content, vchart::kContentGrid | vchart::kContentToolBar);
}

// Axes are appended in the order of the names, so the first name is found at position 0. The
// caller keeps no pointer and reaches an axis again through AxisNo.
void AddAxes(CDataViewerChart& chart, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    auto* a = new vi_deviewdl::CViewerAxis;
    vchtool::SetText(a->Name, name);
    chart.Axes->Append(a);
  }
}

// Positions count from 0, and a position the list does not have gives null. The tests use the
// result without a check, so the axis must have been appended before.
vchart::CAxis* AxisNo(CDataViewerChart& chart, DWORD position) {
  vlist::CListElem* e = nullptr;
  return vchart::GetListItem(*chart.Axes, position, e) ? vchart::AxisOf(e) : nullptr;
}

// The Y-axes page: the first axis shown, a selection change storing the
// axis shown so far, the units cut to 31 characters; a caption longer than
// 63 characters survives an untouched OK.
TEST_F(ViewerPages, TheYAxesDialogEditsOneAxisAtATime) {
  AddAxes(chart, {"Teplota", "Tlak"});
  // Longer than the page's caption field can hold, so writing the shown text back on OK would
  // shorten it.
  const std::string longCaption(100, 'c');
  vchtool::SetText(AxisNo(chart, 0)->Label, longCaption.c_str());
  vchtool::SetText(AxisNo(chart, 1)->Label, "Tlak v kotli");
  AxisNo(chart, 1)->Decimals = 3;
  chart.AxisStyle.Position = 1;
  EXPECT_TRUE(Run<CYAxesDialog>(&ExecYAxesDialog, {[](CYAxesDialog& d) {
    EXPECT_EQ(d.WinTitle(), "Osy");
    std::int32_t cw = 0, ch = 0;
    d.GetClientSize(cw, ch);
    EXPECT_EQ(cw, kYAxesDialogWidth);
    EXPECT_EQ(ch, kYAxesDialogHeight);
    ASSERT_EQ(d.Page.Axes.Count(), 2);
    EXPECT_EQ(d.Page.Current, 1);
    EXPECT_EQ(d.Page.Position.GetString(1), "Vlevo");
    EXPECT_EQ(d.Page.Position.GetSelIndex(), 2);
    EXPECT_EQ(d.Page.Decimals.Max, 12);
    ExpectGolden("y_axes_dialog", vtest::WindowImage(&d), kPageTolerance, kPageShare);
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }}));
  EXPECT_EQ(std::string(AxisNo(chart, 0)->Label), longCaption) << "the caption kept whole";
  EXPECT_EQ(chart.AxisStyle.Position, 1u);
  // The units and decimals are typed for the first axis without a notice. Moving the selection
  // must store them there before the second axis is loaded into the same controls, or they would
  // be lost or land on the wrong axis.
  EXPECT_TRUE(Run<CYAxesDialog>(&ExecYAxesDialog, {[](CYAxesDialog& d) {
    d.Page.Units.SetText(std::string(40, 'u').c_str());
    d.Page.Decimals.SetValue(6);
    // The list's SetSel counts from 0, unlike SetSelIndex of the boxes, so 1 is the second axis,
    // which the page calls Current 2.
    d.Page.Axes.SetSel(1);
    Notify(d.Page, d.Page.Axes, vcont::ncSelectionMoved);
    EXPECT_EQ(d.Page.Current, 2);
    EXPECT_EQ(d.Page.Caption.Text(), "Tlak v kotli") << "the second axis shown";
    // The second axis's own 3, not the 6 just typed for the first.
    EXPECT_EQ(d.Page.Decimals.GetValue(), 3);
    d.Page.LogScale.SetChecked(true);
    d.Page.Position.SetSelIndex(1);
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }}));
  EXPECT_EQ(std::strlen(AxisNo(chart, 0)->Units), kAxisUnitsHigh) << "the units cut to 31";
  EXPECT_EQ(AxisNo(chart, 0)->Decimals, 6) << "stored when the selection moved";
  EXPECT_EQ(AxisNo(chart, 1)->ScaleType, vchart::kScaleLog);
  EXPECT_EQ(chart.AxisStyle.Position, 0u);
  // Cancel stores nothing.
  EXPECT_FALSE(Run<CYAxesDialog>(&ExecYAxesDialog, {[](CYAxesDialog& d) {
    // The stored side is 0 by now, so selection 2 would turn it into 1 if the close box stored
    // anything.
    d.Page.Caption.SetText("zahozeno");
    d.Page.Position.SetSelIndex(2);
    CloseBox(d);
  }}));
  EXPECT_EQ(std::string(AxisNo(chart, 0)->Label), longCaption);
  EXPECT_EQ(chart.AxisStyle.Position, 0u);
}

// A vertical chart without Y axes: up and down offered, empty controls,
// and OK stores the side alone.
TEST_F(ViewerPages, TheYAxesPageOfAChartWithoutAxesStoresTheSide) {
  chart.Options.Orientation = vchart::kVertical;
  chart.AxisStyle.Position = 0;
  EXPECT_TRUE(Run<CYAxesDialog>(&ExecYAxesDialog, {[](CYAxesDialog& d) {
    EXPECT_EQ(d.Page.Axes.Count(), 0);
    EXPECT_EQ(d.Page.Position.GetString(1), "Nahoře"_cz);
    EXPECT_EQ(d.Page.Position.GetString(2), "Dole");
    EXPECT_EQ(d.Page.Caption.Text(), "");
    EXPECT_EQ(d.Page.Decimals.GetValue(), 0);
    d.Page.Position.SetSelIndex(2);
    // Entered again after the orientation changed: the side box follows.
    d.Page.Chart->Options.Orientation = vchart::kHorizontal;
    d.Page.Reload();
    EXPECT_EQ(d.Page.Position.GetString(1), "Vlevo");
    // Chosen again after Reload, so the side stored by OK does not depend on what Reload does with
    // the earlier choice.
    d.Page.Position.SetSelIndex(2);
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }}));
  EXPECT_EQ(chart.AxisStyle.Position, 1u);
  // OK without an axis must not add one.
  EXPECT_EQ(chart.Axes->count, 0u);
}

// The viewer's commands: each dialog over a copy; Cancel keeps the
// viewer's part, OK gives it the copy's.
TEST_F(ViewerPages, TheViewersCommandsHandTheCopyOverOnOK) {
  CShownViewer shown(1, 2460310.5, 300, 200);
  CCountingViewer& v = *shown.f->viewer;
  ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0; }));
  // The Y-axes dialog below needs an axis to edit, and the label check at the end of the loop
  // reads axis 0 directly.
  if (v.chart.Axes->count == 0) AddAxes(v.chart, {"osa"});
  // The viewer's own starting values are recorded rather than assumed; the loop picks new values
  // that differ from them and compares against them.
  const DWORD legend = v.chart.Legend.Position;
  const DWORD content = v.chart.Content;
  const INT decimals = v.chart.ValuesWindow.Decimals;
  // Cancel goes first so that the recorded values still hold when the OK pass begins. Each check
  // compares "changed" with ok, so one line covers both: unchanged after Cancel, changed after OK.
  for (const std::uint32_t button : {vcore::cmCancel, vcore::cmOK}) {
    const bool ok = button == vcore::cmOK;
    // Sending the command opens the dialog in a modal loop, and the steps run inside it. The
    // checks after the call therefore see the viewer with the dialog already closed.
    vtest::RunWithSteps<CGridDialog>([&] { view::CEventHandler::Send(&v, vcore::evCommand, cmGridPage); },
                                     {[&](CGridDialog& d) {
                                       EXPECT_NE(d.Page.Chart, &v.chart) << "a copy";
                                       d.Page.Colors.SetColorSelect(0x00FF00);
                                       Notify(d.Page, d.Page.Colors, vcont::ncColorChosen);
                                       ASSERT_TRUE(vtest::ClickOn(d, ok ? d.OK : d.Cancel));
                                     }},
                                     &shown.bg);
    EXPECT_EQ(v.chart.Grid.GridColor == 0x00FF00u, ok);
    if (ok) {
      EXPECT_EQ(v.chart.Grid.MinorGridColor, 0x00FF00u) << "the minor lines take the grid's colour";
    }
    vtest::RunWithSteps<CTitleDialog>([&] { view::CEventHandler::Send(&v, vcore::evCommand, cmTitlePage); },
                                      {[&](CTitleDialog& d) {
                                        d.Page.Line1.SetText("Nový titulek"_cz);
                                        ASSERT_TRUE(vtest::ClickOn(d, ok ? d.OK : d.Cancel));
                                      }},
                                      &shown.bg);
    EXPECT_EQ(std::string(v.chart.Title.Text) == "Nový titulek"_cz, ok);
    vtest::RunWithSteps<CLegendDialog>([&] { view::CEventHandler::Send(&v, vcore::evCommand, cmLegendPage); },
                                       {[&](CLegendDialog& d) {
                                         // Always a side other than the present one: a stored 3 is
                                         // shown as selection 4, so selection 1 is taken then, and
                                         // selection 4 in every other case.
                                         d.Page.Position.SetSelIndex(legend == 3 ? 1 : 4);
                                         ASSERT_TRUE(vtest::ClickOn(d, ok ? d.OK : d.Cancel));
                                       }},
                                       &shown.bg);
    // The viewer must be idle with no request waiting before the position is read, so that a
    // change still queued is not taken for a missing one.
    ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0 && v.requestQueue->IsEmpty(); }));
    EXPECT_EQ(v.chart.Legend.Position != legend, ok);
    vtest::RunWithSteps<vi_cdeview::CValuesDialog>(
        [&] { view::CEventHandler::Send(&v, vcore::evCommand, cmValuesPage); },
        {[&](vi_cdeview::CValuesDialog& d) {
          // 7, or 8 where 7 is already set, so that OK always makes a difference.
          d.Pane.Decimals.SetValue(decimals == 7 ? 8 : 7);
          ASSERT_TRUE(vtest::ClickOn(d, ok ? d.OK : d.Cancel));
        }},
        &shown.bg);
    EXPECT_EQ(v.chart.ValuesWindow.Decimals != decimals, ok);
    vtest::RunWithSteps<CContentDialog>([&] { view::CEventHandler::Send(&v, vcore::evCommand, cmAppearance); },
                                        {[&](CContentDialog& d) {
                                          // OK ticks all nine parts, 0x1FF; Cancel sets the value
                                          // already shown. The check below therefore expects the
                                          // limits after OK, and after Cancel only if the viewer
                                          // had them at the start.
                                          d.Page.Parts.SetValue(ok ? 0x1FF : d.Page.Parts.GetValue());
                                          ASSERT_TRUE(vtest::ClickOn(d, ok ? d.OK : d.Cancel));
                                        }},
                                        &shown.bg);
    ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0 && v.requestQueue->IsEmpty(); }));
    EXPECT_EQ((v.chart.Content & vchart::kContentLimits) != 0, ok || (content & vchart::kContentLimits) != 0);
    vtest::RunWithSteps<CYAxesDialog>([&] { view::CEventHandler::Send(&v, vcore::evCommand, cmYAxesPage); },
                                      {[&](CYAxesDialog& d) {
                                        EXPECT_GT(d.Page.Axes.Count(), 0);
                                        d.Page.Caption.SetText(ok ? "osa OK" : "osa zahozena");
                                        ASSERT_TRUE(vtest::ClickOn(d, ok ? d.OK : d.Cancel));
                                      }},
                                      &shown.bg);
    ASSERT_TRUE(shown.f->PumpUntil([&] { return (v.chart.FlagWord & csBusy) == 0 && v.requestQueue->IsEmpty(); }));
    EXPECT_EQ(std::string(AxisNo(v.chart, 0)->Label) == "osa OK", ok);
  }
  EXPECT_NE(v.chartWindow, nullptr) << "the moved legend's windows made anew";
}

}  // namespace
}  // namespace vi_deview_test
