// The unit count box and its conversions, and the scale, vertex count,
// units, print, grid, coordinate system, colours and page setup dialogs,
// and the object property dialogs, opened by
// their commands on a drawing in a data window and driven from inside
// their modal loops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <vector>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_sketch/draw_db.h"
#include "dv_sketch/draw_db_dialogs.h"
#include "dv_sketch/draw_do.h"
#include "editor_fixture.h"
#include "qk/cp1250.h"
#include "sketch_objects.h"
#include "views/vcolor.h"
#include "views/vgr.h"
#include "views/vicon_format.h"
#include "views/vtest.h"

namespace sketch_test {
namespace {

using draw_db::CUnitCountBox;

// One row of the conversion table. The stored value goes into the box in the given unit, the box's
// text is compared with what should be shown, and the number read back must equal the last field.
// A stored 826 shows as 8.26 inches, so the stored unit is a hundredth of an inch.
struct UnitCase {
  const char* what;
  std::uint8_t unit;
  std::int32_t stored;
  const char* shown;
  const char* typed;  // null: read back what is shown
  std::int32_t back;
};

// Covers both directions of the conversion together, since a dialog that is opened and confirmed
// unchanged goes through both. The text has fewer digits than the exact length, so the round trip
// holds only because reading rounds back to whole stored units.
TEST(UnitCountBox, StoredValuesShownAndReadBackInEachUnit) {
  // Reading adds one half and truncates. 20.98 cm is 825.98 stored units, plus 0.5 is 826.48,
  // hence 826; 12.7 gives 13.2 and 13, and -12.7 gives -12.2 and -12. Too large a number is cut to
  // 1652, while text that is no number brings back the value set before, here 5.
  const UnitCase cases[] = {
      {"826 in centimetres", draw_db::kUnitCentimetres, 826, "20.98", nullptr, 826},
      {"826 in inches", draw_db::kUnitInches, 826, "8.26", nullptr, 826},
      {"826 in points", draw_db::kUnitPoints, 826, "826", nullptr, 826},
      {"12.7 points rounds up", draw_db::kUnitPoints, 0, "0", "12.7", 13},
      {"12.2 points rounds down", draw_db::kUnitPoints, 0, "0", "12.2", 12},
      {"-12.7 points toward zero", draw_db::kUnitPoints, 0, "0", "-12.7", -12},
      {"1 cm", draw_db::kUnitCentimetres, 0, "0.00", "1", 39},
      {"41.9608 cm is the limit", draw_db::kUnitCentimetres, 0, "0.00", "41.9608", 1652},
      {"2000 points clamped", draw_db::kUnitPoints, 5, "5", "2000", 1652},
      {"letters restore the value", draw_db::kUnitPoints, 5, "5", "abc", 5},
  };
  for (const UnitCase& c : cases) {
    // A new box for each row, so that the last valid value of one row cannot answer for the next.
    // The row with letters depends on this: its 5 must come from its own SetUnitValues.
    CUnitCountBox box;
    box.Init({0, 0, 80, 20}, 2);
    // The unit decides the number of decimals, whatever Init was given: the same call shows 0 as
    // "0" in points and as "0.00" in centimetres. With kNoBounds the upper limit is still 1652,
    // and a negative number such as -12 is accepted.
    draw_db::SetUnitValues(c.stored, 0, draw_db::kNoBounds, c.unit, 1, &box);
    EXPECT_EQ(box.Text(), c.shown) << c.what;
    if (c.typed != nullptr) box.SetText(c.typed);
    // The value is read straight after SetText, with no UpdateText between, so a caller may read a
    // box whose text was typed but not yet tidied up.
    EXPECT_EQ(draw_db::GetUnitValue(c.unit, 1, &box), c.back) << c.what;
    box.Done();
  }
}

TEST(UnitCountBox, CoordinatesDecimalsWrapAndDisabling) {
  CUnitCountBox box;
  box.Init({0, 0, 80, 20}, 20);
  // Init was asked for 20 decimals and the box holds kMostDecimals: the count is limited at
  // creation as well as in SetDecimals below.
  EXPECT_EQ(box.decimals, draw_db::kMostDecimals);
  // An axis growing the other way: 0 .. 1169 shown as -1169 .. 0.
  draw_db::SetUnitValues(100, 0, 1169, draw_db::kUnitPoints, 0, &box);
  EXPECT_EQ(box.Text(), "-100");
  // Negating the value also negates and exchanges the bounds: the largest coordinate, 1169,
  // becomes the smallest number shown. If the bounds were left at 0 to 1169, the -100 in the box
  // would lie outside them.
  EXPECT_EQ(box.minimum, -1169.0);
  EXPECT_EQ(box.maximum, 0.0);
  // Reading needs the same direction argument as writing. With 0 in both calls -100 is negated
  // back to 100; a 1 here would hand the shown sign on to the caller.
  EXPECT_EQ(draw_db::GetUnitValue(draw_db::kUnitPoints, 0, &box), 100);
  box.SetDecimals(20);
  EXPECT_EQ(box.decimals, draw_db::kMostDecimals);
  // A negative count does not fall to 0 decimals; the box still has kMostDecimals afterwards. Code
  // that wants whole numbers has to pass 0 itself, as the next step does.
  box.SetDecimals(-1);
  EXPECT_EQ(box.decimals, draw_db::kMostDecimals);
  // Wrap from 180 to -180 and back.
  box.SetDecimals(0);
  // The value starts on its upper bound with wrapping on, so the first CountUp has to cross it.
  // The step lands on the other bound itself, -180, and not on -179, and CountDown takes the same
  // way back.
  box.SetValues(180, 1, -180, 180, 1);
  box.CountUp();
  EXPECT_EQ(box.value, -180.0);
  box.CountDown();
  EXPECT_EQ(box.value, 180.0);
  // Without wrap a step past a bound changes nothing.
  box.wrap = 0;
  // The same step from the same value as before, now with wrapping off, so the result can differ
  // only through that field.
  box.CountUp();
  EXPECT_EQ(box.value, 180.0);
  // Disabled: arrows do nothing, SetValue still works.
  box.Disable();
  // 179 lies within the bounds and would be the result of an enabled box. The unchanged 180
  // therefore comes from the disabled state and not from a bound.
  box.CountDown();
  EXPECT_EQ(box.value, 180.0);
  // Disabling shuts out the user's arrows, not the program. The dialogs need this: they show
  // numbers in boxes that cannot be typed into, such as the sides of a standard paper size.
  box.SetValue(7);
  EXPECT_EQ(box.Text(), "7");
  box.Done();
}

// Base of the dialog fixtures. It takes away the installed dialog runner for the length of a test,
// so that a command opens the real dialog, and offers helpers that act on that dialog through
// clicks, keys and commands.
class Dialogs : public EditorTest {
 protected:
  // The base is set up first, so old_ holds the runner that was in place once EditorTest had
  // finished. TearDown goes the other way round and puts the runner back before the base is torn
  // down.
  void SetUp() override {
    EditorTest::SetUp();
    old_ = draw_db::SetDialogRunner(nullptr);
  }
  void TearDown() override {
    draw_db::SetDialogRunner(old_);
    EditorTest::TearDown();
  }
  void Command(std::uint32_t code) { EditorTest::Command(code); }
  // Runs a command whose dialog of class D opens, with the steps inside its
  // modal loop; every step must run.
  template <class D>
  void RunDialog(std::uint32_t code, std::vector<std::function<void(D&)>> steps) {
    // The count is taken before the vector is moved into RunWithSteps, because a moved-from vector
    // has no dependable size.
    const std::size_t want = steps.size();
    // The command returns when the modal loop has ended, so the last step of a caller has to close
    // the dialog. If an earlier step closes it, fewer steps run than were given, and the
    // comparison of the two counts reports that.
    const std::size_t ran = vtest::RunWithSteps<D>([&] { Command(code); }, std::move(steps));
    EXPECT_EQ(ran, want) << "the dialog ended before its steps";
  }
  // ASSERT_TRUE leaves this helper alone, not the step that called it. After a click that missed,
  // the failure is recorded and the step goes on, so later failures in the same step may be mere
  // consequences. The same holds for Pick.
  static void Press(view::CView& top, vcont::CButton* b) { ASSERT_TRUE(vtest::ClickOn(top, *b)); }
  // Sends the close command straight to the dialog instead of clicking its frame. The tests use it
  // beside the Cancel button because both ways out have to leave the drawing unchanged.
  static void Close(view::CView& dialog) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = vcore::cmClose;
    dialog.ReceiveEvent(&e);
  }
  static void Pick(view::CView& top, view::CView& v) { ASSERT_TRUE(vtest::ClickOn(top, v)); }
  // A click at (dx, dy) inside a view of the dialog.
  static void ClickIn(view::CView& top, view::CView& v, std::int32_t dx, std::int32_t dy) {
    // Clicks are given in the coordinates of the top window. PosInTop yields the view's corner
    // there, and the offset inside the view is added to it; without that step the click would land
    // near the dialog's own corner.
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(v.PosInTop(x, y));
    vtest::Click(&top, x + dx, y + dy);
  }
  // A click on a cell of a colour grid; gives the cell's colour.
  static vgr::TColor ClickColour(view::CView& top, vcolor::CColorBoxWin& grid, std::int32_t column, std::int32_t row) {
    using G = vcolor::CColorBoxWin;
    // Aims at the middle of the cell: the margin, then whole pitches up to the cell, then half its
    // width or height. The pitch is used for counting and the cell size for the half, so the gap
    // between cells is not hit.
    ClickIn(top, grid, G::kMargin + column * G::kCellPitchX + G::kCellWidth / 2,
            G::kMargin + row * G::kCellPitchY + G::kCellHeight / 2);
    // The table runs down the columns and has two rows, so the index is twice the column plus the
    // row: column 3, row 0 is entry 6, and column 5, row 1 is entry 11. The row must be 0 or 1.
    return vcolor::ColorGridTable[2 * column + row];
  }
  // A click on an entry of a list box.
  static void ClickEntry(view::CView& top, vcont::CListBox& list, std::int32_t index) {
    // The index counts from 0 at the top of the pane, and half an item is added to hit its middle:
    // with items 16 high, entry 2 is clicked at 40. No scroll position is taken into account, so
    // the entry has to be in view and the list unscrolled.
    const std::int32_t h = list.Pane->ItemHeight();
    ClickIn(top, *list.Pane, 8, index * h + h / 2);
  }
  // A click on a pattern of a pattern box.
  static void ClickPattern(view::CView& top, vcolor::CPatternBox& box, std::int32_t number) {
    using P = vcolor::CPatternBox;
    // The patterns stand in a single row, so the number moves the click sideways alone; the height
    // is always the middle of the first cell.
    ClickIn(top, box, P::kMargin + number * P::kPitch + P::kCell / 2, P::kMargin + P::kCell / 2);
  }
  draw_db::TDialogRunner old_ = nullptr;
};

// Compares field by field, the raster row by row. Fonts are equal when their handles are, so two
// handles to fonts that look alike count as different. A field added to TAttributes must be added
// here too, or the tests that expect an unchanged record will no longer notice it.
bool SameAttributes(const sk_cnst::TAttributes& a, const sk_cnst::TAttributes& b) {
  return a.InkColor == b.InkColor && a.LineKind == b.LineKind && a.LineWidth == b.LineWidth &&
         a.PaperMode == b.PaperMode && a.PaperColor == b.PaperColor && a.RasterColor == b.RasterColor &&
         std::equal(std::begin(a.Raster), std::end(a.Raster), std::begin(b.Raster)) && a.UpperShadow == b.UpperShadow &&
         a.LowerShadow == b.LowerShadow && a.Font == b.Font && a.TextAlign == b.TextAlign &&
         a.TextColor == b.TextColor && a.WriteMode == b.WriteMode && a.Last == b.Last;
}

TEST_F(Dialogs, TheScaleDialogGivesTheZoomInPercent) {
  // A known scale of 1 is what makes 100 the expected opening value; the test does not depend on
  // how the fixture left the zoom.
  pic_->SetScale(pic_->LogPos, 1.0f, 1.0f, false);
  RunDialog<draw_db::CScaleDialog>(dv_sketch::cmScaleDialog,
                                   {[](draw_db::CScaleDialog& d) {
                                      EXPECT_EQ(d.Percent->GetValue(), 100);
                                      // The picture is taken before the text is changed, so the
                                      // stored image shows the dialog as it opens. The other
                                      // golden pictures below are also taken before their step
                                      // edits a value.
                                      ExpectGolden("dialog_scale", vtest::WindowImage(&d), 40, 0.02);
                                      d.Percent->SetText("250");
                                    },
                                    [](draw_db::CScaleDialog& d) { Press(d, d.OK); }});
  // 250 percent divided by 100 gives 2.5, which a float holds exactly.
  EXPECT_FLOAT_EQ(pic_->ScaleX, 2.5f);
  // Cancel and the close box leave the scale.
  RunDialog<draw_db::CScaleDialog>(dv_sketch::cmScaleDialog,
                                   {[](draw_db::CScaleDialog& d) {
                                      // The second opening reads the drawing's scale again. 250
                                      // here shows that the dialog starts from the present zoom
                                      // and not from a fixed 100.
                                      EXPECT_EQ(d.Percent->GetValue(), 250);
                                      d.Percent->SetText("33");
                                    },
                                    [](draw_db::CScaleDialog& d) { Press(d, d.Cancel); }});
  EXPECT_FLOAT_EQ(pic_->ScaleX, 2.5f);
  RunDialog<draw_db::CScaleDialog>(dv_sketch::cmScaleDialog, {[](draw_db::CScaleDialog& d) {
                                                                d.Percent->SetText("33");
                                                                Close(d);
                                                              }});
  EXPECT_FLOAT_EQ(pic_->ScaleX, 2.5f);
}

TEST_F(Dialogs, TheVertexCountIsBoundedAndTakenOnOK) {
  // The starting count has to be a valid one, because it is also the value the box falls back to
  // when 30 is refused.
  pic_->NgonVertices = 6;
  RunDialog<draw_db::CVertexCountDialog>(dv_sketch::cmVertexCount,
                                         {[](draw_db::CVertexCountDialog& d) {
                                            EXPECT_EQ(d.Count->GetValue(), 6);
                                            ExpectGolden("dialog_vertex_count", vtest::WindowImage(&d), 40, 0.02);
                                            // 30 is out of the range: the last valid value stays.
                                            d.Count->SetText("30");
                                          },
                                          [](draw_db::CVertexCountDialog& d) { Press(d, d.OK); }});
  // OK was pressed with the refused 30 still typed, and the drawing gets the 6 from the opening. A
  // number out of range is not cut to the nearest bound here, unlike in the unit boxes, where 2000
  // becomes 1652.
  EXPECT_EQ(pic_->NgonVertices, 6);
  RunDialog<draw_db::CVertexCountDialog>(dv_sketch::cmVertexCount,
                                         {[](draw_db::CVertexCountDialog& d) { d.Count->SetText("12"); },
                                          [](draw_db::CVertexCountDialog& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->NgonVertices, 12);
  // 4 differs from the stored 12 and goes in through the same box as before, so the unchanged
  // count afterwards shows what Cancel does and not what the range does.
  RunDialog<draw_db::CVertexCountDialog>(dv_sketch::cmVertexCount,
                                         {[](draw_db::CVertexCountDialog& d) { d.Count->SetText("4"); },
                                          [](draw_db::CVertexCountDialog& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(pic_->NgonVertices, 12);
}

TEST_F(Dialogs, TheUnitsDialogConvertsTheGridStep) {
  // A step of 1.0 in centimetres gives a converted value that is just the factor, 1 / 2.54 =
  // 0.393701, which makes a wrong direction (2.54) easy to tell.
  pic_->Unit = draw_db::kUnitCentimetres;
  pic_->GridStep = 1.0;
  RunDialog<draw_db::CUnitsDialog>(dv_sketch::cmUnitsDialog,
                                   {[](draw_db::CUnitsDialog& d) {
                                      // The group's value has one bit for each button and is not
                                      // an index: 2 stands for centimetres, and the 4 set below
                                      // for inches.
                                      EXPECT_EQ(d.Units->GetValue(), 2u);
                                      ExpectGolden("dialog_units", vtest::WindowImage(&d), 40, 0.02);
                                      d.Units->SetValue(4);
                                    },
                                    [](draw_db::CUnitsDialog& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->Unit, draw_db::kUnitInches);
  // The grid step is held in the drawing's unit, so changing the unit alone would change the real
  // spacing of the grid. It is converted along with the unit: 1 cm becomes 0.393701 inches.
  EXPECT_NEAR(pic_->GridStep, 0.393701, 1e-6);
  // The same unit again changes nothing; Cancel neither.
  RunDialog<draw_db::CUnitsDialog>(dv_sketch::cmUnitsDialog,
                                   {[](draw_db::CUnitsDialog& d) { Press(d, d.OK); }});
  // The conversion must depend on a change of unit and not merely on OK. Converting a second time
  // would give about 0.155.
  EXPECT_NEAR(pic_->GridStep, 0.393701, 1e-6);
  RunDialog<draw_db::CUnitsDialog>(dv_sketch::cmUnitsDialog, {[](draw_db::CUnitsDialog& d) {
                                                                d.Units->SetValue(1);
                                                                Close(d);
                                                              }});
  EXPECT_EQ(pic_->Unit, draw_db::kUnitInches);
}

TEST_F(Dialogs, ThePrintOptionsAreStoredOnOKAlone) {
  // The three options start out different from what the first run enters, so an option stored
  // despite Cancel would show in the checks after it.
  pic_->PrintFit = 1;
  pic_->PrintTile = 0;
  pic_->PrintOverlap = 10;
  RunDialog<draw_db::CPrintDialog>(dv_sketch::cmPrintOptions,
                                   {[](draw_db::CPrintDialog& d) {
                                      EXPECT_TRUE(d.Fit->Checked());
                                      EXPECT_FALSE(d.Tile->Checked());
                                      EXPECT_EQ(d.Overlap->GetValue(), 10);
                                      ExpectGolden("dialog_print", vtest::WindowImage(&d), 40, 0.02);
                                      d.Fit->SetChecked(false);
                                      d.Tile->SetChecked(true);
                                      d.Overlap->SetText("25");
                                    },
                                    [](draw_db::CPrintDialog& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(pic_->PrintFit, 1);
  EXPECT_EQ(pic_->PrintTile, 0);
  EXPECT_EQ(pic_->PrintOverlap, 10u);
  // OK: the options are stored and the drawing is printed.
  namespace fs = std::filesystem;
  // The process number in the name keeps test programs that run at the same time from writing to
  // each other's file.
  const fs::path pdf = fs::path(::testing::TempDir()) / ("qk_sketch_dialog_print_" + std::to_string(::getpid()) + ".pdf");
  // A file left behind by an earlier run would satisfy the later check for existence, so it is
  // removed first.
  fs::remove(pdf);
  vgr::TPrintParam* param = pic_->InitDefaultPrintPageParam();
  ASSERT_NE(param, nullptr);
  // The output file has to be set before the dialog opens, because OK prints at once and there is
  // no chance to set it between the two.
  param->FileName = pdf.string();
  RunDialog<draw_db::CPrintDialog>(dv_sketch::cmPrintOptions,
                                   {[](draw_db::CPrintDialog& d) {
                                      d.Fit->SetChecked(false);
                                      d.Overlap->SetText("25");
                                    },
                                    [](draw_db::CPrintDialog& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->PrintFit, 0);
  EXPECT_EQ(pic_->PrintOverlap, 25u);
  // The file is there as soon as the command has returned: printing belongs to the OK, not to
  // something started later.
  EXPECT_TRUE(fs::exists(pdf));
  fs::remove(pdf);
}

// The page setup is reached from inside the print dialog, answers from a script, and control then
// returns to the same print dialog, which the second step closes. The print dialog's modal loop is
// therefore still running after the page setup is done.
TEST_F(Dialogs, ThePrintDialogStepsAsideForThePageSetupAndStaysOpen) {
  vgr::TPrintParam* param = pic_->InitDefaultPrintPageParam();
  ASSERT_NE(param, nullptr);
  // The landscape bit is cleared first, so that finding it set at the end can come from the page
  // setup alone.
  param->Options &= ~vgr::poLandscape;
  // Headless the page setup takes its answer from the dialog script.
  const std::string script = ::testing::TempDir() + "sketch_print_page_answers.txt";
  {
    // The stream is a temporary that is destroyed at the end of this statement, which closes the
    // file. The answer is therefore on disk before the dialog looks for it.
    std::ofstream(script, std::ios::binary) << "landscape\n";
  }
  // The variable belongs to the whole process and would also answer dialogs of later tests, so it
  // is removed as soon as the dialog has closed.
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  RunDialog<draw_db::CPrintDialog>(dv_sketch::cmPrintOptions,
                                   {[](draw_db::CPrintDialog& d) {
                                      vcont::CButton* page = nullptr;
                                      // The button is looked up among the children of the dialog's
                                      // body by its command number. If more than one child had
                                      // that number, the last would be taken.
                                      for (view::CView* v : d.Body.Children())
                                        if (auto* b = dynamic_cast<vcont::CButton*>(v); b != nullptr && b->Command == 199)
                                          page = b;
                                      // A failed ASSERT leaves this step alone. The next step
                                      // still presses Cancel, so the modal loop ends even when the
                                      // button is not found.
                                      ASSERT_NE(page, nullptr);
                                      Press(d, page);
                                      EXPECT_TRUE(d.IsVisible());
                                    },
                                    [](draw_db::CPrintDialog& d) { Press(d, d.Cancel); }});
  unsetenv("QK_DIALOG_ANSWERS");
  // The print dialog was cancelled, and the orientation has changed all the same: the page setup
  // writes to the print parameters itself and does not wait for the OK of the dialog it was called
  // from.
  EXPECT_NE(param->Options & vgr::poLandscape, 0u) << "the page setup did not run";
}

// A copy of the grid's settings, taken by value, so that it keeps the state from before the dialog
// while the drawing's own fields change.
struct GridFields {
  std::uint8_t kind, snap, shown;
  double step;
  sk_cnst::TAttributes attributes;
};

GridFields GridOf(const CPicture& p) { return {p.GridKind, p.GridSnap, p.GridShown, p.GridStep, p.GridAttributes}; }

// The text passed in tells which way of leaving the dialog was being checked, since the same
// comparison is made after Cancel and after the close box.
void ExpectGrid(const CPicture& p, const GridFields& g, const char* what) {
  EXPECT_EQ(p.GridKind, g.kind) << what;
  EXPECT_EQ(p.GridSnap, g.snap) << what;
  EXPECT_EQ(p.GridShown, g.shown) << what;
  EXPECT_DOUBLE_EQ(p.GridStep, g.step) << what;
  EXPECT_TRUE(SameAttributes(p.GridAttributes, g.attributes)) << what;
}

// The same edit is made three times and left by Cancel, by the close box and by OK. The first two
// must leave all five fields as they were, which also gives the third run the same starting point.
TEST_F(Dialogs, TheGridDialogEditsTheFiveGridFieldsOnOKAlone) {
  pic_->Unit = draw_db::kUnitCentimetres;
  pic_->GridKind = 0;
  pic_->GridSnap = 1;
  pic_->GridShown = 1;
  pic_->GridStep = 1.0;
  pic_->GridAttributes.InkColor = 0;
  pic_->GridAttributes.LineKind = vgr::isSolid;
  const GridFields before = GridOf(*pic_);
  // The grid has a record of the same type as the drawing's own attributes. This copy of the
  // latter shows at the end that the dialog did not write to the wrong one.
  const sk_cnst::TAttributes document = pic_->Attributes;
  vgr::TColor chosen = 0;
  // The changes a user makes: dots, a colour, the dashed line, a step past
  // the centimetres' limit.
  auto edit = [&chosen](draw_db::CGridDialog& d) {
    Pick(d, *d.Points);
    EXPECT_TRUE(d.Points->Checked());
    EXPECT_FALSE(d.Lines->Checked());
    // The sample and the dialog's record follow each click at once, before OK. The drawing is not
    // involved until then.
    EXPECT_EQ(d.Sample->GridPoints, 1);
    chosen = ClickColour(d, *d.Colours, 3, 0);
    EXPECT_EQ(d.Record.InkColor, chosen);
    ClickEntry(d, *d.LineKinds, 2);
    EXPECT_EQ(d.Record.LineKind, vgr::isDash);
    d.Step->SetText("50");
    // UpdateText turns the typed text into what the box accepts. The limit of 1652 stored units is
    // 41.9608 cm, shown with two decimals as 41.96.
    d.Step->UpdateText();
    EXPECT_EQ(d.Step->Text(), "41.96");
  };
  RunDialog<draw_db::CGridDialog>(dv_sketch::cmGridDialog,
                                  {[](draw_db::CGridDialog& d) {
                                     EXPECT_TRUE(d.Lines->Checked());
                                     EXPECT_TRUE(d.Snap->Checked());
                                     EXPECT_TRUE(d.Shown->Checked());
                                     EXPECT_EQ(d.Step->Text(), "1.00");
                                     EXPECT_EQ(d.LineKinds->GetSel(), 0);
                                     ExpectGolden("dialog_grid", vtest::WindowImage(&d), 40, 0.02);
                                   },
                                   edit, [](draw_db::CGridDialog& d) { Press(d, d.Cancel); }});
  ExpectGrid(*pic_, before, "after Cancel");
  RunDialog<draw_db::CGridDialog>(dv_sketch::cmGridDialog, {edit, [](draw_db::CGridDialog& d) { Close(d); }});
  ExpectGrid(*pic_, before, "after the close box");
  RunDialog<draw_db::CGridDialog>(dv_sketch::cmGridDialog, {edit, [](draw_db::CGridDialog& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->GridKind, 1);
  EXPECT_EQ(pic_->GridSnap, 1);
  EXPECT_EQ(pic_->GridShown, 1);
  // The step is taken from the text and not from the limit behind it: 41.96 is stored, not
  // 41.9608.
  EXPECT_DOUBLE_EQ(pic_->GridStep, 41.96);  // as shown
  EXPECT_EQ(pic_->GridAttributes.InkColor, chosen);
  EXPECT_EQ(pic_->GridAttributes.LineKind, vgr::isDash);
  // Only the grid's record changed.
  EXPECT_TRUE(SameAttributes(pic_->Attributes, document));
  // A step of 0 neither shows nor snaps, and is stored.
  RunDialog<draw_db::CGridDialog>(dv_sketch::cmGridDialog, {[](draw_db::CGridDialog& d) {
                                                              // Opening the dialog again shows that the dots and
                                                              // the dashed line were stored in a form the dialog
                                                              // reads back, and not just written to the drawing.
                                                              EXPECT_TRUE(d.Points->Checked());
                                                              EXPECT_EQ(d.LineKinds->GetSel(), 2);
                                                              d.Step->SetText("0");
                                                            },
                                                            [](draw_db::CGridDialog& d) { Press(d, d.OK); }});
  // Neither check box was touched in this run, and both fields were 1 before it. OK itself clears
  // them when the step is 0.
  EXPECT_EQ(pic_->GridSnap, 0);
  EXPECT_EQ(pic_->GridShown, 0);
  EXPECT_DOUBLE_EQ(pic_->GridStep, 0.0);
}

TEST_F(Dialogs, TheGridSampleShowsDotsOrLinesEveryTenPixels) {
  pic_->GridKind = 0;
  pic_->GridAttributes.InkColor = 0;  // black on the sample's white
  pic_->GridAttributes.LineKind = vgr::isSolid;
  // The step differs from the sample's spacing of ten pixels on purpose. If the two were equal, a
  // sample that did follow the step could not be told from one that does not.
  pic_->GridStep = 5;  // the sample does not follow the step
  // A position inside the sample and whether it is expected to be black in each of the two modes.
  struct Pixel {
    std::int32_t x, y;
    bool inkWithLines, inkWithDots;
  };
  // Lines run where x or y is a multiple of ten, dots stand where both are. So (10, 15) lies on a
  // vertical line and (15, 20) on a horizontal one, but neither is a dot, while (15, 15) and (5,
  // 5) are empty in both modes.
  const Pixel pixels[] = {{10, 10, true, true}, {20, 30, true, true},  {10, 15, true, false},
                          {15, 20, true, false}, {15, 15, false, false}, {5, 5, false, false}};
  // Reads the pixels from a picture of the whole dialog, shifted by the sample's place in it. The
  // black ink and the solid line set above are needed here, because a pixel counts as ink only
  // when it is exactly black.
  auto check = [&pixels](draw_db::CGridDialog& d, bool dots) {
    const QImage image = vtest::WindowImage(&d);
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(d.Sample->PosInTop(x, y));
    for (const Pixel& p : pixels) {
      const bool ink = QColor(image.pixel(x + p.x, y + p.y)) == QColor(Qt::black);
      EXPECT_EQ(ink, dots ? p.inkWithDots : p.inkWithLines) << p.x << ", " << p.y << (dots ? " dots" : " lines");
    }
  };
  RunDialog<draw_db::CGridDialog>(dv_sketch::cmGridDialog,
                                  {[&check](draw_db::CGridDialog& d) {
                                     check(d, false);
                                     Pick(d, *d.Points);
                                   },
                                   [&check](draw_db::CGridDialog& d) {
                                     check(d, true);
                                     Pick(d, *d.Lines);
                                   },
                                   [&check](draw_db::CGridDialog& d) {
                                     // Going back to lines has to fill in what the dots had left
                                     // empty; this catches a sample that draws the new mode
                                     // without the old picture being replaced properly.
                                     check(d, false);
                                     Press(d, d.Cancel);
                                   }});
}

// Gives the page a known size, so that the corners have known coordinates: the bottom left one is
// (0, 1169) and the top right one (826, 0). In points the numbers in the boxes equal the stored
// ones, apart from the sign of the axis.
class CoordinateDialog : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    pic_->SetScale(pic_->LogPos, 1.0f, 1.0f, false);
    pic_->Paper.Width = 826;
    pic_->Paper.Height = 1169;
    pic_->Unit = draw_db::kUnitPoints;
  }
  void Origin(std::int32_t x, std::int32_t y, std::uint8_t right, std::uint8_t down) {
    pic_->SetCentre(x, y, right, down);
  }
  // Checks the position and both directions together, because the dialog writes all four on OK and
  // a mistake in a direction often shows as a wrong sign in a position.
  void ExpectOrigin(std::int32_t x, std::int32_t y, std::uint8_t right, std::uint8_t down, const char* what) {
    EXPECT_EQ(pic_->OriginX, x) << what;
    EXPECT_EQ(pic_->OriginY, y) << what;
    EXPECT_EQ(pic_->XAxisRight, right) << what;
    EXPECT_EQ(pic_->YAxisDown, down) << what;
  }
  using D = draw_db::CCoordinatesDialog;
};

TEST_F(CoordinateDialog, ACornerOpensCheckedAndIsWrittenWhateverTheBoxesHold) {
  Origin(0, 1169, 1, 0);
  RunDialog<D>(dv_sketch::cmCoordinates, {[](D& d) {
                                            EXPECT_TRUE(d.BottomLeft->Checked());
                                            // An origin that lies exactly on a corner must check
                                            // that corner alone. The choice of a free position
                                            // would be just as true for it, so it is tested as
                                            // unchecked too.
                                            for (vcont::CRadioButton* b : {d.TopLeft, d.TopRight, d.BottomRight, d.AtPosition})
                                              EXPECT_FALSE(b->Checked());
                                            EXPECT_TRUE(d.Rightwards->Checked());
                                            EXPECT_TRUE(d.Upwards->Checked());
                                            ExpectGolden("dialog_coordinates", vtest::WindowImage(&d), 40, 0.02);
                                          },
                                          [](D& d) { Press(d, d.OK); }});
  // Opening the dialog and confirming it without a change must not move the origin, whichever
  // button was checked by the dialog itself.
  ExpectOrigin(0, 1169, 1, 0, "OK unchanged");
  RunDialog<D>(dv_sketch::cmCoordinates, {[](D& d) {
                                            // The corner is chosen first and numbers are put into
                                            // the boxes afterwards. They do not switch the choice
                                            // to a free position, and OK writes the corner (826,
                                            // 0) and ignores 300 and -400. The directions stay as
                                            // they were.
                                            Pick(d, *d.TopRight);
                                            d.X->SetText("300");
                                            d.Y->SetText("-400");
                                          },
                                          [](D& d) { Press(d, d.OK); }});
  ExpectOrigin(826, 0, 1, 0, "top right");
}

TEST_F(CoordinateDialog, ATypedPositionIsShownAndReadInTheUnit) {
  struct Case {
    std::uint8_t unit;
    const char* x;
    const char* y;
  };
  // Both rows describe the same stored point. 100 hundredths of an inch are 2.54 cm and 200 are
  // 5.08 cm, so one expected result serves both units.
  for (const Case& c : {Case{draw_db::kUnitPoints, "100", "200"}, Case{draw_db::kUnitCentimetres, "2.54", "5.08"}}) {
    pic_->Unit = c.unit;
    Origin(100, 200, 1, 1);
    RunDialog<D>(dv_sketch::cmCoordinates, {[&c](D& d) {
                                              EXPECT_TRUE(d.AtPosition->Checked());
                                              EXPECT_EQ(d.X->Text(), c.x);
                                              EXPECT_EQ(d.Y->Text(), c.y);
                                              // The other row text is reused as input: the first
                                              // box gets what the second one shows. The origin
                                              // must then be (200, 200) in either unit.
                                              d.X->SetText(c.y);
                                            },
                                            [](D& d) { Press(d, d.OK); }});
    ExpectOrigin(200, 200, 1, 1, c.x);
  }
}

// The sign of a number depends on the direction of its axis, and the user can change the direction
// while the number stays. The dialog therefore has to remember the directions it opened with and
// use them to read the boxes, then store the new ones.
TEST_F(CoordinateDialog, TheNumbersAreReadWithTheDirectionsTheyWereShownWith) {
  Origin(100, 200, 0, 1);
  RunDialog<D>(dv_sketch::cmCoordinates, {[](D& d) {
                                            EXPECT_TRUE(d.Leftwards->Checked());
                                            EXPECT_EQ(d.X->Text(), "-100");
                                            // With the axis pointing left the coordinates 0 to 826
                                            // are shown as -826 to 0, so the bounds are exchanged
                                            // together with the sign.
                                            EXPECT_EQ(d.X->minimum, -826.0);
                                            EXPECT_EQ(d.X->maximum, 0.0);
                                            EXPECT_EQ(d.Y->Text(), "200");
                                            Pick(d, *d.Rightwards);
                                            Pick(d, *d.Upwards);
                                          },
                                          [](D& d) {
                                            // The boxes keep their numbers.
                                            EXPECT_EQ(d.X->Text(), "-100");
                                            EXPECT_EQ(d.Y->Text(), "200");
                                            EXPECT_TRUE(d.Rightwards->Checked());
                                            EXPECT_TRUE(d.Upwards->Checked());
                                            d.X->SetText("-1000");  // past the page: -826
                                          },
                                          [](D& d) { Press(d, d.OK); }});
  // -1000 is cut to -826 and read with the old leftward axis as 826. The other box still says 200
  // and is read with the old downward axis as 200; read with the new upward one it would come out
  // as -200.
  ExpectOrigin(826, 200, 1, 0, "new directions after the numbers");
  // Cancel and the close box change nothing.
  RunDialog<D>(dv_sketch::cmCoordinates, {[](D& d) {
                                            Pick(d, *d.TopLeft);
                                            Pick(d, *d.Leftwards);
                                          },
                                          [](D& d) { Press(d, d.Cancel); }});
  ExpectOrigin(826, 200, 1, 0, "Cancel");
  // The close box is used in the same step as the changes, so nothing but the opening state can be
  // what the drawing keeps.
  RunDialog<D>(dv_sketch::cmCoordinates, {[](D& d) {
                                            Pick(d, *d.BottomLeft);
                                            Pick(d, *d.Downwards);
                                            Close(d);
                                          }});
  ExpectOrigin(826, 200, 1, 0, "close box");
}

class ColoursDialog : public Dialogs {
 protected:
  using D = draw_db::CColorsDialog;
  // The pattern must differ from a solid one because the raster starts out solid below. A solid
  // pattern would leave the rows equal and hide whether the click was taken.
  static constexpr std::int32_t kRasterPattern = 3;  // a stock pattern that is not solid
};

// A colour click goes to whichever target is chosen, so the order of clicks decides the result.
// The edit chooses the targets in turn and checks the dialog's record after them; it is then left
// by Cancel, the close box and OK, and the last one alone may reach the drawing.
TEST_F(ColoursDialog, ColoursGoToTheChosenTargetAndTheRecordOnOKAlone) {
  // A reference to the drawing's live record, so the comparisons after each run see its present
  // state; the copy taken further down is the one that stays.
  sk_cnst::TAttributes& a = pic_->Attributes;
  a.LineKind = vgr::isDot;
  a.LineWidth = 3;
  a.PaperMode = vgr::pmSolid;
  a.PaperColor = 0xFFFFFF;
  std::fill(std::begin(a.Raster), std::end(a.Raster), 0xFF);
  const sk_cnst::TAttributes before = a;
  // Holds the colours the clicks hit, so that the test compares with what the grid gave and names
  // no colour itself. All three runs click the same cells.
  struct Chosen {
    vgr::TColor paper = 0, raster = 0, text = 0, ink = 0;
  } chosen;
  // Paper, then the raster with a pattern, the text and the ink.
  auto edit = [&chosen](D& d) {
    Pick(d, *d.Target[1]);
    chosen.paper = ClickColour(d, *d.Colours, 2, 0);
    // Choosing a colour also sets how the background is filled: a paper colour makes it solid, and
    // a raster colour further down switches it to a pattern. The paper colour survives that
    // switch, as a pattern uses both.
    EXPECT_EQ(d.Record.PaperMode, vgr::pmSolid);
    EXPECT_EQ(d.Record.PaperColor, chosen.paper);
    // A pattern while the paper fills is ignored.
    ClickPattern(d, *d.Patterns, kRasterPattern);
    EXPECT_TRUE(std::all_of(std::begin(d.Record.Raster), std::end(d.Record.Raster), [](std::uint8_t r) { return r == 0xFF; }));
    Pick(d, *d.Target[2]);
    chosen.raster = ClickColour(d, *d.Colours, 5, 1);
    EXPECT_EQ(d.Record.PaperMode, vgr::pmPattern);
    EXPECT_EQ(d.Record.RasterColor, chosen.raster);
    EXPECT_EQ(d.Record.PaperColor, chosen.paper);
    // The same click that was ignored before is taken now, because the raster colour has switched
    // the fill to a pattern.
    ClickPattern(d, *d.Patterns, kRasterPattern);
    Pick(d, *d.Target[4]);
    chosen.text = ClickColour(d, *d.Colours, 7, 0);
    Pick(d, *d.Target[0]);
    chosen.ink = ClickColour(d, *d.Colours, 9, 1);
    // The sample gets the record except for two fields, a font of its own and a fixed alignment.
    // Those two are replaced in a copy before the comparison; all other fields must match.
    EXPECT_TRUE(SameAttributes(d.Sample->Attributes, [&] {
      sk_cnst::TAttributes s = d.Record;
      s.Font = nullptr;
      s.TextAlign = 20;
      return s;
    }())) << "the sample follows the record";
  };
  RunDialog<D>(dv_sketch::cmColours, {[](D& d) {
                                        EXPECT_TRUE(d.Target[0]->Checked());
                                        EXPECT_EQ(d.Width->GetValue(), 3);
                                        // The list's entries count from 0, with the solid line
                                        // first, so the dotted line set above is entry 1. Opening
                                        // the dialog must select the stored kind, or OK would
                                        // overwrite it.
                                        EXPECT_EQ(d.LineKinds->GetSel(), 1);
                                        ExpectGolden("dialog_colours", vtest::WindowImage(&d), 40, 0.02);
                                      },
                                      edit, [](D& d) { Press(d, d.Cancel); }});
  EXPECT_TRUE(SameAttributes(a, before)) << "Cancel";
  RunDialog<D>(dv_sketch::cmColours, {edit, [](D& d) { Close(d); }});
  EXPECT_TRUE(SameAttributes(a, before)) << "close box";
  RunDialog<D>(dv_sketch::cmColours, {edit, [](D& d) { Press(d, d.OK); }});
  EXPECT_EQ(a.PaperMode, vgr::pmPattern);
  EXPECT_EQ(a.PaperColor, chosen.paper);
  EXPECT_EQ(a.RasterColor, chosen.raster);
  EXPECT_EQ(a.TextColor, chosen.text);
  EXPECT_EQ(a.InkColor, chosen.ink);
  const vgr::TPattern& p = vgr::GetStockPattern(kRasterPattern);
  // The record holds the rows of the pattern themselves and not its number, so they are compared
  // with those of the stock pattern.
  EXPECT_TRUE(std::equal(std::begin(a.Raster), std::end(a.Raster), std::begin(p.Rows)));
  // The untouched list keeps the dotted kind.
  EXPECT_EQ(a.LineKind, vgr::isDot);
  EXPECT_EQ(a.LineWidth, 3u);
  // The shadow colours have targets of their own, which the edit never chooses; they must stay as
  // they were although everything else in the record was open to change.
  EXPECT_EQ(a.UpperShadow, before.UpperShadow);
}

TEST_F(ColoursDialog, TheLineWidthIsBoundedAndTheKindTakenFromTheList) {
  pic_->Attributes.LineKind = vgr::isSolid;
  pic_->Attributes.LineWidth = 1;
  RunDialog<D>(dv_sketch::cmColours, {[](D& d) {
                                        d.Width->SetText("2000");  // out of the range: the last valid value stays
                                        // UpdateText applies the range to what was typed. 2000 is
                                        // refused and 1 comes back; the following 1000 is accepted
                                        // and is the value that OK stores.
                                        d.Width->UpdateText();
                                        EXPECT_EQ(d.Width->GetValue(), 1);
                                        d.Width->SetText("1000");
                                        // The last entry lies below the list's fold: a click and End.
                                        ClickEntry(d, *d.LineKinds, 0);
                                        // End works on the list because the click before it has
                                        // given the list the keyboard. It selects the fifth entry,
                                        // number 4 when counted from 0, which ClickEntry could not
                                        // reach as it does not scroll.
                                        vtest::KeyPress(&d, vcore::VK_END, 0);
                                        EXPECT_EQ(d.LineKinds->GetSel(), 4);
                                      },
                                      [](D& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->Attributes.LineWidth, 1000u);
  EXPECT_EQ(pic_->Attributes.LineKind, vgr::isDashDotDot);
}

// The record's font belongs to the drawing and is not edited in this dialog. The sample must not
// use it, and OK must hand it back unchanged; losing it would be easy, as the sample works on a
// copy without a font.
TEST_F(ColoursDialog, TheSampleWritesInItsOwnFontAndTheRecordKeepsItsFont) {
  const vgr::HFONT old = pic_->Attributes.Font;
  const vgr::HFONT big = vgr::GetPackFont(28 | (1u << vgr::kPackFontFamilyShift) | vgr::kPackFontBold);
  ASSERT_NE(big, nullptr);
  pic_->Attributes.Font = big;
  RunDialog<D>(dv_sketch::cmColours, {[](D& d) {
                                        std::int32_t x = 0, y = 0;
                                        ASSERT_TRUE(d.Sample->PosInTop(x, y));
                                        // Only the sample's own area is compared, so a change of
                                        // focus or a repainted button elsewhere in the dialog
                                        // cannot disturb the result.
                                        const QRect area(x, y, d.Sample->Rect.w, d.Sample->Rect.h);
                                        const QImage opened = vtest::WindowImage(&d).copy(area);
                                        sk_cnst::TAttributes plain = d.Record;
                                        plain.Font = nullptr;
                                        // The sample is given the record with its font removed. If
                                        // the big font had been in use since the opening, the
                                        // picture would change now; an equal picture shows that it
                                        // was not.
                                        d.Sample->SetAttributes(plain);
                                        EXPECT_EQ(vtest::WindowImage(&d).copy(area), opened)
                                            << "the record's font reached the sample";
                                      },
                                      [](D& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->Attributes.Font, big);
  // The old font goes back into the drawing before the test's font is released. In the other order
  // the drawing would hold a handle that is no longer valid.
  pic_->Attributes.Font = old;
  vgr::ReleaseFont(big);
}

// Here the dialog is called directly for a page record. The last three arguments are the page
// mode, the frame and the shadow, and they decide which controls exist and which targets can be
// chosen.
TEST_F(ColoursDialog, APageRecordHasItsFrameAsFirstTargetAndNoLine) {
  sk_cnst::TAttributes page = pic_->Paper.PaperAttributes;
  page.InkColor = 0;
  const sk_cnst::TAttributes before = page;
  vgr::TColor chosen = 0;
  const std::size_t ran = vtest::RunWithSteps<D>(
      [&] { draw_db::RunColorsDialog(&page, pic_, 1, 0, 0); },
      {[](D& d) {
         // In page mode the controls for the line are not created at all, so code that works with
         // this dialog has to expect null in both members.
         EXPECT_EQ(d.Width, nullptr);
         EXPECT_EQ(d.LineKinds, nullptr);
         EXPECT_TRUE(d.Target[0]->Checked());
         // The first target stays checked though it is disabled, so a colour click made without
         // choosing another target still goes to it. The click in the next step relies on that and
         // changes InkColor.
         EXPECT_TRUE(d.Target[0]->IsDisabled()) << "no frame";
         EXPECT_TRUE(d.Target[4]->IsDisabled()) << "no text";
         EXPECT_TRUE(d.Target[5]->IsDisabled()) << "no shadow";
         EXPECT_FALSE(d.Target[1]->IsDisabled());
         ExpectGolden("dialog_colours_page", vtest::WindowImage(&d), 40, 0.02);
       },
       [&chosen](D& d) { chosen = ClickColour(d, *d.Colours, 4, 0); },
       [](D& d) { Press(d, d.OK); }});
  EXPECT_EQ(ran, 3u);
  EXPECT_EQ(page.InkColor, chosen);
  // Makes sure that the clicked colour is not the one the record started with; otherwise the
  // comparison before it would hold without any change.
  EXPECT_NE(chosen, before.InkColor);
  // Cancel leaves the caller's copy.
  const sk_cnst::TAttributes kept = page;
  // With the frame and the shadow switched on the same targets become available. Choosing one and
  // clicking a colour changes the dialog's copy, and Cancel drops it.
  vtest::RunWithSteps<D>([&] { draw_db::RunColorsDialog(&page, pic_, 1, 1, 1); },
                         {[](D& d) {
                            EXPECT_FALSE(d.Target[0]->IsDisabled());
                            EXPECT_FALSE(d.Target[6]->IsDisabled());
                            Pick(d, *d.Target[6]);
                            ClickColour(d, *d.Colours, 1, 1);
                            Press(d, d.Cancel);
                          }});
  EXPECT_TRUE(SameAttributes(page, kept));
}

// Starts each test from an upright A4 page in points with a frame and no shadow. The shadow's
// stored width is 7 although it is off, which lets the tests see what the dialog does with the
// number of a shadow that is not drawn.
class PageSetup : public Dialogs {
 protected:
  using D = draw_db::CPageSetupDialog;
  void SetUp() override {
    Dialogs::SetUp();
    pic_->Unit = draw_db::kUnitPoints;
    dv_sketch::TPaperSetup& p = pic_->Paper;
    p.Width = 826;
    p.Height = 1169;
    p.SizeCode = D::scA4;
    p.ShadowOn = 0;
    p.ShadowWidth = 7;
    p.FrameOn = 1;
    p.FrameWidth = 3;
    p.PaperAttributes.InkColor = 0;
    p.PaperAttributes.PaperColor = 0xFFFFFF;
  }
  // Types into a box through the keyboard, character by character (the
  // point on its own key: the key code of '.' is Delete's).
  static void TypeInto(D& d, draw_db::CUnitCountBox& box, const std::string& text) {
    // The character '.' has the code 0x2E, which is also the key code of Delete. Digits have equal
    // character and key codes, so they can be sent as they are.
    constexpr std::uint32_t kPeriodKey = 0xBE;
    Pick(d, box);
    // The box is emptied after the click has given it the keyboard, so the keys do not add to the
    // old number. Each key is handled on its own, which is what lets the dialog follow the typing.
    box.SetText("");
    for (char c : text)
      vtest::KeyPress(&d, c == '.' ? kPeriodKey : static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c));
  }
  // Compares each stored part of the page setup but not the unit, which belongs to the drawing;
  // tests that change the unit check it separately.
  void ExpectPaper(const dv_sketch::TPaperSetup& want, const char* what) {
    const dv_sketch::TPaperSetup& p = pic_->Paper;
    EXPECT_EQ(p.Width, want.Width) << what;
    EXPECT_EQ(p.Height, want.Height) << what;
    EXPECT_EQ(p.ShadowWidth, want.ShadowWidth) << what;
    EXPECT_EQ(p.FrameWidth, want.FrameWidth) << what;
    EXPECT_EQ(p.SizeCode, want.SizeCode) << what;
    EXPECT_EQ(p.FrameOn, want.FrameOn) << what;
    EXPECT_EQ(p.ShadowOn, want.ShadowOn) << what;
    EXPECT_TRUE(SameAttributes(p.PaperAttributes, want.PaperAttributes)) << what;
  }
};

// A size and an orientation are stored in one code: the number of the size, plus scLandscape when
// the page lies. The dialog keeps the two apart, so a new size is shown turned the way the page
// already lies.
TEST_F(PageSetup, StandardSizesTurnWithTheOrientationAndOKWritesTheCode) {
  const dv_sketch::TPaperSetup before = pic_->Paper;
  // Landscape, then B5 while lying, the shadow on, new page colours.
  auto edit = [](D& d) {
    Pick(d, *d.Landscape);
    EXPECT_EQ(d.Width->Text(), "1169");
    EXPECT_EQ(d.Height->Text(), "826");
    Pick(d, *d.Sizes[4]);
    // B5 is chosen while the page lies, so its longer side goes into the width: 1042 by 735.
    // Turning the page upright later exchanges them.
    EXPECT_EQ(d.Width->Text(), "1042");
    EXPECT_EQ(d.Height->Text(), "735");
    EXPECT_FALSE(d.Width->enabled);
    EXPECT_TRUE(d.Landscape->Checked());
    EXPECT_EQ(d.Orientation->Icon(), dv_sketch::LibraryIcon(D::kLandscapeIcon));
    // Ticking the shadow makes its width editable. Without the tick the text set next would not
    // belong to a shadow that is drawn.
    Pick(d, *d.Shadow);
    EXPECT_TRUE(d.ShadowWidth->enabled);
    d.ShadowWidth->SetText("12");
  };
  vgr::TColor chosen = 0;
  // "Barvy..." answered OK inside: the dialog's copy changes.
  auto colours = [&chosen](D& d) {
    // A second modal loop runs inside a step of the first one: pressing the button opens the
    // colour dialog and returns when that is closed. Its steps are counted separately from the
    // outer ones.
    const std::size_t ran = vtest::RunWithSteps<draw_db::CColorsDialog>(
        [&d] { Press(d, d.Colours); },
        {[&chosen](draw_db::CColorsDialog& c) {
           EXPECT_EQ(c.PaperMode, 1);
           EXPECT_EQ(c.FrameOn, 1);
           // The shadow is off in the drawing and was ticked in the dialog a step earlier. 1 here
           // shows that the colour dialog is told the present state of the dialog and not the
           // stored one.
           EXPECT_EQ(c.ShadowOn, 1);
           Pick(c, *c.Target[1]);
           chosen = ClickColour(c, *c.Colours, 3, 1);
         },
         [](draw_db::CColorsDialog& c) { Press(c, c.OK); }});
    EXPECT_EQ(ran, 2u);
    // OK in the inner dialog changes the outer dialog's record alone. The page gets the colour
    // when the outer dialog is confirmed as well, so Cancel there still undoes it.
    EXPECT_EQ(d.Record.PaperColor, chosen);
  };
  RunDialog<D>(dv_sketch::cmPageSetup, {[](D& d) {
                                          EXPECT_TRUE(d.Sizes[1]->Checked());
                                          EXPECT_TRUE(d.Portrait->Checked());
                                          EXPECT_EQ(d.Orientation->Icon(), dv_sketch::LibraryIcon(D::kPortraitIcon));
                                          EXPECT_EQ(d.Width->Text(), "826");
                                          EXPECT_EQ(d.Height->Text(), "1169");
                                          EXPECT_FALSE(d.Width->enabled);
                                          EXPECT_FALSE(d.Height->enabled);
                                          // No shadow: 0, and not to be typed; the frame as stored.
                                          EXPECT_EQ(d.ShadowWidth->Text(), "0");
                                          EXPECT_FALSE(d.ShadowWidth->enabled);
                                          EXPECT_EQ(d.FrameWidth->Text(), "3");
                                          EXPECT_TRUE(d.Units[draw_db::kUnitPoints]->Checked());
                                          ExpectGolden("dialog_page_setup", vtest::WindowImage(&d), 40, 0.02);
                                        },
                                        edit, colours, [](D& d) { Press(d, d.Cancel); }});
  ExpectPaper(before, "Cancel after the colours' OK");
  RunDialog<D>(dv_sketch::cmPageSetup, {edit, colours, [](D& d) { Close(d); }});
  ExpectPaper(before, "close box");
  RunDialog<D>(dv_sketch::cmPageSetup, {edit, colours, [](D& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->Paper.SizeCode, D::scB5 + D::scLandscape);
  EXPECT_EQ(pic_->Paper.Width, 1042);
  EXPECT_EQ(pic_->Paper.Height, 735);
  EXPECT_EQ(pic_->Paper.ShadowOn, 1);
  EXPECT_EQ(pic_->Paper.ShadowWidth, 12);
  EXPECT_EQ(pic_->Paper.FrameOn, 1);
  EXPECT_EQ(pic_->Paper.PaperAttributes.PaperColor, chosen);
  // The size of the drawing has to follow the paper. If the paper alone changed, the page would be
  // drawn with the old extent.
  EXPECT_EQ(pic_->LogDim, (vdata::TLogCoord{1042, 735}));
  // Back upright: the sides change places, A4 upright is code 4.
  RunDialog<D>(dv_sketch::cmPageSetup, {[](D& d) {
                                          EXPECT_TRUE(d.Landscape->Checked());
                                          Pick(d, *d.Portrait);
                                          EXPECT_EQ(d.Width->Text(), "735");
                                          EXPECT_EQ(d.Height->Text(), "1042");
                                          // The page was turned upright first, so A4 comes in as
                                          // 826 by 1169 and its code is stored without
                                          // scLandscape.
                                          Pick(d, *d.Sizes[1]);
                                        },
                                        [](D& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->Paper.SizeCode, D::scA4);
  EXPECT_EQ(pic_->Paper.Width, 826);
  EXPECT_EQ(pic_->Paper.Height, 1169);
}

// With a free size nobody picks the orientation; it is derived from the two sides while they are
// being typed. The test types a width larger than the height and then lets the bound cut it, which
// must not turn the page back.
TEST_F(PageSetup, AChosenSizeIsTypedAndTheOrientationFollowsIt) {
  RunDialog<D>(dv_sketch::cmPageSetup, {[](D& d) {
                                          Pick(d, *d.Sizes[6]);
                                          EXPECT_TRUE(d.Width->enabled);
                                          EXPECT_TRUE(d.Height->enabled);
                                          EXPECT_EQ(d.Width->Text(), "826") << "the values stay";
                                          // The keys pass through 2, 20 and 200, all smaller than
                                          // the height of 1169, before 2000 exceeds it. The
                                          // orientation changes with the last key, without waiting
                                          // for OK or for the box to lose the keyboard.
                                          TypeInto(d, *d.Width, "2000");
                                          EXPECT_TRUE(d.Landscape->Checked()) << "wider than high";
                                          EXPECT_FALSE(d.Portrait->Checked());
                                          EXPECT_EQ(d.Orientation->Icon(), dv_sketch::LibraryIcon(D::kLandscapeIcon));
                                          // Unticking the frame keeps its number.
                                          Pick(d, *d.FrameOn);
                                          EXPECT_FALSE(d.FrameWidth->enabled);
                                          EXPECT_EQ(d.FrameWidth->Text(), "3");
                                        },
                                        [](D& d) {
                                          // While typing, the text may exceed the limit of the
                                          // box. UpdateText cuts 2000 to 1652, still more than
                                          // 1169, so the page stays landscape.
                                          d.Width->UpdateText();
                                          EXPECT_EQ(d.Width->Text(), "1652") << "the box's bound";
                                          Press(d, d.OK);
                                        }});
  EXPECT_EQ(pic_->Paper.SizeCode, D::scChosen + D::scLandscape);
  EXPECT_EQ(pic_->Paper.Width, 1652);
  EXPECT_EQ(pic_->Paper.Height, 1169);
  EXPECT_EQ(pic_->Paper.FrameOn, 0);
  // The frame is off and keeps its width of 3, while the shadow's 7 is replaced by the 0 that was
  // shown. Switching the frame on again brings back its old width; the shadow starts from 0.
  EXPECT_EQ(pic_->Paper.FrameWidth, 3);
  EXPECT_EQ(pic_->Paper.ShadowOn, 0);
  EXPECT_EQ(pic_->Paper.ShadowWidth, 0);
  // A chosen size kept as it is, either way up, on OK untouched.
  for (const std::uint8_t code : {std::uint8_t{D::scChosen}, std::uint8_t{D::scChosen + D::scLandscape}}) {
    pic_->Paper.SizeCode = code;
    pic_->Paper.Width = 700;
    pic_->Paper.Height = 500;
    RunDialog<D>(dv_sketch::cmPageSetup, {[](D& d) {
                                            EXPECT_TRUE(d.Sizes[6]->Checked());
                                            EXPECT_TRUE(d.Width->enabled);
                                          },
                                          [](D& d) { Press(d, d.OK); }});
    EXPECT_EQ(pic_->Paper.SizeCode, code);
    EXPECT_EQ(pic_->Paper.Width, 700);
    EXPECT_EQ(pic_->Paper.Height, 500);
  }
}

// A change of unit rewrites the texts in the boxes. The lengths must not drift by it, so they have
// to come back to the same whole stored units after any number of changes.
TEST_F(PageSetup, TheLengthsSurviveAChangeOfUnitAsWholeStoredUnits) {
  RunDialog<D>(dv_sketch::cmPageSetup, {[](D& d) {
                                          Pick(d, *d.Units[draw_db::kUnitCentimetres]);
                                          EXPECT_EQ(d.Unit, draw_db::kUnitCentimetres);
                                          EXPECT_EQ(d.Width->Text(), "20.98");
                                          // 3 units are 0.0762 cm, shown as 0.08. That text alone
                                          // would be 3.15 units; adding one half and truncating
                                          // still gives 3.
                                          EXPECT_EQ(d.FrameWidth->Text(), "0.08");
                                          Pick(d, *d.Units[draw_db::kUnitPoints]);
                                          EXPECT_EQ(d.Width->Text(), "826");
                                          EXPECT_EQ(d.FrameWidth->Text(), "3");
                                          Pick(d, *d.Units[draw_db::kUnitCentimetres]);
                                          Pick(d, *d.Sizes[6]);
                                          // 21 cm are 826.77 stored units, a length that is not
                                          // whole. It is typed and not set from the program, so
                                          // that the free size also works out its orientation from
                                          // it.
                                          TypeInto(d, *d.Width, "21.00");
                                          EXPECT_TRUE(d.Portrait->Checked());
                                        },
                                        [](D& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->Unit, draw_db::kUnitCentimetres);
  EXPECT_EQ(pic_->Paper.Width, 827);  // 826.77 + 0.5, truncated
  EXPECT_EQ(pic_->Paper.Height, 1169);
  EXPECT_EQ(pic_->Paper.FrameWidth, 3);
  EXPECT_EQ(pic_->Paper.SizeCode, D::scChosen);
  // Cancel keeps the unit.
  RunDialog<D>(dv_sketch::cmPageSetup, {[](D& d) {
                                          // The stored 827 is 21.0058 cm, which is shown as 21.01.
                                          // The typed 21.00 does not come back, since the page
                                          // holds whole units and not the text.
                                          EXPECT_EQ(d.Width->Text(), "21.01");
                                          Pick(d, *d.Units[draw_db::kUnitInches]);
                                          Press(d, d.Cancel);
                                        }});
  EXPECT_EQ(pic_->Unit, draw_db::kUnitCentimetres);
}

// Sets the unit to points and lets both axes grow in the usual way, so the dialogs show plain
// stored coordinates unless a test changes one of the two.
class ObjectDialogs : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    pic_->Unit = draw_db::kUnitPoints;
    pic_->XAxisRight = 1;
    pic_->YAxisDown = 1;
  }
  // An object of the kind with its corner at (x, y) and its extent,
  // selected.
  draw_obj::CDrawingObject* Selected(std::uint8_t kind, std::int32_t x, std::int32_t y, std::uint32_t w,
                                     std::uint32_t h) {
    draw_obj::CDrawingObject* o = AddBox(x, y, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), kind);
    // The command for the object's parameters works on the selected object and picks the dialog by
    // its kind, so the selection has to be set before the command runs.
    pic_->Selected = o;
    return o;
  }
  // The expected kind and place of an object. The kind is part of it because OK can turn an
  // ellipse into a circle or a rectangle into a square.
  struct Box {
    std::uint8_t kind;
    std::uint32_t x, y, w, h;
  };
  static void ExpectBox(const draw_obj::CDrawingObject& o, const Box& b, const char* what) {
    EXPECT_EQ(o.Kind, b.kind) << what;
    EXPECT_EQ(o.X, B(b.x)) << what;
    EXPECT_EQ(o.Y, B(b.y)) << what;
    EXPECT_EQ(o.Width, b.w) << what;
    EXPECT_EQ(o.Height, b.h) << what;
  }
  using S = draw_do::CShapeDialog;
};

// Rectangles are described by their corner and ellipses by their centre, so the dialog converts in
// both directions. The table checks the numbers shown and then what an OK without changes makes of
// them.
TEST_F(ObjectDialogs, ShapesShowTheirCornerOrCentreAndKeepTheirSizeOnOK) {
  struct Case {
    const char* what;
    std::uint8_t kind;
    std::uint32_t w, h;
    const char* shown[4];  // x, y, width or radius, height or second radius
    Box after;             // OK without changes
  };
  // Sides are shown one less than stored: 101 as 100, and 60 as 59. A circle at 200 and 100 wide
  // has its centre at 250 and the radius 50. A width of 101 also gives the radius 50, and OK
  // stores twice that, so the odd circle becomes 100 wide.
  const Case cases[] = {
      {"square of 101", draw_obj::kSquare, 101, 101, {"200", "300", "100", nullptr},
       {draw_obj::kSquare, 200, 300, 101, 101}},
      {"circle of 100", draw_obj::kCircle, 100, 100, {"250", "350", "50", nullptr},
       {draw_obj::kCircle, 200, 300, 100, 100}},
      {"odd circle", draw_obj::kCircle, 101, 101, {"250", "350", "50", nullptr},
       {draw_obj::kCircle, 200, 300, 100, 100}},
      {"rectangle", draw_obj::kRectangle, 60, 40, {"200", "300", "59", "39"},
       {draw_obj::kRectangle, 200, 300, 60, 40}},
      {"ellipse", draw_obj::kEllipse, 100, 60, {"250", "330", "50", "30"},
       {draw_obj::kEllipse, 200, 300, 100, 60}},
  };
  for (const Case& c : cases) {
    draw_obj::CDrawingObject* o = Selected(c.kind, 200, 300, c.w, c.h);
    RunDialog<S>(dv_sketch::cmObjectParameters, {[&c](S& d) {
                                                   for (int i = 0; i < 4; ++i) {
                                                     // A square or circle has one size, and the box for a
                                                     // second one does not exist. Its slot in the array
                                                     // is null and not merely disabled.
                                                     if (c.shown[i] == nullptr) {
                                                       EXPECT_EQ(d.Boxes[i], nullptr) << c.what;
                                                       continue;
                                                     }
                                                     ASSERT_NE(d.Boxes[i], nullptr) << c.what;
                                                     EXPECT_EQ(d.Boxes[i]->Text(), c.shown[i]) << c.what << " " << i;
                                                   }
                                                 },
                                                 [](S& d) { Press(d, d.OK); }});
    ExpectBox(*o, c.after, c.what);
  }
}

TEST_F(ObjectDialogs, TypedNumbersFollowTheUnitAndTheAxisDirection) {
  pic_->YAxisDown = 0;
  draw_obj::CDrawingObject* rect = Selected(draw_obj::kRectangle, 100, 300, 60, 40);
  RunDialog<S>(dv_sketch::cmObjectParameters, {[](S& d) {
                                                 // With the y axis growing upwards the stored 300 is
                                                 // shown as -300, and the typed -400 is stored as
                                                 // 400. The numbers use the same sign on the way in
                                                 // and out.
                                                 EXPECT_EQ(d.Boxes[1]->Text(), "-300");
                                                 ExpectGolden("dialog_object_rectangle", vtest::WindowImage(&d), 40, 0.02);
                                                 d.Boxes[1]->SetText("-400");
                                               },
                                               [](S& d) { Press(d, d.OK); }});
  EXPECT_EQ(rect->Y, B(400));
  pic_->YAxisDown = 1;
  pic_->Unit = draw_db::kUnitInches;
  draw_obj::CDrawingObject* square = Selected(draw_obj::kSquare, 0, 0, 255, 255);
  // 255 stored units are shown as 254, since one is subtracted, and that makes 2.54 inches. The
  // subtraction comes before the change of unit.
  RunDialog<S>(dv_sketch::cmObjectParameters, {[](S& d) { EXPECT_EQ(d.Boxes[2]->Text(), "2.54"); },
                                               [](S& d) { Press(d, d.Cancel); }});
  pic_->Unit = draw_db::kUnitCentimetres;
  RunDialog<S>(dv_sketch::cmObjectParameters, {[](S& d) { d.Boxes[2]->SetText("1"); },
                                               [](S& d) { Press(d, d.OK); }});
  EXPECT_EQ(square->Width, 40u);  // 39.37 rounded, plus one
  EXPECT_EQ(square->Height, 40u);
}

// The button copies one radius into the other box and nothing more; the kind of the object changes
// on OK. So both ways of leaving without OK must keep the ellipse.
TEST_F(ObjectDialogs, AnEllipseMadeACircleByItsWidthOnOKAlone) {
  draw_obj::CDrawingObject* o = Selected(draw_obj::kEllipse, 200, 300, 100, 60);
  auto even = [](S& d) {
    ASSERT_NE(d.ByWidth, nullptr);
    Pick(d, *d.ByWidth);
    EXPECT_EQ(d.Boxes[3]->Text(), "50");
  };
  RunDialog<S>(dv_sketch::cmObjectParameters, {even, [](S& d) { Press(d, d.Cancel); }});
  ExpectBox(*o, {draw_obj::kEllipse, 200, 300, 100, 60}, "Cancel");
  RunDialog<S>(dv_sketch::cmObjectParameters, {even, [](S& d) { Close(d); }});
  ExpectBox(*o, {draw_obj::kEllipse, 200, 300, 100, 60}, "close box");
  RunDialog<S>(dv_sketch::cmObjectParameters, {even, [](S& d) { Press(d, d.OK); }});
  // The centre stays at (250, 330): the corner moves up by 20.
  ExpectBox(*o, {draw_obj::kCircle, 200, 280, 100, 100}, "OK");
  // A rectangle made a square by its height.
  draw_obj::CDrawingObject* r = Selected(draw_obj::kRectangle, 10, 20, 60, 40);
  // Here the corner stays at (10, 20), unlike the ellipse, which keeps its centre and so moves its
  // corner. The height is shown as 39 and copied to the width; adding one again gives the square a
  // side of 40.
  RunDialog<S>(dv_sketch::cmObjectParameters, {[](S& d) {
                                                 Pick(d, *d.ByHeight);
                                                 EXPECT_EQ(d.Boxes[2]->Text(), "39");
                                               },
                                               [](S& d) { Press(d, d.OK); }});
  ExpectBox(*r, {draw_obj::kSquare, 10, 20, 40, 40}, "square by height");
}

// An outline makes sense in this dialog only together with a fill, so its box depends on the
// other. The object starts without a fill but with its outline flag set, the one combination that
// the dialog cannot show as it is.
TEST_F(ObjectDialogs, FillOutlineAndColoursReachTheObjectOnOKAlone) {
  draw_obj::CDrawingObject* o = Selected(draw_obj::kRectangle, 10, 20, 60, 40);
  o->FillOn = 0;
  o->OutlineOn = 1;
  const sk_cnst::TAttributes before = o->Attributes;
  vgr::TColor chosen = 0;
  auto edit = [&chosen](S& d) {
    EXPECT_FALSE(d.Fill->Checked());
    EXPECT_FALSE(d.Outline->Checked()) << "not shown without fill";
    EXPECT_TRUE(d.Outline->IsDisabled());
    Pick(d, *d.Fill);
    EXPECT_FALSE(d.Outline->IsDisabled());
    // The outline box opened unchecked, so it has to be ticked after the fill to store 1. Enabling
    // it does not bring back the stored flag.
    Pick(d, *d.Outline);
    const std::size_t ran = vtest::RunWithSteps<draw_db::CColorsDialog>(
        [&d] { Press(d, d.Colours); },
        {[&chosen](draw_db::CColorsDialog& c) {
           // The colour dialog is told that it works for an object and not for a page, so it has
           // the controls for the line.
           EXPECT_EQ(c.PaperMode, 0);
           chosen = ClickColour(c, *c.Colours, 6, 0);
         },
         [](draw_db::CColorsDialog& c) { Press(c, c.OK); }});
    EXPECT_EQ(ran, 2u);
    EXPECT_EQ(d.Record.InkColor, chosen);
  };
  RunDialog<S>(dv_sketch::cmObjectParameters, {edit, [](S& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(o->FillOn, 0);
  EXPECT_EQ(o->OutlineOn, 1);
  EXPECT_TRUE(SameAttributes(o->Attributes, before));
  RunDialog<S>(dv_sketch::cmObjectParameters, {edit, [](S& d) { Press(d, d.OK); }});
  EXPECT_EQ(o->FillOn, 1);
  EXPECT_EQ(o->OutlineOn, 1);
  EXPECT_EQ(o->Attributes.InkColor, chosen);
  // Without this check the test would also hold if the clicked cell happened to have the colour
  // the object already had.
  EXPECT_NE(chosen, before.InkColor);
}

// Two kinds with something beyond their box: a frame has a thickness in a fifth box, and a line
// has a direction. The line's box has no order of its ends, so the direction is worked out again
// from the four numbers on OK.
TEST_F(ObjectDialogs, AFrameKeepsItsThicknessAndALineItsDirection) {
  auto* frame = static_cast<draw_obj::CShadowFrameObject*>(Selected(draw_obj::kShadowFrame, 10, 20, 60, 40));
  frame->Extra = 6;
  // The thickness was set from outside the object, so its relative measures are brought up to date
  // with the size of the drawing before the dialog uses the object.
  frame->UpdateRelative(static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
  RunDialog<S>(dv_sketch::cmObjectParameters, {[](S& d) {
                                                 ASSERT_NE(d.Boxes[4], nullptr);
                                                 EXPECT_EQ(d.Boxes[4]->Text(), "6");
                                                 d.Boxes[4]->SetText("9");
                                               },
                                               [](S& d) { Press(d, d.OK); }});
  EXPECT_EQ(frame->Extra, 9u);
  ExpectBox(*frame, {draw_obj::kShadowFrame, 10, 20, 60, 40}, "frame");

  using L = draw_do::CLineDialog;
  auto* line = static_cast<draw_obj::CLineObject*>(Selected(draw_obj::kLine, 100, 200, 50, 30));
  line->Direction = 0;  // from (100, 230) to (150, 200)
  RunDialog<L>(dv_sketch::cmObjectParameters, {[](L& d) {
                                                 // The boxes show the two ends and not the corner and
                                                 // size. The line is 50 wide and 30 high at (100,
                                                 // 200), and with direction 0 it rises from the lower
                                                 // left end to the upper right one.
                                                 EXPECT_EQ(d.Boxes[0]->Text(), "100");
                                                 EXPECT_EQ(d.Boxes[1]->Text(), "230");
                                                 EXPECT_EQ(d.Boxes[2]->Text(), "150");
                                                 EXPECT_EQ(d.Boxes[3]->Text(), "200");
                                                 ExpectGolden("dialog_object_line", vtest::WindowImage(&d), 40, 0.02);
                                               },
                                               [](L& d) { Press(d, d.OK); }});
  EXPECT_EQ(line->Direction, 0);
  ExpectBox(*line, {draw_obj::kLine, 100, 200, 50, 30}, "line kept");
  // The start typed right of the end: the same segment, its ends swapped.
  RunDialog<L>(dv_sketch::cmObjectParameters, {[](L& d) {
                                                 // All four numbers are exchanged, which describes
                                                 // the same segment from its other end. The stored
                                                 // form starts at the left end, so the line comes out
                                                 // exactly as before.
                                                 d.Boxes[0]->SetText("150");
                                                 d.Boxes[1]->SetText("200");
                                                 d.Boxes[2]->SetText("100");
                                                 d.Boxes[3]->SetText("230");
                                               },
                                               [](L& d) { Press(d, d.OK); }});
  EXPECT_EQ(line->Direction, 0);
  ExpectBox(*line, {draw_obj::kLine, 100, 200, 50, 30}, "line swapped");
  // Now from the top left corner to the bottom right one.
  RunDialog<L>(dv_sketch::cmObjectParameters, {[](L& d) {
                                                 // The ends become (100, 200) and (150, 260): the
                                                 // left one is now the higher, so the direction turns
                                                 // to 1, and the height is 260 - 200 = 60.
                                                 d.Boxes[1]->SetText("200");
                                                 d.Boxes[3]->SetText("260");
                                               },
                                               [](L& d) { Press(d, d.OK); }});
  EXPECT_EQ(line->Direction, 1);
  ExpectBox(*line, {draw_obj::kLine, 100, 200, 50, 60}, "line turned");
  // Cancel keeps it.
  RunDialog<L>(dv_sketch::cmObjectParameters, {[](L& d) {
                                                 d.Boxes[0]->SetText("0");
                                                 Press(d, d.Cancel);
                                               }});
  ExpectBox(*line, {draw_obj::kLine, 100, 200, 50, 60}, "line Cancel");
}

// --- Point lists, arcs, texts and icons -------------------------------------------------------

// Types a text into a box as a person does: the box cleared, then the
// characters one key at a time (each sends its change).
void TypeInto(view::CView& top, vcont::CEditBox& box, const char* text) {
  // Gives the box the keyboard directly, without a click, which suits any dialog. Emptying the
  // text sends no change; each key after it does, so the dialog also sees the unfinished numbers,
  // such as 2 and 25 on the way to 250.
  box.Select();
  box.SetText("");
  // Key code 0 is sent with the character, so no character can be mistaken for a command key.
  for (const char* c = text; *c != '\0'; ++c) vtest::KeyPress(&top, 0, static_cast<std::uint8_t>(*c));
}
// A whole number put into a box at once, as a paste gives it: one change.
void PutInto(vcont::CEditBox& box, const char* text) {
  box.SetText(text);
  // SetText alone does not tell the dialog anything, so the change is reported by hand to the view
  // that the box reports to. It is meant for boxes whose change moves other numbers: typed key by
  // key, 250 would first be handled as 2 and as 25.
  vcont::SendNotification(vcont::ReportTarget(&box, box.Receiver), &box, vcont::ncTextChanged);
}

TEST(ObjectGeometry, CirclesAndEllipsesOfTheDialogs) {
  struct CircleCase {
    const char* what;
    double angle;
    std::int32_t x, y;
  };
  // Centre (200, 200), radius 100.
  const CircleCase circle[] = {
      {"0", 0, 300, 200}, {"90", 90, 200, 300}, {"-90", -90, 200, 100}, {"60", 60, 250, 287}, {"-60", -60, 250, 113},
      {"-30", -30, 287, 150}};
  for (const CircleCase& c : circle) {
    std::int32_t x = 0, y = 0;
    draw_do::PointOnCircle(200, 200, 100, c.angle, &x, &y, true, true);
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
  // The last argument chooses the coordinate that is used. By x the angle is the arc cosine of 50
  // / 100, which is 60, and the other coordinate gives the sign alone: below the centre it is 60,
  // above it -60.
  EXPECT_DOUBLE_EQ(draw_do::AngleFromCoordinate(200, 200, 100, 250, 300, true), 60.0);
  EXPECT_DOUBLE_EQ(draw_do::AngleFromCoordinate(200, 200, 100, 250, 100, true), -60.0);
  // By y the angle is the arc sine of -50 / 100, so -30. The x passed is 0, far to the left of the
  // centre, and has no influence: the result is the angle on the right half.
  EXPECT_NEAR(draw_do::AngleFromCoordinate(200, 200, 100, 0, 150, false), -30.0, 1e-9);
  EXPECT_NEAR(draw_do::AngleFromCoordinate(200, 200, 100, 0, 250, false), 30.0, 1e-9);
  // With a radius of 0 the ratio cannot be formed, and the answer is 0 instead of a value that is
  // not a number.
  EXPECT_EQ(draw_do::AngleFromCoordinate(200, 200, 0, 250, 250, true), 0.0) << "no radius";
  EXPECT_DOUBLE_EQ(draw_do::PointAngle(200, 200, 300, 200), 0.0);
  // This one takes both coordinates into account, so it tells all four quarters apart: a point up
  // and to the left is at -135, one down and to the left at 135.
  EXPECT_DOUBLE_EQ(draw_do::PointAngle(200, 200, 100, 100), -135.0);
  EXPECT_DOUBLE_EQ(draw_do::PointAngle(200, 200, 100, 300), 135.0);
  EXPECT_EQ(draw_do::PointAngle(200, 200, 200, 200), 0.0) << "the centre itself";
  // The ellipse of the box (100, 100, 200, 100): centre (200, 150), radii
  // 100 and 50.
  const CircleCase ellipse[] = {{"0", 0, 300, 150}, {"90", 90, 200, 200}, {"180", 180, 100, 150}, {"-90", -90, 200, 101}};
  for (const CircleCase& c : ellipse) {
    std::int32_t x = 0, y = 0;
    draw_do::PointOnEllipse(200, 150, 100, 50, c.angle, &x, &y);
    EXPECT_EQ(x, c.x) << "ellipse " << c.what;
    EXPECT_EQ(y, c.y) << "ellipse " << c.what;
  }
  std::int32_t y = 170;
  // The y passed in is used to choose the half of the ellipse and is then replaced. At the
  // centre's x, 170 lies below 150 and becomes 200, while 120 lies above it and becomes 100.
  draw_do::FitToEllipse(200, 200, 150, 100, 50, &y);
  EXPECT_EQ(y, 200) << "below the centre it stays below";
  y = 120;
  draw_do::FitToEllipse(200, 200, 150, 100, 50, &y);
  EXPECT_EQ(y, 100);
  y = 170;
  // Beyond the ellipse there is no point with this x, so y is left as it is. The edge itself, x
  // 300, is treated in the same way and does not become 150.
  draw_do::FitToEllipse(350, 200, 150, 100, 50, &y);
  EXPECT_EQ(y, 170) << "outside the ellipse";
  draw_do::FitToEllipse(300, 200, 150, 100, 50, &y);
  EXPECT_EQ(y, 170) << "at its edge";
}

class PointDialogs : public ObjectDialogs {
 protected:
  // Builds an object from plain coordinates, adds it to the drawing and selects it. The list must
  // not be empty, because its last point is also used to finish the shape.
  draw_obj::CPointListObject* PointList(std::uint8_t kind, std::vector<std::pair<std::int32_t, std::int32_t>> points) {
    auto* o = static_cast<draw_obj::CPointListObject*>(draw_obj::CreateObject(kind));
    o->Kind = kind;
    o->Attributes = pic_->Attributes;
    for (const auto& [x, y] : points) o->AppendPoint(B(x), B(y));
    o->SetFromPoints(B(points.back().first), B(points.back().second), 0, 0);
    o->UpdateRelative(static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
    pic_->AppendObject(o);
    pic_->Selected = o;
    return o;
  }
  static std::vector<std::string> Entries(const vcont::CListBox& list) {
    std::vector<std::string> out;
    // The entries of these lists are numbered from 1 up to and including the last index, unlike
    // the rows that ClickEntry counts from 0.
    for (std::int32_t i = 1; i <= list.GetLastIndex(); ++i) out.push_back(list.GetString(i));
    return out;
  }
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> Vertices(const draw_obj::CPointListObject& o) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    // The points are brought back to plain coordinates by subtracting the value that 0 is stored
    // as, so the expected lists can be written with the same numbers that PointList was given.
    for (std::uint32_t i = 0; i < o.PointCount; ++i) out.emplace_back(o.Points[i].x - B(0), o.Points[i].y - B(0));
    return out;
  }
  using P = draw_do::CPolylineDialog;
  using N = draw_do::CRegularPolygonDialog;
};

// The two lists show one vertex in two halves, so their selections have to move together, and the
// boxes always edit the selected entry. All changes stay in the dialog's own lists until OK writes
// them to the object.
TEST_F(PointDialogs, TheVertexListsEditAddInsertAndDeleteVerticesOnOKAlone) {
  draw_obj::CPointListObject* o =
      PointList(draw_obj::kPolygon, {{10, 20}, {110, 20}, {110, 120}, {60, 150}, {10, 120}});
  const auto before = Vertices(*o);
  auto shown = [](P& d) {
    EXPECT_EQ(d.CountLabel->Text(), std::string("5") + " vrcholů"_cz);
    EXPECT_EQ(Entries(*d.XList), (std::vector<std::string>{"10", "110", "110", "60", "10"}));
    EXPECT_EQ(Entries(*d.YList), (std::vector<std::string>{"20", "20", "120", "150", "120"}));
    EXPECT_EQ(d.XBox->Text(), "10");
    EXPECT_EQ(d.YBox->Text(), "20");
    ASSERT_NE(d.Fill, nullptr) << "a polygon has the outline group";
  };
  // Selecting entry 3 of the y list selects it in the x list and loads the
  // boxes; typing an x edits that entry at once. Cancel keeps the polygon.
  RunDialog<P>(dv_sketch::cmObjectParameters, {shown,
                                               [](P& d) {
                                                 ExpectGolden("dialog_object_polygon", vtest::WindowImage(&d), 40, 0.02);
                                                 // Row 2 counted from 0 is entry 3 counted from 1.
                                                 // The click is made in the y list, and the x list
                                                 // and both boxes must follow.
                                                 ClickEntry(d, *d.YList, 2);
                                                 EXPECT_EQ(d.XList->GetSelIndex(), 3);
                                                 EXPECT_EQ(d.XBox->Text(), "110");
                                                 EXPECT_EQ(d.YBox->Text(), "120");
                                                 TypeInto(d, *d.XBox, "130");
                                                 EXPECT_EQ(d.XList->GetString(3), "130");
                                               },
                                               [](P& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(Vertices(*o), before);
  // The same edit confirmed moves vertex 3 and keeps the array's length.
  RunDialog<P>(dv_sketch::cmObjectParameters, {[](P& d) {
                                                 ClickEntry(d, *d.YList, 2);
                                                 TypeInto(d, *d.XBox, "130");
                                               },
                                               [](P& d) { Press(d, d.OK); }});
  EXPECT_EQ(o->PointCount, 5);
  EXPECT_EQ(Vertices(*o)[2], (std::pair<std::uint32_t, std::uint32_t>{130, 120}));
  // The x values now run from 10 to 130, which makes the width 120. It was 100 before, so the
  // object works out its box again from the new points.
  EXPECT_EQ(o->Width, 120u) << "the box follows the vertices";
  // "Vlož" with entry 2 selected puts the boxes' vertex there; "Přidej"
  // appends one; "Smaž" deletes the selected one.
  RunDialog<P>(dv_sketch::cmObjectParameters,
               {[](P& d) {
                  ClickEntry(d, *d.XList, 1);
                  // The entry is selected while the boxes are typed into, so it is itself changed
                  // to (70, 5) before the insertion. Afterwards that vertex exists twice: the new
                  // one as entry 2 and the edited one pushed down to 3.
                  TypeInto(d, *d.XBox, "70");
                  TypeInto(d, *d.YBox, "5");
                  Press(d, d.Insert);
                  EXPECT_EQ(d.XList->GetSelIndex(), 2);
                  EXPECT_EQ(d.XList->GetString(2), "70");
                  EXPECT_EQ(d.YList->GetString(2), "5");
                  EXPECT_EQ(d.XList->GetString(3), "70") << "the old entry 2 was edited by typing";
                  EXPECT_EQ(d.YList->GetString(3), "5");
                  // A third vertex (70, 5) is appended from the same boxes and selected as entry
                  // 7. Five vertices, one inserted and one added make the seven of the label.
                  Press(d, d.Add);
                  EXPECT_EQ(d.XList->GetSelIndex(), 7);
                  EXPECT_EQ(d.CountLabel->Text(), std::string("7") + " vrcholů"_cz);
                  // Home in the list (which shows its last entries now).
                  d.XList->Select();
                  vtest::KeyPress(&d, vcore::VK_HOME, 0);
                  EXPECT_EQ(d.YList->GetSelIndex(), 1);
                  // The first vertex, (10, 20), goes and the selection stays on entry 1, which now
                  // holds its successor. The boxes are loaded from it, so that further typing
                  // edits what is selected.
                  Press(d, d.Delete);
                  EXPECT_EQ(d.XList->GetSelIndex(), 1);
                  EXPECT_EQ(d.XList->GetString(1), "70") << "the entry that followed";
                  EXPECT_EQ(d.XBox->Text(), "70");
                  EXPECT_EQ(d.Count, 6);
                },
                [](P& d) { Press(d, d.OK); }});
  ASSERT_EQ(o->PointCount, 6);
  EXPECT_EQ(Vertices(*o), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                              {70, 5}, {70, 5}, {130, 120}, {60, 150}, {10, 120}, {70, 5}}));
}

// Three vertices are the fewest this dialog lets an object have, also for an open line. The stored
// 100 is shown as 2.54 and read back as 100, so OK must not move any point.
TEST_F(PointDialogs, ATriangleKeepsItsVerticesAndCentimetresRoundTrip) {
  pic_->Unit = draw_db::kUnitCentimetres;
  draw_obj::CPointListObject* o = PointList(draw_obj::kPolyline, {{100, 0}, {200, 0}, {100, 100}});
  RunDialog<P>(dv_sketch::cmObjectParameters, {[](P& d) {
                                                 EXPECT_EQ(d.Fill, nullptr) << "a polyline has no outline group";
                                                 EXPECT_EQ(Entries(*d.XList),
                                                           (std::vector<std::string>{"2.54", "5.08", "2.54"}));
                                                 EXPECT_EQ(d.XBox->Text(), "2.54");
                                                 // The button is pressed with three vertices left and
                                                 // has no effect; the count and the list both stay at
                                                 // 3.
                                                 Press(d, d.Delete);
                                                 EXPECT_EQ(d.Count, 3) << "three stay";
                                                 EXPECT_EQ(d.XList->GetLastIndex(), 3);
                                               },
                                               [](P& d) { Press(d, d.OK); }});
  EXPECT_EQ(Vertices(*o), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{100, 0}, {200, 0}, {100, 100}}));
  // The close box is Cancel after an addition.
  RunDialog<P>(dv_sketch::cmObjectParameters, {[](P& d) {
                                                 Press(d, d.Add);
                                                 EXPECT_EQ(d.Count, 4);
                                                 Close(d);
                                               }});
  EXPECT_EQ(o->PointCount, 3);
}

// The vertex, the rotation and the radius describe the same thing, so a change of one is worked
// into the others at once. The first run follows these changes and cancels; the second checks what
// OK writes to the object.
TEST_F(PointDialogs, TheNgonsVertexFollowsTheRotationTheRadiusAndTheTypedCoordinates) {
  auto* o = static_cast<draw_obj::CPointListObject*>(draw_obj::CreateObject(draw_obj::kNgon));
  o->Kind = draw_obj::kNgon;
  o->Attributes = pic_->Attributes;
  // The number of vertices has to be set before SetFromPoints, which builds them from the first
  // vertex at (300, 200) and the centre at (200, 200). The radius is therefore 100 and the box
  // begins at x 100 and is 200 wide.
  o->PointCount = 5;
  o->SetFromPoints(B(300), B(200), B(200), B(200));
  o->UpdateRelative(static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
  pic_->AppendObject(o);
  pic_->Selected = o;
  ASSERT_EQ(o->X, B(100));
  ASSERT_EQ(o->Width, 200u);
  auto vertex = [](N& d, const char* x, const char* y, const char* what) {
    EXPECT_EQ(d.VertexX->Text(), x) << what;
    EXPECT_EQ(d.VertexY->Text(), y) << what;
  };
  RunDialog<N>(dv_sketch::cmObjectParameters,
               {[&vertex](N& d) {
                  EXPECT_EQ(d.CentreX->Text(), "200");
                  EXPECT_EQ(d.CentreY->Text(), "200");
                  EXPECT_EQ(d.Radius->Text(), "100");
                  vertex(d, "300", "200", "opened");
                  EXPECT_EQ(d.Rotation->Text(), "0");
                  ExpectGolden("dialog_object_ngon", vtest::WindowImage(&d), 40, 0.02);
                  TypeInto(d, *d.Rotation, "90");
                  vertex(d, "200", "300", "rotation 90");
                  TypeInto(d, *d.Radius, "50");
                  vertex(d, "200", "250", "radius 50");
                  TypeInto(d, *d.Radius, "100");
                  // The vertex is at the bottom, (200, 300), when x becomes 250. The arc cosine of
                  // 50 / 100 is 60 degrees, positive because the vertex lies below the centre, and
                  // y is then set to 287 to stay on the circle.
                  PutInto(*d.VertexX, "250");
                  EXPECT_EQ(d.Rotation->Text(), "60");
                  vertex(d, "250", "287", "x 250 below");
                  // Now y leads: 50 above the centre gives -30 degrees, and x is moved to 287. The
                  // coordinate that was changed last is kept and the other one follows.
                  PutInto(*d.VertexY, "150");
                  EXPECT_EQ(d.Rotation->Text(), "-30");
                  vertex(d, "287", "150", "y 150");
                  // Turned to the top first, the same x of 250 must give -60 and not 60. The half
                  // in which the vertex lies decides between the two points that have this x.
                  TypeInto(d, *d.Rotation, "-90");
                  PutInto(*d.VertexX, "250");
                  EXPECT_EQ(d.Rotation->Text(), "-60");
                  vertex(d, "250", "113", "x 250 above");
                  // The arrow past 180 wraps.
                  d.Rotation->SetValue(180);
                  d.Rotation->CountUp();
                  EXPECT_EQ(d.Rotation->value, -180.0);
                  TypeInto(d, *d.Vertices, "25");
                  EXPECT_FALSE(d.Vertices->ValidateText()) << "3 .. 20 only";
                  TypeInto(d, *d.Vertices, "7");
                },
                [](N& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(o->PointCount, 5);
  // The rotation, radius and count were all changed in the dialog, and the object still has its
  // first vertex at (300, 200).
  EXPECT_EQ(o->Points[0].x, B(300));
  RunDialog<N>(dv_sketch::cmObjectParameters, {[](N& d) {
                                                 TypeInto(d, *d.CentreX, "300");
                                                 TypeInto(d, *d.Rotation, "90");
                                                 TypeInto(d, *d.Vertices, "7");
                                               },
                                               [](N& d) { Press(d, d.OK); }});
  EXPECT_EQ(o->PointCount, 7);
  EXPECT_EQ(o->X, B(200));
  EXPECT_EQ(o->Y, B(100));
  EXPECT_EQ(o->Width, 200u);
  EXPECT_EQ(o->Height, 200u);
  EXPECT_EQ(o->Radius, 100u);
  // The list of points is built again for the new count; its length has to agree with the count,
  // as drawing goes by both.
  ASSERT_EQ(o->Points.size(), 7u);
  EXPECT_EQ(o->Points[0].x, B(300));
  // The centre moved to x 300 and the rotation is 90, so the first vertex lies straight below it:
  // (300, 200 + 100).
  EXPECT_EQ(o->Points[0].y, B(300));
}

class ArcDialogs : public ObjectDialogs {
 protected:
  // The box (100, 100, 200, 100) has its centre at (200, 150) and the radii 100 and 50. The arc
  // starts at the lowest point and ends at the highest one, which are the angles 90 and -90.
  draw_obj::CArcObject* Arc(std::uint8_t kind) {
    auto* o = static_cast<draw_obj::CArcObject*>(Selected(kind, 100, 100, 200, 100));
    o->StartX = B(200);
    o->StartY = B(200);
    o->EndX = B(200);
    o->EndY = B(100);
    o->UpdateRelative(static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
    return o;
  }
  using A = draw_do::CArcDialog;
  static void Ends(A& d, const char* sx, const char* sy, const char* ex, const char* ey, const char* what) {
    EXPECT_EQ(d.Boxes[A::bStartX]->Text(), sx) << what;
    EXPECT_EQ(d.Boxes[A::bStartY]->Text(), sy) << what;
    EXPECT_EQ(d.Boxes[A::bEndX]->Text(), ex) << what;
    EXPECT_EQ(d.Boxes[A::bEndY]->Text(), ey) << what;
  }
};

// An end of the arc is given either by its position or by its angle, and one of the two groups of
// boxes is always disabled. The disabled group still shows numbers, which follow those being
// typed.
TEST_F(ArcDialogs, PositionsAndAnglesFollowEachOtherAndTheModeMovesTheControls) {
  draw_obj::CArcObject* o = Arc(draw_obj::kArc);
  RunDialog<A>(dv_sketch::cmObjectParameters,
               {[](A& d) {
                  EXPECT_EQ(d.Boxes[A::bCentreX]->Text(), "200");
                  EXPECT_EQ(d.Boxes[A::bCentreY]->Text(), "150");
                  EXPECT_EQ(d.Boxes[A::bRadiusX]->Text(), "100");
                  EXPECT_EQ(d.Boxes[A::bRadiusY]->Text(), "50");
                  EXPECT_EQ(d.Boxes[A::bStartAngle]->Text(), "90");
                  EXPECT_EQ(d.Boxes[A::bEndAngle]->Text(), "-90");
                  EXPECT_TRUE(d.ByPosition->Checked());
                  EXPECT_FALSE(d.Boxes[A::bStartAngle]->enabled) << "the angles start disabled";
                  EXPECT_EQ(d.Fill, nullptr) << "an arc has no outline group";
                  ExpectGolden("dialog_object_arc", vtest::WindowImage(&d), 40, 0.02);
                  // A typed start x below the centre moves the start's y onto
                  // the ellipse, outside the ellipse nothing moves.
                  d.Boxes[A::bStartY]->SetText("170");
                  TypeInto(d, *d.Boxes[A::bStartX], "200");
                  EXPECT_EQ(d.Boxes[A::bStartY]->Text(), "200");
                  EXPECT_EQ(d.Boxes[A::bStartAngle]->Text(), "90");
                  TypeInto(d, *d.Boxes[A::bStartX], "350");
                  EXPECT_EQ(d.Boxes[A::bStartY]->Text(), "200");
                },
                [](A& d) {
                  // The height and the button's place are kept from before the switch, so the test
                  // checks the movement of 15 pixels and does not depend on the layout as such.
                  const std::int32_t tall = d.Rect.h, okY = d.OK->Rect.y;
                  Pick(d, *d.ByAngle);
                  EXPECT_TRUE(d.Boxes[A::bStartAngle]->enabled);
                  EXPECT_FALSE(d.Boxes[A::bStartX]->enabled);
                  EXPECT_TRUE(d.Boxes[A::bStartX]->IsDisabled());
                  EXPECT_EQ(d.Rect.h, tall - 15);
                  EXPECT_EQ(d.OK->Rect.y, okY - 15);
                  const struct {
                    const char* angle;
                    const char* x;
                    const char* y;
                  } angles[] = {{"0", "300", "150"}, {"90", "200", "200"}, {"180", "100", "150"}, {"-90", "200", "101"}};
                  for (const auto& a : angles) {
                    TypeInto(d, *d.Boxes[A::bStartAngle], a.angle);
                    EXPECT_EQ(d.Boxes[A::bStartX]->Text(), a.x) << a.angle;
                    EXPECT_EQ(d.Boxes[A::bStartY]->Text(), a.y) << a.angle;
                  }
                  // A new radius keeps both angles.
                  TypeInto(d, *d.Boxes[A::bStartAngle], "0");
                  TypeInto(d, *d.Boxes[A::bRadiusX], "50");
                  // The start at 0 degrees moves in from 300 to 250 with the smaller radius. The
                  // end had y 100 when the dialog opened and has 101 now, as it is calculated
                  // again from its angle.
                  Ends(d, "250", "150", "200", "101", "radius x 50");
                  Pick(d, *d.ByPosition);
                  EXPECT_EQ(d.Rect.h, tall) << "back to its height";
                  EXPECT_EQ(d.OK->Rect.y, okY);
                  Pick(d, *d.ByAngle);
                },
                [](A& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(o->Width, 200u);
  // The modes were switched and both kinds of numbers changed, and Cancel still leaves the arc's
  // own points alone.
  EXPECT_EQ(o->StartY, B(200));
  // OK in angle mode stores ends on the ellipse, whatever the positions
  // were typed to before.
  RunDialog<A>(dv_sketch::cmObjectParameters, {[](A& d) {
                                                 // The positions are set without a report, so the
                                                 // start angle still reads 90. In angle mode it is
                                                 // the angle that counts: the start is stored at
                                                 // (200, 200) and the numbers 260 and 190 are
                                                 // dropped.
                                                 d.Boxes[A::bStartX]->SetText("260");
                                                 d.Boxes[A::bStartY]->SetText("190");
                                                 Pick(d, *d.ByAngle);
                                                 TypeInto(d, *d.Boxes[A::bEndAngle], "-90");
                                               },
                                               [](A& d) { Press(d, d.OK); }});
  EXPECT_EQ(o->StartX, B(200));
  EXPECT_EQ(o->StartY, B(200));
  EXPECT_EQ(o->EndX, B(200));
  EXPECT_EQ(o->EndY, B(100)) << "-90 gives 101, which the arc puts onto its ellipse";
  EXPECT_EQ(o->X, B(100));
  EXPECT_EQ(o->Height, 100u);
}

// A sector has a surface, so it also gets the group with the fill and outline switches. That group
// stands below the boxes and has to move with them when the mode changes.
TEST_F(ArcDialogs, ASectorsSwitchesAndItsPositionsOnOK) {
  draw_obj::CArcObject* o = Arc(draw_obj::kSector);
  o->FillOn = 0;
  RunDialog<A>(dv_sketch::cmObjectParameters, {[](A& d) {
                                                 ASSERT_NE(d.Fill, nullptr);
                                                 EXPECT_TRUE(d.Outline->IsDisabled());
                                                 ExpectGolden("dialog_object_sector", vtest::WindowImage(&d), 40, 0.02);
                                                 const std::int32_t groupY = d.Fill->Owner->Rect.y;
                                                 Pick(d, *d.ByAngle);
                                                 EXPECT_EQ(d.Fill->Owner->Rect.y, groupY - 15) << "the group moves too";
                                                 Pick(d, *d.ByPosition);
                                                 Pick(d, *d.Fill);
                                                 // The end was at the top, so it stays on the upper
                                                 // half: at x 250 the height is 50 times the square
                                                 // root of 0.75, about 43.3, and 150 - 43.3 is
                                                 // rounded to 107.
                                                 TypeInto(d, *d.Boxes[A::bEndX], "250");
                                                 EXPECT_EQ(d.Boxes[A::bEndY]->Text(), "107");
                                               },
                                               [](A& d) { Press(d, d.OK); }});
  EXPECT_EQ(o->FillOn, 1);
  EXPECT_EQ(o->EndX, B(250));
  EXPECT_EQ(o->EndY, B(107));
}

// Places texts by their anchor. The alignment says where the text's box lies relative to that
// point, and the tests check which edge stays when the text, the font or the alignment changes.
class TextDialogs : public ObjectDialogs {
 protected:
  draw_obj::CTextObject* Text(const char* text, std::uint32_t align, std::int32_t ax, std::int32_t ay) {
    auto* o = static_cast<draw_obj::CTextObject*>(draw_obj::CreateObject(draw_obj::kText));
    o->Attributes = pic_->Attributes;
    // The copied attributes carry the drawing's font handle. It is cleared first, so that SetFont
    // starts from an object that holds no font and gives it one of its own.
    o->Attributes.Font = nullptr;
    o->SetFont(vgr::DefaultFont());
    o->Attributes.TextAlign = align;
    std::snprintf(o->Text, sizeof o->Text, "%s", text);
    // The place is worked out from the font, the alignment and the text, so these have to be set
    // before it.
    o->SetFromPoints(0, 0, B(ax), B(ay));
    o->UpdateRelative(static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
    pic_->AppendObject(o);
    pic_->Selected = o;
    return o;
  }
  using T = draw_do::CTextDialog;
};

TEST_F(TextDialogs, TheAnchorStaysWhenTheAlignmentOrTheTextChanges) {
  draw_obj::CTextObject* o = Text("Tlak", vgr::tjLeft | vgr::tjTop, 100, 200);
  ASSERT_EQ(o->X, B(100));
  ASSERT_EQ(o->Y, B(200));
  // The width is measured and not written as a number, because it depends on the font. The
  // expected positions below are all derived from it.
  const std::uint32_t w = o->Width;
  RunDialog<T>(dv_sketch::cmObjectParameters, {[](T& d) {
                                                 EXPECT_EQ(d.AnchorX->Text(), "100");
                                                 EXPECT_EQ(d.AnchorY->Text(), "200");
                                                 EXPECT_EQ(d.TextBox->Text(), "Tlak");
                                                 EXPECT_EQ(d.Horizontal->GetValue(), 1u) << "vlevo";
                                                 EXPECT_EQ(d.Vertical->GetValue(), 1u) << "nahoru";
                                                 ExpectGolden("dialog_object_text", vtest::WindowImage(&d), 40, 0.02);
                                                 d.Horizontal->SetValue(4);  // "na střed"
                                               },
                                               [](T& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(o->X, B(100));
  EXPECT_EQ(o->Attributes.TextAlign, vgr::tjLeft | vgr::tjTop);
  RunDialog<T>(dv_sketch::cmObjectParameters, {[](T& d) { Pick(d, *d.HorizontalButtons[2]); },
                                               [](T& d) { Press(d, d.OK); }});
  EXPECT_EQ(o->Attributes.TextAlign, vgr::tjCenter | vgr::tjTop);
  // The anchor at 100 is now the middle of the text, so the left edge moves by half the width to
  // 100 - w / 2. The anchor itself has not been edited.
  EXPECT_EQ(o->X, B(100 - static_cast<std::int32_t>(w / 2))) << "the centre at the anchor";
  // Right and on the baseline: reopened unchanged, its word stays 8 + 32;
  // added characters grow it to the left.
  draw_obj::CTextObject* r = Text("Tlak", vgr::tjRight | vgr::tjBaseline, 400, 300);
  // For a right-aligned text the fixed edge is the sum of the corner and the width. It is kept
  // here because both parts change when the text grows.
  const std::uint32_t right = r->X + r->Width;
  RunDialog<T>(dv_sketch::cmObjectParameters, {[](T& d) {
                                                 EXPECT_EQ(d.Horizontal->GetValue(), 2u) << "vpravo";
                                                 EXPECT_EQ(d.Vertical->GetValue(), 4u) << "na linku";
                                               },
                                               [](T& d) { Press(d, d.OK); }});
  EXPECT_EQ(r->Attributes.TextAlign, 8u + 32u);
  EXPECT_EQ(r->X + r->Width, right);
  RunDialog<T>(dv_sketch::cmObjectParameters, {[](T& d) { TypeInto(d, *d.TextBox, "Tlak v kotli"); },
                                               [](T& d) { Press(d, d.OK); }});
  EXPECT_STREQ(r->Text, "Tlak v kotli");
  EXPECT_GT(r->Width, w);
  EXPECT_EQ(r->X + r->Width, right) << "the right edge stays";
  // Left aligned, the left edge stays.
  draw_obj::CTextObject* l = Text("Tlak", vgr::tjLeft | vgr::tjTop, 50, 50);
  RunDialog<T>(dv_sketch::cmObjectParameters, {[](T& d) { TypeInto(d, *d.TextBox, "Tlak v kotli"); },
                                               [](T& d) { Press(d, d.OK); }});
  EXPECT_EQ(l->X, B(50));
  // The same text in the same font has the same width, whichever edge it was held by.
  EXPECT_EQ(l->Width, r->Width);
}

// The dialog keeps a font chosen in it apart from the object's until OK. The test chooses once and
// cancels, then chooses again and confirms; the font's height tells which font the object has.
TEST_F(TextDialogs, AFontChosenAndCancelledLeavesTheObjectsFontAndTheTextIsBounded) {
  draw_obj::CTextObject* o = Text("Teplota", vgr::tjLeft | vgr::tjTop, 100, 100);
  const std::string script = testing::TempDir() + "/text_font_answers.txt";
  {
    std::ofstream out(script);
    // One line of answers for each time the font dialog is opened: the first is used up by the
    // cancelled run and the second by the confirmed one.
    out << "Liberation Sans, 20, bold\nLiberation Sans, 24, normal\n";
  }
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  vgr::TFontInfoEx before;
  ASSERT_TRUE(vgr::GetFontInfoEx(o->Attributes.Font, before));
  RunDialog<T>(dv_sketch::cmObjectParameters, {[](T& d) {
                                                 Press(d, d.Fonts);
                                                 EXPECT_NE(d.ChosenFont, nullptr);
                                                 EXPECT_EQ(d.Record.Font, d.ChosenFont);
                                               },
                                               [](T& d) { Press(d, d.Cancel); }});
  vgr::TFontInfoEx after;
  // The call has to succeed as well as give the old height: dropping the chosen font on Cancel
  // must not release the font that the object is using.
  ASSERT_TRUE(vgr::GetFontInfoEx(o->Attributes.Font, after));
  EXPECT_EQ(after.Height, before.Height) << "Cancel keeps the font";
  const std::uint32_t h = o->Height;
  RunDialog<T>(dv_sketch::cmObjectParameters, {[](T& d) {
                                                 Press(d, d.Fonts);
                                                 // 300 characters are more than the object can hold,
                                                 // so the box itself cuts the text to kTextHigh, and
                                                 // the object then stores a string of exactly that
                                                 // length.
                                                 const std::string longest(300, 'x');
                                                 d.TextBox->SetText(longest.c_str());
                                                 EXPECT_EQ(d.TextBox->Text().size(), draw_obj::kTextHigh);
                                               },
                                               [](T& d) { Press(d, d.OK); }});
  unsetenv("QK_DIALOG_ANSWERS");
  ASSERT_TRUE(vgr::GetFontInfoEx(o->Attributes.Font, after));
  EXPECT_NE(after.Height, before.Height) << "OK gives the object the chosen font";
  EXPECT_GT(o->Height, h);
  EXPECT_EQ(std::strlen(o->Text), draw_obj::kTextHigh);
}

// Each test gets a folder of its own for icon files and for the script that answers the file
// dialog.
class IconDialogs : public ObjectDialogs {
 protected:
  void SetUp() override {
    ObjectDialogs::SetUp();
    folder_ = testing::TempDir() + "/icon_dialog_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // The variable would point to a script in the folder that is about to be removed, so it is
    // cleared first. The error code keeps a failed removal from throwing out of TearDown.
    unsetenv("QK_DIALOG_ANSWERS");
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    ObjectDialogs::TearDown();
  }
  // An icon file of a side x side picture in one colour.
  std::string IconFile(const char* name, int side, QRgb colour) {
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(colour);
    const std::vector<std::uint8_t> bytes = icf::EncodeIcon(picture);
    const std::string path = folder_ + "/" + name;
    // The stream is closed at the end of the statement, so the file is complete when its path is
    // returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  void Answers(const std::vector<std::string>& lines) {
    const std::string script = folder_ + "/answers.txt";
    std::ofstream out(script);
    for (const std::string& l : lines) out << l << "\n";
    // The script has to be closed before it is announced, as its lines may still be in the
    // stream's buffer. Each call replaces the earlier answers.
    out.close();
    setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  }
  draw_obj::CIconObject* Icon(const std::string& file) {
    auto* o = static_cast<draw_obj::CIconObject*>(draw_obj::CreateObject(draw_obj::kIcon));
    // With an empty path the object is left without a picture, a state the dialog must handle.
    // Otherwise the picture is loaded before the object is placed, as its size gives the object's
    // extent.
    if (!file.empty()) o->SetIconData(sketch_test::ReadFile(file));
    o->SetFromPoints(B(40), B(60), 0, 0);
    o->UpdateRelative(static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
    pic_->AppendObject(o);
    pic_->Selected = o;
    return o;
  }
  std::string folder_;
  using I = draw_do::CIconDialog;
};

TEST_F(IconDialogs, TheChosenIconIsTheDialogsUntilOK) {
  // Three different sizes, so that the width alone tells which picture is in the preview or in the
  // object.
  const std::string red = IconFile("red.ico", 16, qRgb(255, 0, 0)), blue = IconFile("blue.ico", 24, qRgb(0, 0, 255)),
                    green = IconFile("green.ico", 32, qRgb(0, 160, 0));
  draw_obj::CIconObject* o = Icon(red);
  const std::vector<std::uint8_t> redBytes = o->IconData;
  ASSERT_FALSE(redBytes.empty());
  // OK without a choice moves it only.
  RunDialog<I>(dv_sketch::cmObjectParameters, {[](I& d) {
                                                 EXPECT_EQ(d.XBox->Text(), "40");
                                                 EXPECT_NE(d.Preview->Icon(), nullptr);
                                                 ExpectGolden("dialog_object_icon", vtest::WindowImage(&d), 40, 0.02);
                                                 TypeInto(d, *d.XBox, "90");
                                               },
                                               [](I& d) { Press(d, d.OK); }});
  EXPECT_EQ(o->X, B(90));
  // The bytes are compared with a copy taken before the run, which shows that OK without a choice
  // does not write the picture anew in another form.
  EXPECT_EQ(o->IconData, redBytes);
  // Chosen and cancelled: the object keeps its picture.
  Answers({blue});
  RunDialog<I>(dv_sketch::cmObjectParameters, {[](I& d) { Press(d, d.Choose); }, [](I& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(o->IconData, redBytes);
  EXPECT_EQ(o->Width, 16u);
  // Chosen twice: the second one counts.
  Answers({blue, green});
  RunDialog<I>(dv_sketch::cmObjectParameters, {[](I& d) {
                                                 Press(d, d.Choose);
                                                 // The preview changes with each choice, before OK:
                                                 // 24 pixels after the first file and 32 after the
                                                 // second.
                                                 std::int32_t w = 0, h = 0;
                                                 vgr::GetIconSize(d.Preview->Icon(), w, h);
                                                 EXPECT_EQ(w, 24);
                                                 Press(d, d.Choose);
                                                 vgr::GetIconSize(d.Preview->Icon(), w, h);
                                                 EXPECT_EQ(w, 32);
                                               },
                                               [](I& d) { Press(d, d.OK); }});
  // The object stores the chosen file's bytes as they are, and its width follows the new picture.
  EXPECT_EQ(o->IconData, sketch_test::ReadFile(green));
  EXPECT_EQ(o->Width, 32u);
  // An object without a picture shows none and takes one on OK.
  draw_obj::CIconObject* empty = Icon("");
  Answers({blue});
  RunDialog<I>(dv_sketch::cmObjectParameters, {[](I& d) {
                                                 EXPECT_EQ(d.Preview->Icon(), nullptr);
                                                 Press(d, d.Choose);
                                                 EXPECT_NE(d.Preview->Icon(), nullptr);
                                               },
                                               [](I& d) { Press(d, d.OK); }});
  EXPECT_EQ(empty->IconData, sketch_test::ReadFile(blue));
  EXPECT_NE(empty->Icon, nullptr);
}

// The files fail for different reasons: one ends halfway, one is plain text, one is far too long
// and one does not exist. Each must read as an empty block, and in the dialog an empty block
// counts as no choice.
TEST_F(IconDialogs, AFileThatIsNoIconLoadsNothingAndKeepsThePicture) {
  const std::string red = IconFile("red.ico", 16, qRgb(255, 0, 0));
  const std::vector<std::uint8_t> bytes = sketch_test::ReadFile(red);
  const std::string cut = folder_ + "/cut.ico", text = folder_ + "/notes.ico", huge = folder_ + "/huge.ico";
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size() / 2));
  std::ofstream(text) << "Toto není ikona.\n";
  {
    // Sparse: 2 GiB that take no room.
    std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // The file begins with a complete icon, so its start alone would pass; it has to be refused
    // for its length. The shift is made in a wide type because 2 << 30 does not fit into a 32-bit
    // int.
    std::filesystem::resize_file(huge, std::uintmax_t{2} << 30);
  }
  for (const std::string& bad : {cut, text, huge, folder_ + "/missing.ico"}) {
    EXPECT_TRUE(draw_do::ReadIconBlock(bad.c_str()).empty()) << bad;
  }
  // The uncut file is read by the same function, so the empty results before it are due to the
  // files and not to a reader that always gives nothing.
  EXPECT_EQ(draw_do::ReadIconBlock(red.c_str()), bytes);
  draw_obj::CIconObject* o = Icon(red);
  Answers({cut, text, huge});
  RunDialog<I>(dv_sketch::cmObjectParameters, {[](I& d) {
                                                 for (int i = 0; i < 3; ++i) {
                                                   Press(d, d.Choose);
                                                   // A failed choice clears the preview instead of
                                                   // leaving the previous icon there. It does not reach
                                                   // the object: after OK it has its old bytes and its
                                                   // icon.
                                                   EXPECT_EQ(d.Preview->Icon(), nullptr) << i;
                                                 }
                                               },
                                               [](I& d) { Press(d, d.OK); }});
  EXPECT_EQ(o->IconData, bytes);
  EXPECT_NE(o->Icon, nullptr);
}

}  // namespace
}  // namespace sketch_test
