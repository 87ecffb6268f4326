// The Y-axis, title and grid dialogs of the 3D data viewer, driven from
// inside their modal loops over a chart copy: their pictures, what OK
// stores and what Cancel leaves, the cuts of the texts, the live changes
// of the title's fonts and of the grid, and the grid preview in the 3D
// form (solid lines whatever the chart's line styles).
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "../../vi_deview/tests/chart_views.h"
#include "../../vi_deview/tests/dialog_script.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/library.h"
#include "vi_deview3d/title_grid_dialogs.h"
#include "vi_deview3d/yaxis_dialog.h"
#include "vi_deviewdl/series.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vstock.h"
#include "views/vtest.h"

using namespace qk::literals;

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;

// Gives the key code that goes with a typed character: letters and digits share the code of their
// upper case, so 'k' gives 75 ('K') and '2' gives 50. A space, punctuation or a byte from 0x80 up
// gives 0, and TypeInto then passes such a character in the character argument alone. The cast
// comes first because std::isalnum is undefined for a negative char, which cp1250 letters are
// where char is signed.
std::uint32_t KeyOfChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) && u < 0x80 ? std::uint32_t(std::toupper(u)) : 0;
}

// Clicks into a control of the dialog and types at its end.
void TypeInto(view::CView& top, vcont::CEditBox& box, const std::string& text) {
  // The keys below are sent to the top view and not to the box, so the click has to come first to
  // make this box the one that takes them. A failed ASSERT leaves just this helper; the calling
  // step goes on.
  ASSERT_TRUE(vtest::ClickOn(top, box));
  // The click may leave the caret inside the text. Without the jump to the end, " kotle" could
  // land in the middle of "Teplota".
  box.SetCaret(0xFFFFFFFF);
  for (char ch : text) vtest::KeyPress(&top, KeyOfChar(ch), static_cast<std::uint8_t>(ch));
}

// The framework started, the chart copy with one Y axis and a title.
class ChartDialogs : public ::testing::Test {
 protected:
  // Runs once, before the first fixture object and so before its background, chart and script
  // members are built.
  static void SetUpTestSuite() {
    chart_test::StartViews();
    vstock::Init_();
  }
  void SetUp() override {
    // The form decides how the grid preview paints its lines, so it is put in before each test and
    // taken out in TearDown. The grid preview test also takes it out halfway through.
    InstallViewerForm();
    chart.ResetLists();
    axis = new vi_deviewdl::CViewerAxis;
    axis->SetDefaults();
    vchtool::SetText(axis->Label, "Teplota");
    vchtool::SetText(axis->Units, "°C"_cz);
    // The seven numbers from here on all differ, so a dialog field bound to the wrong member of
    // the axis shows up as a wrong value.
    axis->Decimals = 1;
    axis->RangeFrom = -20;
    axis->RangeTo = 80;
    axis->LowLimit = 0;
    axis->HighLimit = 60;
    axis->MajorIncrement = 20;
    axis->MinorIncrement = 5;
    chart.Axes->Append(axis);
    vchtool::SetText(chart.Title.Text, "Kotelna");
    vchtool::SetText(chart.Title.GroupText, "Skupina 1");
    chart.Title.RefreshTitle = 1;
    // Colours hold red in the lowest byte: 0x000080 is a dark red, and the group line's 0x008000 a
    // dark green. The two differ so that the lines can be told apart.
    chart.Title.TextColor = 0x000080;
    chart.Title.GroupTextColor = 0x008000;
    chart.Options.PaperColor = 0xFFFFFF;
    chart.Grid.GridColor = 0x404040;
    chart.Grid.MinorGrid = 1;
  }
  void TearDown() override { RemoveViewerForm(); }
  // Opens a dialog through its runner and plays the steps inside its modal loop. The runner
  // returns when the dialog closes, so the last step of a script has to press OK or Cancel. The
  // result is the runner's own: true after OK, false after Cancel.
  template <class TDialog>
  bool Run(bool (*runner)(view::CView*, CDataViewerChart*, const view::TRect&),
           std::vector<std::function<void(TDialog&)>> steps) {
    bool ok = false;
    // Taken before the steps are moved away below; afterwards the vector's size can no longer be
    // relied on.
    const std::size_t count = steps.size();
    const std::size_t ran =
        vtest::RunWithSteps<TDialog>([&] { ok = runner(&bg, &chart, view::TRect{100, 80, 320, 200}); },
                                     std::move(steps), &bg);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
    // function that returns bool.
    EXPECT_EQ(ran, count) << "the dialog ended before its script";
    return ok;
  }
  // Static, so that the steps can call it from lambdas that capture nothing. A failed click ends
  // Press alone and the script carries on with its next step.
  static void Press(view::CView& top, view::CView& button) { ASSERT_TRUE(vtest::ClickOn(top, button)); }

