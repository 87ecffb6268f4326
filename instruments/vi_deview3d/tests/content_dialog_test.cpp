// The appearance dialog of the 3D data viewer over a chart copy, driven
// from inside its modal loop: its picture and built-in texts, OK storing
// the parts, the turn switch and the whole angles (the members beyond the
// nine parts kept), the chart type, the font and the background taken at
// once, Cancel and the close box storing nothing more, a runtime message
// file's text; and the viewer's command, whose copy waits for the end of a
// running read, is taken over at once when none runs and dropped on
// Cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../vi_deview/tests/dialog_script.h"
#include "../../vi_deview/tests/page_steps.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qk_serv/run_messages.h"
#include "vchtool/font.h"
#include "vi_deview3d/commands.h"
#include "vi_deview3d/content_dialog.h"
#include "vi_deview3d/reading.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"
#include "views/vtest.h"
#include "w32/codepage.h"

using namespace qk::literals;

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;

using chart_test::kPageShare;
using chart_test::kPageTolerance;

class ContentDialog : public CPluginSuite {
 protected:
  void SetUp() override {
    chart.ResetLists();
    chart.Content = kContentTitle | kContentXAxis | kContentGrid | kContentBackSide;
    chart.Options.ChartType = kChartBlock;
    chart.slopingChart = 1;
    chart.Options.BackgroundColor = 0xFFFFFF;
  }
  // The dialog run by its runner; the steps inside its modal loop.
  bool Run(std::vector<std::function<void(CContentDialog&)>> steps) {
    return chart_test::RunPageDialog(&RunContentDialog, bg, &chart, view::TRect{40, 30, 320, 200}, std::move(steps));
  }
  view::CBackground bg;
  CDataViewerChart chart;
  chart_test::CDialogScript script{"dv3d_content"};
};

using chart_test::CloseBox;
using chart_test::Notify;

std::vector<std::string> BoxTexts(vcont::CButtonGroup& group) {
  std::vector<std::string> out;
  for (view::CView* v : group.Children())
    if (auto* box = dynamic_cast<vcont::CCheckBox*>(v)) out.push_back(box->Text());
  return out;
}

TEST_F(ContentDialog, ShowsTheChartAndStoresThePartsAndTheTurnOnOK) {
  // Members beyond the nine parts, and an angle that is not whole.
  chart.Content |= (1u << 9) | (1u << 12);
  chart.View3D.Eye[0] = 12.7f;
  chart.View3D.Eye[1] = std::nanf("");  // as a damaged settings file may give it
  chart.View3D.Eye[2] = -0.9f;
  EXPECT_TRUE(Run({[&](CContentDialog& d) {
    CContentPane& p = d.Page;
    EXPECT_EQ(d.WinTitle(), "Vzhled přístroje"_cz);
    EXPECT_EQ(d.Style(), vi_dlg::kPageDialogStyle);
    EXPECT_NE(d.Options & view::ofStayOnTop, 0u) << "over the other windows";
    std::int32_t cw = 0, ch = 0;
    d.GetClientSize(cw, ch);
    EXPECT_EQ(cw, kContentDialogWidth);
    EXPECT_EQ(ch, kContentDialogHeight);
    EXPECT_EQ(p.chart, &chart);
    EXPECT_EQ(p.contentGroup.GetValue(), 0x53u) << "title, x axis, grid, back side";
    EXPECT_EQ(BoxTexts(p.contentGroup),
              (std::vector<std::string>{"Titulek", "X-ová osa"_cz, "Y-ová osa"_cz, "Hodnoty", "Mřížka"_cz, "Limity",
                                        "Zadní strana"_cz, "Levá strana"_cz, "Spodní strana"_cz}));
    ASSERT_NE(p.rotationCheck, nullptr);
    EXPECT_TRUE(p.rotationCheck->Checked());
    EXPECT_EQ(p.rotationXBox->Text(), "12") << "shown whole";
    EXPECT_EQ(p.rotationYBox->Text(), "0");
    EXPECT_EQ(p.rotationZBox->Text(), "0") << "truncated toward zero";
    EXPECT_EQ(p.rotationXBox->Min, -180);
    EXPECT_EQ(p.rotationXBox->Max, 180);
    ASSERT_EQ(p.typeCombo.Count(), kChartTypeCount);
    EXPECT_EQ(p.typeCombo.GetSelIndex(), 3) << "block";
    EXPECT_EQ(p.typeCombo.GetString(5), "Sloupcový graf krápníkový"_cz);
    ASSERT_NE(p.colorsPane, nullptr);
    EXPECT_EQ(p.colorsPane->Kind, vi_deviewdl::pkAxes);
    ExpectGolden("dv3d_content_dialog", vtest::WindowImage(&d), kPageTolerance, kPageShare);
    // The parts and the turn wait for OK.
    p.contentGroup.SetValue(0x1FCu);  // all but the title and the x axis
    p.rotationCheck->SetChecked(false);
    p.rotationYBox->SetValue(30);
    EXPECT_EQ(chart.Content & 0x1FFu, 0x53u) << "only on OK";
    EXPECT_EQ(chart.slopingChart, 1);
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }}));
  EXPECT_EQ(chart.Content, 0x1FCu | (1u << 9) | (1u << 12)) << "members 9 and 12 kept";
  EXPECT_EQ(chart.slopingChart, 0);
  EXPECT_EQ(chart.View3D.Eye[0], 12.0f) << "stored whole though untouched";
  EXPECT_EQ(chart.View3D.Eye[1], 30.0f);
  EXPECT_EQ(chart.View3D.Eye[2], 0.0f);
}

