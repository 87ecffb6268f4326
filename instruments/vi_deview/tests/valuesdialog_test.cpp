// The value window's dialog over a chart, driven from inside its modal
// loop: its picture, OK storing the decimal places and a chosen font,
// Cancel and the close box keeping a confirmed font only; and
// the colours page's writes by part kind, the previews and the small
// editors.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_views.h"
#include "dialog_script.h"
#include "qk/cp1250.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/values.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/colors.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace {

using qk::INT;
using vi_cdeview::CValuesDialog;

// Runs the value window's dialog through a list of steps, each called with the open dialog, and
// then checks what reached chart.ValuesWindow. Answers has to prepare the font dialog's reply
// before Run starts, since a step's click on the font button asks for it. The ColorsPane tests
// further down need no modal loop: they put the page, the preview and the editors straight into a
// window and hand them events themselves.
class ValuesDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  // The font is not set here, so a test reads the current handle after SetUp and compares against
  // that.
  void SetUp() override {
    chart.ResetLists();
    chart.ValuesWindow.Decimals = 4;
    chart.ValuesWindow.PaperColor = 0xFFFFFF;
    chart.ValuesWindow.FrameColor = 0x808080;
    chart.ValuesWindow.TextColor = 0x000080;
  }
  void Answers(const std::string& lines) { script.Answers(lines); }
  bool Run(std::vector<std::function<void(CValuesDialog&)>> steps) {
    bool ok = false;
    // The count is taken first because the vector is moved into the call below, after which its
    // size can't be relied on.
    const std::size_t count = steps.size();
    const std::size_t ran = vtest::RunWithSteps<CValuesDialog>(
        [&] { ok = vi_cdeview::ExecValuesDialog(&bg, &chart, 100, 80, 500, 300); }, std::move(steps), &bg);
    // If the dialog closes early, the remaining steps and their checks never run; comparing the
    // counts turns that into a failure.
    EXPECT_EQ(ran, count) << "the dialog ended before its script";
    return ok;
  }
  view::CBackground bg;
  CDataViewerChart chart;
  chart_test::CDialogScript script{"values_dialog"};
};

TEST_F(ValuesDialog, OKStoresTheDecimalsAndTheChosenFont) {
  Answers("Arial, 14, bold, #FF0000\n");
  const vgr::HFONT before = chart.ValuesWindow.Font;
  // One step checks the untouched dialog, one edits it and one confirms. A failed ASSERT inside a
  // step returns from that lambda only, not from the test.
  EXPECT_TRUE(Run({[](CValuesDialog& d) {
                     EXPECT_EQ(d.WinTitle(), "Hodnoty");
                     EXPECT_EQ(d.Style(), vi_cdeview::kValuesStyle);
                     std::int32_t cw = 0, ch = 0;
                     d.GetClientSize(cw, ch);
                     EXPECT_EQ(cw, vi_cdeview::kValuesDialogWidth);
                     EXPECT_EQ(ch, vi_cdeview::kValuesDialogHeight);
                     EXPECT_EQ(d.Pane.Decimals.GetValue(), 4);
                     EXPECT_EQ(d.Pane.Decimals.Min, 0);
                     EXPECT_EQ(d.Pane.Decimals.Max, 12);
                     ASSERT_EQ(d.Pane.Colors.List.Count(), 3);
                     ExpectGolden("values_dialog", vtest::WindowImage(&d), chart_test::kTextTolerance,
                                  chart_test::kTextShare);
                   },
                   [](CValuesDialog& d) {
                     // Zero is the lowest value allowed and differs from the stored 4, so the
                     // check after OK also shows that 0 is stored as a real value.
                     d.Pane.Decimals.SetValue(0);
                     ASSERT_TRUE(vtest::ClickOn(d, d.Pane.Font));
                   },
                   [](CValuesDialog& d) { ASSERT_TRUE(vtest::ClickOn(d, d.OK)); }}));
  EXPECT_EQ(chart.ValuesWindow.Decimals, 0);
  ASSERT_NE(chart.ValuesWindow.Font, before);
  EXPECT_GT(vgr::GetTextD(chart.ValuesWindow.Font), vgr::GetTextD(vgr::DefaultFont())) << "the 14-point font";
  EXPECT_EQ(chart.ValuesWindow.TextColor, 0x0000FFu) << "#FF0000 as the framework's colour";
}