  view::CBackground bg;
  CDataViewerChart chart;
  // Points at the axis appended to the chart's list in SetUp. A test that clears the list must not
  // use it afterwards.
  vi_deviewdl::CViewerAxis* axis = nullptr;
  chart_test::CDialogScript script{"dv3d_chart_dialogs"};
};

// --- The Y-axis dialog ---------------------------------------------------------------------------

TEST_F(ChartDialogs, YAxisDialogShowsTheFirstAxisAndOKStoresWhatWasTyped) {
  // Set before the dialog opens, so that the check box starts marked and the click in the second
  // step clears it.
  axis->ScaleType = vchart::kScaleLog;
  EXPECT_TRUE(Run<CYAxisDialog>(RunYAxisDialog,
                                {[](CYAxisDialog& d) {
                                   EXPECT_EQ(d.WinTitle(), "Osa Y");
                                   std::int32_t cw = 0, ch = 0;
                                   d.GetClientSize(cw, ch);
                                   EXPECT_EQ(cw, kYAxisDialogWidth);
                                   EXPECT_EQ(ch, kYAxisDialogHeight);
                                   EXPECT_EQ(d.Page.axisIndex, 1u);
                                   EXPECT_TRUE(d.Page.logCheck.Checked()) << "scale type 1";
                                   EXPECT_EQ(d.Page.labelEdit.Text(), "Teplota");
                                   EXPECT_EQ(d.Page.decimalsBox.GetValue(), 1);
                                   EXPECT_EQ(d.Page.fromBox.GetValue(), -20);
                                   EXPECT_EQ(d.Page.minorBox.GetValue(), 5);
                                   EXPECT_EQ(d.Page.decimalsBox.Max, kMostDecimals);
                                   // The picture is taken in the first step, before the second one
                                   // edits the boxes; an edit moved ahead of it would change the
                                   // image.
                                   ExpectGolden("dv3d_yaxis_dialog", vtest::WindowImage(&d),
                                                chart_test::kTextTolerance, chart_test::kTextShare);
                                 },
                                 [](CYAxisDialog& d) {
                                   Press(d, d.Page.logCheck);
                                   TypeInto(d, d.Page.labelEdit, " kotle");
                                   // A range upside down is stored as typed.
                                   d.Page.fromBox.SetValue(90);
                                   d.Page.toBox.SetValue(10);
                                   // A major increment of 0 also goes through unchanged: OK
                                   // neither refuses it nor puts another value in its place.
                                   d.Page.majorBox.SetValue(0);
                                   d.Page.decimalsBox.SetValue(12);
                                 },
                                 [](CYAxisDialog& d) { Press(d, d.OK); }}));
  EXPECT_EQ(axis->ScaleType, vchart::kScaleLinear) << "the cleared box stores scale type 0";
  EXPECT_STREQ(axis->Label, "Teplota kotle");
  EXPECT_EQ(axis->RangeFrom, 90);
  EXPECT_EQ(axis->RangeTo, 10);
  EXPECT_EQ(axis->MajorIncrement, 0);
  EXPECT_EQ(axis->Decimals, 12);
  EXPECT_EQ(axis->LowLimit, 0) << "untouched values stored back as shown";
  EXPECT_EQ(axis->HighLimit, 60);
}