TEST_F(ContentDialog, TheTypeAndTheFontGoIntoTheCopyAtOnceCancelStoresNothingMore) {
  script.Answers("Arial, 14, bold, #0000FF\n");
  const DWORD content = chart.Content;
  struct TEnd {
    bool closeBox;  // else the Cancel button
  } ends[] = {{false}, {true}};
  for (const TEnd& end : ends) {
    chart.Options.ChartType = kChartBlock;
    std::vector<std::function<void(CContentDialog&)>> steps = {[&](CContentDialog& d) {
      CContentPane& p = d.Page;
      p.typeCombo.SetSelIndex(5);
      Notify(p, p.typeCombo, vcont::ncSelectionMoved);
      EXPECT_EQ(chart.Options.ChartType, kChartCone) << "at once";
      vi_deviewdl::CColorsPane& colours = *p.colorsPane;
      colours.List.SetSel(0);  // the background
      colours.ColorBox.SetColorSelect(0x00FF00);
      Notify(colours, colours.ColorBox, vcont::ncColorChosen);
      EXPECT_EQ(chart.Options.BackgroundColor, 0x00FF00u) << "at once";
      p.contentGroup.SetValue(0);
      p.rotationXBox->SetValue(90);
      if (!end.closeBox) {
        ASSERT_TRUE(vtest::ClickOn(d, p.fontButton));
        return;
      }
      CloseBox(d);
    }};
    if (!end.closeBox)
      steps.push_back([&](CContentDialog& d) {
        CContentPane& p = d.Page;
        ASSERT_NE(chart.AxisStyle.ValueFont, nullptr);
        EXPECT_EQ(p.fontBox.Font, chart.AxisStyle.ValueFont) << "the box shows the chosen font";
        EXPECT_EQ(chart.AxisStyle.TextColor, 0xFF0000u) << "#0000FF as the framework's colour";
        EXPECT_NE(p.fontBox.Text().find("Arial"), std::string::npos) << p.fontBox.Text();
        ASSERT_TRUE(vtest::ClickOn(d, d.Cancel));
      });
    EXPECT_FALSE(Run(std::move(steps)));
    EXPECT_EQ(chart.Content, content) << "the parts only on OK";
    EXPECT_EQ(chart.View3D.Eye[0], 5.0f) << "the angles only on OK";
  }
}

TEST_F(ContentDialog, ARuntimeMessageFileGivesTheTexts) {
  const std::filesystem::path file = gHost->RunDir / "qkrunmsg.ini";
  std::ofstream(file, std::ios::binary)
      << w32::Utf8ToCp1250("[data_viewer]\r\n_coGrid = Rastr\r\n_coGridP = 1\r\n_Content = Vzhled grafu\r\n"
                           "[common]\r\n_Cancel = Zrušit\r\n");
  ASSERT_TRUE(qk_main::RunMsgScanner.Init());
  Run({[&](CContentDialog& d) {
    CContentPane& p = d.Page;
    EXPECT_EQ(d.WinTitle(), "Vzhled grafu");
    const std::vector<std::string> texts = BoxTexts(p.contentGroup);
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[4], "Rastr");
    EXPECT_EQ(texts[5], "Limity") << "the default where the file has none";
    auto* grid = dynamic_cast<vcont::CCheckBox*>(p.contentGroup.Children()[4]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->HotPos, 1);
    EXPECT_EQ(d.Cancel.Text(), "Zrušit"_cz);
    ASSERT_TRUE(vtest::ClickOn(d, d.Cancel));
  }});
  std::filesystem::remove(file);
  qk_main::RunMsgScanner.Init();
}

// The viewer in a background, its chart offering the dialog.
class ContentCommand : public CPluginSuite {
 protected:
  void SetUp() override {
    viewer.InitInstrument();
    viewer.chart.ToolContent = kToolEditLook;
    viewer.chart.Content = kContentTitle | kContentXAxis | kContentYAxis;
    viewer.chart.Options.ChartType = kChartLine;
    bg.Register(&viewer);
  }
  void TearDown() override {
    bg.Forget(&viewer);
    viewer.Done();
  }
  // The command run with one step inside the dialog; false when the
  // dialog never came.
  bool Command(const std::function<void(CContentDialog&)>& step) {
    const std::size_t ran = vtest::RunWithSteps<CContentDialog>(
        [&] { view::CEventHandler::Send(&viewer, kCommandEvent, cmContentDialog); }, {step}, &bg);
    return ran == 1;
  }
  view::CBackground bg;
  CViewer viewer;
  chart_test::CDialogScript script{"dv3d_content_command"};
};