// A font confirmed in the font dialog is stored at once, so Cancel and the
// close box keep it (and its colour) while the changed decimal places are
// dropped; the colours page's sample shows the chosen font before OK.
TEST_F(ValuesDialog, CancelAndTheCloseBoxKeepAConfirmedFontButNotTheDecimals) {
  for (const bool close : {false, true}) {
    // Called by hand so that both passes start from 4 decimals and the dark red text. Otherwise
    // the second pass would find the green left by the first, and its colour check would pass
    // without a write.
    SetUp();
    const vgr::HFONT before = chart.ValuesWindow.Font;
    Answers("Arial, 16, italic, #00FF00\n");
    // Declared outside the steps because the first one fills it and the second compares with it.
    QImage sampleBefore;
    // Cuts the sample out of the whole dialog's picture, using its position in the top window, so
    // changes elsewhere in the dialog don't affect the comparison.
    auto sample = [](CValuesDialog& d) {
      std::int32_t x = 0, y = 0;
      EXPECT_TRUE(d.Pane.Colors.Sample.PosInTop(x, y));
      return vtest::WindowImage(&d).copy(x, y, d.Pane.Colors.Sample.Rect.w, d.Pane.Colors.Sample.Rect.h);
    };
    EXPECT_FALSE(Run({[&](CValuesDialog& d) {
                        sampleBefore = sample(d);
                        d.Pane.Decimals.SetValue(9);
                        ASSERT_TRUE(vtest::ClickOn(d, d.Pane.Font));
                      },
                      [&](CValuesDialog& d) {
                        // Read while the dialog is still open, which proves that the font doesn't
                        // wait for OK.
                        EXPECT_NE(chart.ValuesWindow.Font, before) << "stored when the font dialog answered";
                        EXPECT_NE(sample(d), sampleBefore) << "the sample shows the chosen font";
                        if (!close) {
                          ASSERT_TRUE(vtest::ClickOn(d, d.Cancel));
                          return;
                        }
                        // The close box is played by its command, handed directly to the dialog;
                        // Run returns false for it just as for Cancel.
                        vcore::TEvent ev;
                        ev.Kind = vcore::evCommand;
                        ev.Code = vcore::cmClose;
                        d.ReceiveEvent(&ev);
                      }}));
    // The 9 set in the first step is dropped and the 4 from SetUp stays.
    EXPECT_EQ(chart.ValuesWindow.Decimals, 4) << close;
    ASSERT_NE(chart.ValuesWindow.Font, before) << close;
    EXPECT_GT(vgr::GetTextD(chart.ValuesWindow.Font), vgr::GetTextD(vgr::DefaultFont())) << "the 16-point font";
    EXPECT_EQ(chart.ValuesWindow.TextColor, 0x00FF00u) << close;
  }
}

// The colours page of each kind writes its chart fields only when a colour
// is chosen; moving in the list only shows the stored colour.
TEST(ColorsPane, WritesTheFieldsOfTheSelectedLine) {
  chart_test::StartViews();
  struct TColorCase {
    DWORD kind;
    DWORD viewMode;
    INT line;
    std::vector<std::string> lines;
    std::function<std::vector<vgr::TColor>(const CDataViewerChart&)> fields;
  };
  const vgr::TColor pick = 0x00FFFF;
  const std::vector<TColorCase> cases = {
      {vi_deviewdl::pkChart, 1, 1, {"Pozadí"_cz, "Kreslicí plocha"_cz, "Popis os", "Titulek os"},
       [](const CDataViewerChart& c) { return std::vector<vgr::TColor>{c.Table.PaperColor}; }},
      {vi_deviewdl::pkChart, 0, 1, {},
       [](const CDataViewerChart& c) { return std::vector<vgr::TColor>{c.Options.PaperColor}; }},
      {vi_deviewdl::pkChart, 0, 2, {},
       [](const CDataViewerChart& c) { return std::vector<vgr::TColor>{c.AxisStyle.TextColor, c.TimeAxis.TextColor}; }},
      {vi_deviewdl::pkTitleGroup, 0, 1, {"Text 1. řádku"_cz, "Název grupy"_cz},
       [](const CDataViewerChart& c) { return std::vector<vgr::TColor>{c.Title.GroupTextColor}; }},
      {vi_deviewdl::pkAxes, 0, 1, {"Pozadí"_cz, "Popis os"},
       [](const CDataViewerChart& c) { return std::vector<vgr::TColor>{c.AxisStyle.TextColor, c.TimeAxis.TextColor}; }},
      {vi_deviewdl::pkTable, 1, 2, {},
       [](const CDataViewerChart& c) { return std::vector<vgr::TColor>{c.Table.TextColor}; }},
      {vi_deviewdl::pkLegend, 0, 0, {"Pozadí"_cz, "Text"},
       [](const CDataViewerChart& c) { return std::vector<vgr::TColor>{c.Legend.PaperColor}; }},
  };
  for (const TColorCase& k : cases) {
    // A new chart for each case keeps a colour picked in one from showing up in the next. The view
    // mode is set before the pane's Init.
    CDataViewerChart chart;
    chart.ResetLists();
    chart.ViewMode = k.viewMode;
    vwin::CWindow top;
    top.Init(view::TRect{0, 0, 300, 200}, 0, "");
    vi_deviewdl::CColorsPane pane;
    pane.Init(&top, view::TRect{0, 0, 262, 150}, &chart, k.kind);
    for (std::size_t i = 0; i < k.lines.size(); ++i)
      EXPECT_EQ(pane.List.GetString(INT(i) + 1), k.lines[i]) << k.kind << " line " << i;
    const std::vector<vgr::TColor> before = k.fields(chart);
    // A selection shows the colour and writes nothing.
    pane.List.SetSel(k.line);
    vcore::TEvent moved;
    moved.Kind = vcore::evCommand;
    moved.Code = vcont::ncSelectionMoved;
    // Data names the control that sent the event; the selection comes from the list and the choice
    // further down from the colour box.
    moved.Data = &pane.List;
    pane.ReceiveEvent(&moved);
    EXPECT_EQ(k.fields(chart), before) << k.kind;
    // The box may have no entry for the stored colour and then reports kNoColor, so the comparison
    // is made only when it has a selection. Where a line has two fields, the first is the one
    // shown.
    if (pane.ColorBox.GetSelColor() != vcolor::CColorBoxWin::kNoColor) {
      EXPECT_EQ(pane.ColorBox.GetSelColor(), before[0]) << "the stored colour shown";
    }
    // A colour chosen in the box (command 85) writes it at once.
    pane.ColorBox.SetColorSelect(pick);
    // Stops here if the box could not select the colour, since the field checks below would then
    // mean nothing.
    ASSERT_EQ(pane.ColorBox.GetSelColor(), pick);
    vcore::TEvent chosen;
    chosen.Kind = vcore::evCommand;
    chosen.Code = vcont::ncColorChosen;
    chosen.Data = &pane.ColorBox;
    pane.ReceiveEvent(&chosen);
    for (vgr::TColor c : k.fields(chart)) EXPECT_EQ(c, pick) << k.kind << " mode " << k.viewMode << " line " << k.line;
    // The pane is taken out of the window before either is shut down, so the window isn't left
    // holding a pointer to it.
    top.Forget(&pane);
    pane.Done();
    top.Done();
  }
}