// Two different cuts are at work. The label is already down to 63 characters when shown, so OK on
// an untouched box still shortens it from 100. The units box accepts all 40 typed characters, and
// the loss to 31 comes when they are stored.
TEST_F(ChartDialogs, YAxisTextsAreCutAndTheDecimalsStayWithinTwelve) {
  const std::string hundred(100, 'x');
  vchtool::SetText(axis->Label, hundred.c_str());
  EXPECT_TRUE(Run<CYAxisDialog>(RunYAxisDialog,
                                {[](CYAxisDialog& d) {
                                   EXPECT_EQ(d.Page.labelEdit.Text(), std::string(63, 'x')) << "shown cut to 63";
                                   // Empties the "°C" from SetUp, so that the size checked below
                                   // counts the typed characters alone.
                                   d.Page.unitsEdit.SetText("");
                                   TypeInto(d, d.Page.unitsEdit, std::string(40, 'u'));
                                   EXPECT_EQ(d.Page.unitsEdit.Text().size(), 40u) << "the box takes 63";
                                   // Put in as text, as a user would type it, so that ValidateText
                                   // has to bring it into range. The check accepts any value up to
                                   // kMostDecimals and does not fix which one the box falls back
                                   // to.
                                   d.Page.decimalsBox.SetText("13");
                                   d.Page.decimalsBox.ValidateText();
                                   EXPECT_LE(d.Page.decimalsBox.GetValue(), kMostDecimals);
                                 },
                                 [](CYAxisDialog& d) { Press(d, d.OK); }}));
  EXPECT_STREQ(axis->Label, std::string(63, 'x').c_str()) << "OK stores the cut text";
  EXPECT_STREQ(axis->Units, std::string(31, 'u').c_str()) << "units stored cut to 31";
  EXPECT_LE(axis->Decimals, kMostDecimals);
}

TEST_F(ChartDialogs, YAxisCancelStoresNothingAndCommand73StoresAndShowsAgain) {
  EXPECT_FALSE(Run<CYAxisDialog>(RunYAxisDialog,
                                 {[](CYAxisDialog& d) {
                                    d.Page.labelEdit.SetText("Tlak");
                                    d.Page.toBox.SetValue(5);
                                  },
                                  [](CYAxisDialog& d) { Press(d, d.Cancel); }}));
  EXPECT_STREQ(axis->Label, "Teplota");
  EXPECT_EQ(axis->RangeTo, 80);
  // Command 73 inside the pane stores at once; the store then shows the axis.
  EXPECT_FALSE(Run<CYAxisDialog>(RunYAxisDialog, {[this](CYAxisDialog& d) {
                                                    d.Page.labelEdit.SetText("Tlak");
                                                    // The command goes straight to the pane, without a
                                                    // button, and the label is checked as soon as
                                                    // ReceiveEvent returns. The runner still reports
                                                    // false, because Cancel closes the dialog: false
                                                    // tells how the dialog ended, not that the axis is
                                                    // unchanged.
                                                    vcore::TEvent e{};
                                                    e.Kind = vcore::evCommand;
                                                    e.Code = cmStoreAxis;
                                                    d.Page.ReceiveEvent(&e);
                                                    EXPECT_STREQ(axis->Label, "Tlak");
                                                    EXPECT_EQ(d.Page.labelEdit.Text(), "Tlak");
                                                  },
                                                  [](CYAxisDialog& d) { Press(d, d.Cancel); }}));
}

TEST_F(ChartDialogs, YAxisDialogWithoutAxesShowsEmptyFieldsAndOKChangesNothing) {
  // With no axis to edit, the dialog still opens and OK still returns true, but the typed "nic"
  // has nowhere to go. The fixture's axis pointer is left alone from here on, and the list's count
  // is checked instead.
  chart.Axes->Clear();
  EXPECT_TRUE(Run<CYAxisDialog>(RunYAxisDialog, {[](CYAxisDialog& d) {
                                                   EXPECT_EQ(d.Page.labelEdit.Text(), "");
                                                   EXPECT_EQ(d.Page.unitsEdit.Text(), "");
                                                   EXPECT_EQ(d.Page.decimalsBox.GetValue(), 0);
                                                   EXPECT_EQ(d.Page.fromBox.GetValue(), 0);
                                                   EXPECT_EQ(d.Page.toBox.GetValue(), 0);
                                                   d.Page.labelEdit.SetText("nic");
                                                 },
                                                 [](CYAxisDialog& d) { Press(d, d.OK); }}));
  EXPECT_EQ(chart.Axes->count, 0u) << "no axis made";
}

// --- The title dialog ----------------------------------------------------------------------------