// The edits of a step: a cone, only the title and the y axis, no turn, a
// turn of 40 degrees about Y and the font of the script.
void Edit(CContentDialog& d) {
  CContentPane& p = d.Page;
  p.typeCombo.SetSelIndex(5);
  Notify(p, p.typeCombo, vcont::ncSelectionMoved);
  p.contentGroup.SetValue(kContentTitle | kContentYAxis);
  p.rotationCheck->SetChecked(false);
  p.rotationYBox->SetValue(40);
  ASSERT_TRUE(vtest::ClickOn(d, p.fontButton));
}

TEST_F(ContentCommand, OKDuringAReadWaitsForItsEndThenTheChartTakesTheCopy) {
  script.Answers("Arial, 14, bold, #0000FF\n");
  viewer.chart.RunState = cmUpdate;  // a read runs
  CDataViewerChart* edited = nullptr;
  ASSERT_TRUE(Command([&](CContentDialog& d) {
    edited = d.Page.chart;
    EXPECT_NE(edited, &viewer.chart) << "a copy";
    EXPECT_EQ(edited, viewer.dialogChart);
    Edit(d);
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }));
  // The copy waits, marked for its apply; the chart is as it was.
  ASSERT_EQ(viewer.dialogChart, edited);
  EXPECT_EQ(viewer.dialogChart->RunState, cmApplyContentDialog);
  EXPECT_EQ(viewer.deferredCommand, cmApplyContentDialog);
  EXPECT_NE(viewer.chart.FlagWord & kFlagCommandWaits, 0u);
  EXPECT_EQ(viewer.chart.Options.ChartType, kChartLine);
  EXPECT_EQ(viewer.chart.Content, kContentTitle | kContentXAxis | kContentYAxis);
  EXPECT_EQ(viewer.chart.slopingChart, 1);

  // The read ends.
  view::CEventHandler::Send(&viewer, kCommandEvent, cmPaintData);
  ASSERT_TRUE(vtest::RunUntil([&] { return viewer.dialogChart == nullptr; }, 5000)) << "the copy taken over";
  EXPECT_EQ(viewer.chart.Options.ChartType, kChartCone);
  EXPECT_EQ(viewer.chart.Content, kContentTitle | kContentYAxis);
  EXPECT_EQ(viewer.chart.slopingChart, 0);
  EXPECT_EQ(viewer.chart.View3D.Eye[1], 40.0f);
  EXPECT_EQ(viewer.chart.View3D.Scale[0], 0.75f) << "with the y axis";
  EXPECT_EQ(viewer.chart.View3D.Scale[1], 0.76f) << "without the x axis";
  EXPECT_EQ(viewer.chart.AxisStyle.TextColor, 0xFF0000u);
  // The chosen font outlives the copy that chose it.
  char font[vi_deviewdl::kFontTextHigh + 1] = {};
  vchtool::FontToText(viewer.chart.AxisStyle.ValueFont, vi_deviewdl::kFontTextHigh, font);
  EXPECT_NE(std::string(font).find("Arial"), std::string::npos) << font;
  EXPECT_EQ(viewer.deferredCommand, kNoCommand);
  EXPECT_EQ(viewer.chart.RunState, kCommandIdle);
}

TEST_F(ContentCommand, IdleOKTakesTheCopyAtOnceAndCancelDropsIt) {
  script.Answers("Arial, 14, bold, #0000FF\n");
  for (const bool ok : {false, true}) {
    ASSERT_TRUE(Command([&](CContentDialog& d) {
      Edit(d);
      ASSERT_TRUE(vtest::ClickOn(d, ok ? d.OK : d.Cancel));
    }));
    EXPECT_EQ(viewer.dialogChart, nullptr) << "no copy waits";
    EXPECT_EQ(viewer.deferredCommand, kNoCommand);
    EXPECT_EQ(viewer.chart.Options.ChartType, ok ? kChartCone : kChartLine) << ok;
    EXPECT_EQ(viewer.chart.slopingChart, ok ? 0 : 1);
  }
  // Without the tool the command opens nothing.
  viewer.chart.ToolContent = 0;
  EXPECT_FALSE(Command([](CContentDialog& d) { ASSERT_TRUE(vtest::ClickOn(d, d.Cancel)); }));
  EXPECT_EQ(viewer.dialogChart, nullptr);
}

}  // namespace
}  // namespace vi_deview3d_test