// The legend and value window previews drop the rows that do not fit; the
// line style box maps its lines to the styles.
TEST(ColorsPane, PreviewsDropRowsAndTheLineStyleBox) {
  chart_test::StartViews();
  CDataViewerChart chart;
  chart.ResetLists();
  chart.Legend.PaperColor = 0xFFFFFF;
  chart.Legend.TextColor = 0;
  view::CBackground bg;
  // The same legend sample is drawn at two heights: all three rows fit in 80, only one in 30.
  for (const int height : {80, 30}) {
    vwin::CWindow top;
    top.Init(view::TRect{0, 0, 160, height}, 0, "");
    bg.Register(&top);
    vi_deviewdl::CSampleView sample;
    sample.Kind = vi_deviewdl::pkLegend;
    sample.Init(&top, view::TRect{0, 0, 160, height}, &chart);
    const QImage img = vtest::WindowImage(&top);
    ASSERT_FALSE(img.isNull());
    // The markers stand at x 5 .. 11: count the red, blue and green ones.
    int markers = 0;
    // Column 8 lies inside the markers, so a scan down it crosses each one drawn. A colour adds at
    // most one to the count, however many of its pixels are met.
    for (const QRgb want : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)}) {
      bool found = false;
      for (int y = 0; y < img.height() && !found; ++y) found = img.pixel(8, y) == want;
      markers += found ? 1 : 0;
    }
    EXPECT_EQ(markers, height == 80 ? 3 : 1) << "rows at height " << height;
    top.Forget(&sample);
    bg.Forget(&top);
    top.Done();
  }
  vwin::CWindow top;
  top.Init(view::TRect{0, 0, 160, 40}, 0, "");
  vi_deviewdl::CLineStyleBox box;
  // Style 7 is none of the known ones, which run from 0 to 4, so the box falls back to its first
  // line.
  box.Init(&top, view::TRect{5, 5, 120, 20}, 7);
  EXPECT_EQ(box.GetSelIndex(), 1) << "an unknown style is the full line";
  struct TStyleCase {
    DWORD style;
    INT line;
  };
  for (const TStyleCase& k : {TStyleCase{0, 1}, TStyleCase{2, 2}, TStyleCase{1, 3}, TStyleCase{3, 4}, TStyleCase{4, 5}}) {
    box.SetStyle(k.style);
    EXPECT_EQ(box.GetSelIndex(), k.line) << k.style;
    EXPECT_EQ(box.GetStyle(), k.style);
  }
  vi_deviewdl::CFontEditBox font;
  font.Init(&top, view::TRect{5, 30, 150, 20}, vgr::DefaultFont(), 0x123456);
  EXPECT_FALSE(font.Text().empty()) << "the font's description";
  // Wrapped in std::string so that the characters are compared.
  EXPECT_EQ(font.Text(), std::string(font.Description));
  // The qualified name picks the base view's Options; the cleared bit means the font box can't be
  // selected.
  EXPECT_EQ(font.view::CView::Options & view::ofSelectable, 0u);
  top.Forget(&font);
  top.Forget(&box);
  box.Done();
  top.Done();
}

}  // namespace