TEST_F(ChartDialogs, TitleDialogStoresTheTypedLineAndTheRefreshFlagOnOK) {
  EXPECT_TRUE(Run<CTitleDialog>(RunTitleDialog,
                                {[](CTitleDialog& d) {
                                   EXPECT_EQ(d.WinTitle(), "Titulek");
                                   std::int32_t cw = 0, ch = 0;
                                   d.GetClientSize(cw, ch);
                                   EXPECT_EQ(cw, kTitleDialogWidth);
                                   EXPECT_EQ(ch, kTitleDialogHeight);
                                   EXPECT_TRUE(d.Page.refreshCheck.Checked());
                                   EXPECT_EQ(d.Page.colorsPane.Kind, vi_deviewdl::pkTitleGroup);
                                   ExpectGolden("dv3d_title_dialog", vtest::WindowImage(&d),
                                                chart_test::kTextTolerance, chart_test::kTextShare);
                                 },
                                 [](CTitleDialog& d) {
                                   // The flag starts at 1 from SetUp, so one click clears the box
                                   // and OK has to store 0.
                                   Press(d, d.Page.refreshCheck);
                                   // Typed, not confirmed: OK still stores it.
                                   TypeInto(d, d.Page.textEdit, " 2");
                                 },
                                 [](CTitleDialog& d) { Press(d, d.OK); }}));
  EXPECT_STREQ(chart.Title.Text, "Kotelna 2");
  EXPECT_EQ(chart.Title.RefreshTitle, 0);
}

// The fonts change the copy as they are chosen, and only for another font
// or colour; the refresh flag waits for OK.
TEST_F(ChartDialogs, TitleFontsChangeTheCopyOnlyForAnotherFontOrColour) {
  // Fonts are compared by handle, so both are kept from before the first dialog to tell a replaced
  // font from an untouched one.
  const vgr::HFONT groupBefore = chart.Title.GroupFont;
  const vgr::HFONT lineBefore = chart.Title.Font;
  // One line answers one press of a font button. The two equal lines serve the two presses in this
  // run, the second of which must count as no change.
  script.Answers("Arial, 18, bold, #FF0000\nArial, 18, bold, #FF0000\n");
  EXPECT_FALSE(Run<CTitleDialog>(RunTitleDialog,
                                 {[](CTitleDialog& d) { Press(d, d.Page.lineFontButton); },
                                  [&](CTitleDialog& d) {
                                    // Checked in the step after the press, with the dialog still
                                    // open, which shows that the font reaches the chart without
                                    // OK.
                                    EXPECT_NE(chart.Title.Font, lineBefore);
                                    EXPECT_EQ(chart.Title.TextColor, 0x0000FFu) << "#FF0000 as the framework's colour";
                                    EXPECT_EQ(d.Page.lineFontBox.Font, chart.Title.Font);
                                    EXPECT_EQ(chart.Title.GroupFont, groupBefore) << "the other line untouched";
                                    Press(d, d.Page.refreshCheck);
                                    // The same font and colour again: nothing changes.
                                    const vgr::HFONT shown = chart.Title.Font;
                                    // The second answer names the font and colour already in use.
                                    // An equal handle afterwards shows that the title was not
                                    // given a new font of the same look.
                                    Press(d, d.Page.lineFontButton);
                                    EXPECT_EQ(chart.Title.Font, shown);
                                    EXPECT_EQ(d.Page.lineFontBox.Font, shown);
                                  },
                                  [](CTitleDialog& d) { Press(d, d.Cancel); }}));
  EXPECT_EQ(chart.Title.RefreshTitle, 1) << "the check box is stored on OK only";
  // The group line's font goes into group_font and its colour.
  const vgr::HFONT lineNow = chart.Title.Font;
  script.Answers("Arial, 14, italic, #00FF00\n");
  EXPECT_TRUE(Run<CTitleDialog>(RunTitleDialog, {[](CTitleDialog& d) { Press(d, d.Page.groupFontButton); },
                                                 [](CTitleDialog& d) { Press(d, d.OK); }}));
  EXPECT_NE(chart.Title.GroupFont, groupBefore);
  // This value reads the same with red or blue in the lowest byte, so it is the #FF0000 check
  // above that fixes the byte order.
  EXPECT_EQ(chart.Title.GroupTextColor, 0x00FF00u);
  EXPECT_EQ(chart.Title.Font, lineNow);
}

// --- The grid dialog and its preview -------------------------------------------------------------

TEST_F(ChartDialogs, GridDialogChangesTheCopyAtOnceAndItsColourBoxStartsUnmarked) {
  EXPECT_TRUE(Run<CGridDialog>(RunGridDialog,
                               {[this](CGridDialog& d) {
                                  EXPECT_EQ(d.WinTitle(), "Mřížka"_cz);
                                  std::int32_t cw = 0, ch = 0;
                                  d.GetClientSize(cw, ch);
                                  EXPECT_EQ(cw, kGridDialogWidth);
                                  EXPECT_EQ(ch, kGridDialogHeight);
                                  EXPECT_TRUE(d.Page.minorGridCheck.Checked());
                                  EXPECT_EQ(d.Page.colorBox.GetSelColor(), vcolor::CColorBoxWin::kNoColor)
                                      << "no colour marked whatever the grid colour";
                                  EXPECT_EQ(d.Page.preview.Kind, vi_deviewdl::pkGridAll);
                                  ExpectGolden("dv3d_grid_dialog", vtest::WindowImage(&d), chart_test::kTextTolerance,
                                               chart_test::kTextShare);
                                  Press(d, d.Page.minorGridCheck);
                                  EXPECT_EQ(chart.Grid.MinorGrid, 0) << "live";
                                  // The click marks whichever colour lies under it. The test
                                  // therefore reads the colour back from the box and does not name
                                  // one.
                                  Press(d, d.Page.colorBox);
                                  // Keeps the "no colour" value from being compared with the grid
                                  // colour below. A failure leaves this step alone, and the next
                                  // one still presses OK, so the modal loop ends.
                                  ASSERT_NE(d.Page.colorBox.GetSelColor(), vcolor::CColorBoxWin::kNoColor);
                                  EXPECT_EQ(chart.Grid.GridColor, d.Page.colorBox.GetSelColor()) << "live";
                                  EXPECT_NE(chart.Grid.GridColor, 0x404040u);
                                },
                                [](CGridDialog& d) { Press(d, d.OK); }}));
}

// The 3D preview paints the grid lines solid: a dotted major style of the
// chart leaves no gap in them, as it does in the 2D form.
TEST_F(ChartDialogs, GridPreviewOfKind10IsSolidInTheThreeDForm) {
  // Neither style is solid and the minor colour is a green unlike the grid's grey, so a preview
  // that followed the chart's own settings would fail the checks below.
  chart.Grid.MajorLineStyle = 1;
  chart.Grid.MinorLineStyle = 2;
  chart.Grid.MinorGridColor = 0x00FF00;
  // Builds a new window and preview for each picture, so the second one is made wholly after the
  // form is removed. The preview and the window live on the stack: each is taken out of its parent
  // with Forget before Done, or the parent would keep a pointer to an object that is gone.
  const auto paint = [this] {
    vwin::CWindow top;
    top.Init(view::TRect{0, 0, 135, 120}, 0, "");
    bg.Register(&top);
    vi_deviewdl::CSampleView preview;
    preview.Kind = vi_deviewdl::pkGridAll;
    preview.Init(&top, view::TRect{0, 0, 135, 120}, &chart);
    const QImage img = vtest::WindowImage(&top);
    top.Forget(&preview);
    preview.Done();
    bg.Forget(&top);
    top.Done();
    return img;
  };
  // The first inner vertical major line lies (135 - 20) / 4 right of the
  // outline; the minor one half a cell further. Found from the outline,
  // wherever the window puts the view.
  const auto outline = [](const QImage& img) {
    // Walks along row 50 from the left to the first pixel that is not white paper; -1 means the
    // row is blank, which the ASSERT below rules out for the first picture.
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, 50) != qRgb(255, 255, 255)) return x;
    return -1;
  };
  // Whole-number division: 115 / 4 gives 28, so the major line is looked for 28 pixels right of
  // the outline and the minor one 14 further, at 42.
  const int cell = (135 - 20) / 4;
  const auto gaps = [&](const QImage& img) {
    const int x = outline(img) + cell;
    int paper = 0;
    // Counts white pixels down the line's column over the 85 rows from 15 to 99. An unbroken line
    // gives 0, and a column with no line at all would give 85.
    for (int y = 15; y < 100; ++y) paper += img.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    return paper;
  };
  const QImage solid = paint();
  ASSERT_FALSE(solid.isNull());
  ASSERT_GE(outline(solid), 0);
  EXPECT_EQ(gaps(solid), 0) << "solid in the 3D form";
  EXPECT_EQ(solid.pixel(outline(solid) + cell + cell / 2, 50), qRgb(0x40, 0x40, 0x40))
      << "minor lines in the grid colour";
  ExpectGolden("dv3d_grid_preview", solid);
  // Taken out early to get the 2D painting from the same chart; TearDown calls it once more.
  RemoveViewerForm();
  const QImage dotted = paint();
  EXPECT_GT(gaps(dotted), 0) << "the 2D form keeps the chart's style";
}

}  // namespace
}  // namespace vi_deview3d_test
