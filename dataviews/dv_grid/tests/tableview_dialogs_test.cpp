// The table view's own dialog runner in a table document opened through
// the DataView registry: "Jdi na" typed "C7" moves the cursor there and
// remembers the target, a column width of 2.54 cm makes column A 96
// pixels wide, the find box hands its texts and options to the search,
// Cancel of a box leaves the table as it was; the calculation, logical
// value and locked-titles boxes set the view's settings on OK alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "box_ends.h"
#include "dlg_test.h"
#include "dv_grid/dlg_attrib.h"
#include "dv_grid/dlg_find.h"
#include "dv_grid/dlg_goto.h"
#include "dv_grid/dlg_insdel.h"
#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_options.h"
#include "dv_grid/dlg_print.h"
#include "dv_grid/dlg_sheets.h"
#include "dv_grid/status.h"
#include "views/vcolor.h"
#include "views/vtab.h"
#include "qk/cp1250.h"
#include "dv_grid/dlg_size.h"
#include "dv_grid/tableview.h"
#include "grid_test.h"
#include "table_document_fixture.h"
#include "utilkit/helpers.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_grid_dialogs_view {

// Fixture for the box tests. A test puts the view v_ into a known state, sends it a command or
// calls it directly, and acts on the box from step functions while that call is still running.
// Once the call has returned, it reads the result from the view's own fields.
class TableDialogs : public gridtest::TableDocument {
 protected:
  TableDialogs() : gridtest::TableDocument("dv_grid_dialogs_view") {}
  void SetUp() override {
    // The scale is set before the base fixture runs, so whatever that measures already uses 96
    // pixels per inch. The column width test depends on it: 2.54 cm is one inch, hence 96 pixels.
    utilkit::SetDisplayPixelsPerInch(96, 96);
    gridtest::TableDocument::SetUp();
    // The built-in runner, whatever an earlier test put in its place.
    old_ = dv_grid::SetCellDialogRunner(nullptr);
  }
  void TearDown() override {
    // The runner is a setting shared by the whole test program, so the one SetUp displaced goes
    // back; otherwise later tests would run with this fixture's choice.
    dv_grid::SetCellDialogRunner(old_);
    gridtest::TableDocument::TearDown();
  }
  // A command of the view, while the steps act on the box it opens.
  template <class Box>
  std::size_t Command(std::uint32_t code, std::vector<std::function<void(Box&)>> steps) {
    // The lambda holds code by reference, so it has to run before Command returns. The count is
    // handed on to the caller: tests with a single step compare it with 1, which catches a box
    // that never came up, where the expectations inside the step would not run at all.
    return vtest::RunWithSteps<Box>([&] { v_->Send(v_, vcore::evCommand, code); }, std::move(steps));
  }
  // ASSERT_TRUE needs a function returning void. A failed click ends only this helper, and the
  // step that called it goes on with its next line.
  static void Click(view::CView& box, view::CView& control) { ASSERT_TRUE(vtest::ClickOn(box, control)); }
  // The runner found by SetUp, kept for TearDown.
  dv_grid::TCellDialogRunner old_ = nullptr;
};

TEST_F(TableDialogs, GoToC7MovesTheCursorAndRemembersTheTarget) {
  // The start cell is fixed because the box is expected to open with the cursor's cell, "A1", as
  // its text.
  v_->GoToTarget(0, 0);
  EXPECT_EQ(1u, Command<sw_dlg::CGoToBox>(dv_grid::cmGoTo, {[&](sw_dlg::CGoToBox& box) {
                                             EXPECT_EQ("A1", box.Item->Text());
                                             box.Item->SetText("C7");
                                             Click(box, *box.OK);
                                           }}));
  // Columns and rows count from zero: C is column 2 and the row typed as 7 is row 6.
  EXPECT_EQ(2, v_->ActualCol);
  EXPECT_EQ(6, v_->ActualRow);
  vlist::CListElem* e = nullptr;
  // The assertion also guards the cast below, which would otherwise follow a null element.
  ASSERT_TRUE(v_->PGoToHistory.GetFirst(&e));
  EXPECT_STREQ("C7", static_cast<utilkit::CText80ListElem*>(e)->text);
  // Cancel stays where the cursor is.
  Command<sw_dlg::CGoToBox>(dv_grid::cmGoTo, {[&](sw_dlg::CGoToBox& box) {
                              // One entry, the C7 of the first box: the direct GoToTarget call at
                              // the start has left nothing in the history.
                              EXPECT_EQ(1, box.List->Count());
                              box.Item->SetText("A1");
                              Click(box, *box.Cancel);
                            }});
  // "A1" would have given column 0 and row 0, so the old position shows that the typed text was
  // dropped.
  EXPECT_EQ(2, v_->ActualCol);
  EXPECT_EQ(6, v_->ActualRow);
}

TEST_F(TableDialogs, AColumnWidthOfTwoAndAHalfCentimetresIsNinetySixPixels) {
  v_->GoToTarget(0, 0);
  // The number typed into the box carries no unit, so the view's units must be set before it
  // opens.
  v_->Units = sw_dlg::unCentimetres;
  // A column's width is taken as the distance between two neighbouring positions, which includes
  // its grid line. Column B is measured beforehand to show later that only the cursor's column
  // changes.
  const std::int32_t bWidth = v_->GetXPos(2) - v_->GetXPos(1);
  vtest::RunWithSteps<sw_dlg::CColBox>([&] { v_->ColAttrib(sw_dlg::smSize); },
                                       {[&](sw_dlg::CColBox& box) {
                                          box.Length->SetText("2.54");
                                          Click(box, *box.OK);
                                        }});
  // The view adds its grid line to the width the user gave.
  EXPECT_EQ(96, v_->GetXPos(1) - v_->GetXPos(0) - v_->VGridWidth);
  // Column B may move to the right but must keep its width.
  EXPECT_EQ(bWidth, v_->GetXPos(2) - v_->GetXPos(1));
}

TEST_F(TableDialogs, TheFindBoxGivesTheSearchItsTextAndOptions) {
  Command<sw_dlg::CFindDialog>(dv_grid::cmFind, {[&](sw_dlg::CFindDialog& box) {
                                 box.Find->SetText("needle");
                                 // The second button of the group is the backward direction.
                                 Click(box, *box.Direction->Children()[1]);
                                 Click(box, *box.OK);
                               }});
  EXPECT_STREQ("needle", v_->FindText);
  // The mask keeps just the two direction bits, so other options may have any value. Equality with
  // foBackward also proves that foForward is off.
  EXPECT_EQ(sw_dlg::foBackward, v_->FindOptions & (sw_dlg::foBackward | sw_dlg::foForward));
  ASSERT_NE(nullptr, v_->FindList.first);
  EXPECT_STREQ("needle", static_cast<sw_dlg::CTextListElem*>(v_->FindList.first)->text);
}

}  // namespace dv_grid_dialogs_view

namespace dv_grid_dialogs_view {

using namespace qk::literals;

TEST_F(TableDialogs, HeaderAndFooterEditTheViewsPageRecordOnOkOnly) {
  // A std::string copy, because the record itself is rewritten by the OK pass and could not serve
  // as the expected value.
  const std::string header = v_->PrintPage.header;
  const std::int32_t firstPage = v_->PrintPage.firstPage;
  const std::uint8_t grid = v_->PrintSel;
  // The new values must differ from the old ones, or the Cancel pass would succeed without proving
  // anything.
  ASSERT_NE(header, "Tržby"_cz);
  ASSERT_NE(firstPage, 5);
  // The same edits are made for both endings. Cancel goes first, so the second opening also checks
  // that the abandoned header does not come back in the box.
  auto edit = [&](bool ok) {
    return Command<sw_dlg::CPrintPageSetup>(dv_grid::cmHeaderFooter, {[&](sw_dlg::CPrintPageSetup& box) {
                                              // The box shows the document's own header.
                                              EXPECT_EQ(header, box.Text[0]->Text());
                                              box.Text[0]->SetText("Tržby"_cz);
                                              box.FirstPage->SetValue(5);
                                              // A click toggles the tick, so after OK the test
                                              // only asks that PrintSel differs from its old
                                              // value.
                                              Click(box, *box.Grid);
                                              Click(box, ok ? *box.OK : *box.Cancel);
                                            }});
  };
  EXPECT_EQ(1u, edit(false));
  EXPECT_EQ(header, v_->PrintPage.header);
  EXPECT_EQ(firstPage, v_->PrintPage.firstPage);
  EXPECT_EQ(grid, v_->PrintSel);
  EXPECT_EQ(1u, edit(true));
  EXPECT_STREQ("Tržby"_cz, v_->PrintPage.header);
  EXPECT_EQ(5, v_->PrintPage.firstPage);
  EXPECT_NE(grid, v_->PrintSel);
}

// A click on a page's tab of a property sheet.
void ClickSheetTab(view::CView& box, sw_dlg::CSheetTab& sheet, std::int32_t page) {
  // Pages count from 1 and the click lands in the middle of the tab's row. With rows 16 pixels
  // high, page 3 gives y = 2 * 16 + 8 = 40, counted from the top of the list.
  const std::int32_t ih = sheet.Pages->List->ItemHeight();
  std::int32_t x = 10, y = (page - 1) * ih + ih / 2;
  // ConvertToAbs changes x and y in place; the box's origin is then subtracted because the click
  // is given relative to the box.
  sheet.Pages->List->ConvertToAbs(x, y);
  vtest::Click(&box, x - box.Rect.x, y - box.Rect.y);
}

TEST_F(TableDialogs, TheGridAndUnitsBoxesSetTheGridColourTheUnitsAndTheStatusBar) {
  constexpr std::uint32_t kRedGrid = 0x0000FF;
  auto* status = dynamic_cast<sw_dlg::CStatus*>(v_->PStatusBar);
  ASSERT_NE(status, nullptr);
  // The modified mark is cleared first, so that a mark seen after the box comes from the new grid
  // colour.
  v_->PaintModified(false);
  ASSERT_NE(kRedGrid, v_->HGrid.color);
  EXPECT_EQ(1u, Command<sw_dlg::CGridBox>(dv_grid::cmGridDialog, {[&](sw_dlg::CGridBox& box) {
                                            auto* pane = static_cast<sw_dlg::CGridPane*>(box.Pane());
                                            dlgtest::PressCell(*pane->Grid, 4, 0);  // red, both lines ticked
                                            Click(box, *box.OK);
                                          }}));
  EXPECT_EQ(kRedGrid, v_->HGrid.color);
  EXPECT_EQ(kRedGrid, v_->VGrid.color);
  // The colour has to arrive in the actual layer's own state as well as in the view's two grid
  // lines.
  EXPECT_EQ(kRedGrid, v_->LayerParams.Layer(v_->ActualLayer).state.hGrid.color);
  EXPECT_FALSE(v_->Saved);
  EXPECT_TRUE(status->Modified());
  // Units: pixels, the first button, in the view and its status bar, which
  // showed the document's centimetres.
  ASSERT_EQ(sw_dlg::unCentimetres, v_->Units);
  // View and status bar must both start from centimetres, otherwise the change to pixels would not
  // show in each of them.
  ASSERT_EQ(sw_dlg::unCentimetres, status->UnitsType());
  EXPECT_EQ(1u, Command<sw_dlg::CUnits>(dv_grid::cmUnitsDialog, {[&](sw_dlg::CUnits& box) {
                                          auto* pane = static_cast<sw_dlg::CUnitsPane*>(box.Pane());
                                          Click(box, *pane->Group->Children()[0]);
                                          Click(box, *box.OK);
                                        }}));
  EXPECT_EQ(sw_dlg::unPixels, v_->Units);
  EXPECT_EQ(sw_dlg::unPixels, status->UnitsType());
}

TEST_F(TableDialogs, UnitsChosenInThePropertiesReachTheStatusBar) {
  auto* status = dynamic_cast<sw_dlg::CStatus*>(v_->PStatusBar);
  ASSERT_NE(status, nullptr);
  // Inches must not be the starting unit, since the test ends by expecting them.
  ASSERT_NE(sw_dlg::unInches, v_->Units);
  ASSERT_EQ(v_->Units, status->UnitsType());
  EXPECT_EQ(1u, Command<vtab::CTabDialogBox>(dv_grid::cmProperties, {[&](vtab::CTabDialogBox& box) {
                                               auto& sheet = *static_cast<sw_dlg::CPropertiesTab*>(box.Tab);
                                               ClickSheetTab(box, sheet, sw_dlg::ppUnits);
                                               // The units pane is used only once its page is
                                               // really the selected one; a click that missed the
                                               // tab stops the step here.
                                               ASSERT_EQ(sw_dlg::ppUnits, sheet.Pages->GetSelIndex());
                                               auto* units = static_cast<sw_dlg::CUnitsPane*>(
                                                   sheet.Pages->Page(sw_dlg::ppUnits));
                                               Click(box, *units->Group->Children()[2]);  // inches
                                               Click(box, box.OK);
                                             }}));
  EXPECT_EQ(sw_dlg::unInches, v_->Units);
  EXPECT_EQ(sw_dlg::unInches, status->UnitsType());
}

TEST_F(TableDialogs, AFileOpenedInTheWindowPutsItsNameAndUnitsIntoTheStatusBar) {
  auto* status = dynamic_cast<sw_dlg::CStatus*>(v_->PStatusBar);
  ASSERT_NE(status, nullptr);
  static constexpr char kOther[] = "inches.tbw";
  char err[81] = {};
  v_->Units = sw_dlg::unInches;
  // The sizes passed are last indexes, not counts: kOther takes 11 bytes with its terminator, so
  // 10 is passed, and the 81 bytes of err go with 80.
  ASSERT_TRUE(v_->Save(std::uint32_t(sizeof kOther) - 1, kOther, 80, err)) << err;
  // After saving, the view and the bar are both moved away from the saved state, so inches and the
  // file name can only return through Open.
  v_->Units = sw_dlg::unPixels;
  status->SetUnitsType(sw_dlg::unPixels);
  status->SetFileName("");
  ASSERT_TRUE(v_->Open(std::uint32_t(sizeof kOther) - 1, kOther, 80, err)) << err;
  EXPECT_EQ(sw_dlg::unInches, v_->Units);
  EXPECT_EQ(sw_dlg::unInches, status->UnitsType());
  // The name need only be contained, so a bar that shows it with its folder passes too.
  EXPECT_NE(std::string::npos, status->FileName().find(kOther)) << status->FileName();
}

using boxend::TBoxEnd;

TEST_F(TableDialogs, TheCalculationBoxSetsTheViewsRecalculationOnOkAlone) {
  ASSERT_EQ(1, v_->AutoCalc);
  const dv_grid::TCalculate was = v_->Calculate;
  ASSERT_EQ(0, was.iterate);
  // Each ending before OK must leave the settings as they were. OK leaves the loop with its
  // changes in place for the checks below, so it has to be the last entry of kBoxEnds; endings
  // after it would not be tried.
  for (const TBoxEnd end : boxend::kBoxEnds) {
    EXPECT_EQ(1u, Command<sw_dlg::CCalculateBox>(dv_grid::cmCalculateDialog, {[&](sw_dlg::CCalculateBox& box) {
                                                   auto* pane = static_cast<sw_dlg::CCalculatePane*>(box.Pane());
                                                   Click(box, *pane->Mode->Children()[1]);  // by hand
                                                   // The click toggles, so it switches iteration on
                                                   // only if the box opens with it off. A cancelled
                                                   // pass that leaked its setting would turn this
                                                   // around on the next one.
                                                   Click(box, *pane->Iterate);
                                                   pane->Iterations->SetValue(250);
                                                   boxend::EndBox(box, end);
                                                 }}));
    if (end == TBoxEnd::OK) break;
    const std::string how = boxend::BoxEndName(end);
    EXPECT_EQ(1, v_->AutoCalc) << how;
    EXPECT_EQ(0, v_->Calculate.iterate) << how;
    EXPECT_EQ(was.maxIterations, v_->Calculate.maxIterations) << how;
  }
  EXPECT_EQ(0, v_->AutoCalc);
  EXPECT_EQ(1, v_->Calculate.iterate);
  EXPECT_EQ(250, v_->Calculate.maxIterations);
  // No step touches the deviation, so OK must hand it back unchanged.
  EXPECT_DOUBLE_EQ(was.maxDeviation, v_->Calculate.maxDeviation);
}

TEST_F(TableDialogs, TheLogicalValueBoxGivesTheTableItsOwnWords) {
  auto shown = [&](bool value) {
    // The buffer has one byte more than kTextHigh, which is passed as the last index.
    char text[dv_grid::kTextHigh + 1] = {};
    v_->LogicalValue.GetLogicalString(value, dv_grid::kTextHigh, text);
    return std::string(text);
  };
  const std::uint32_t kind = v_->LogicalValue.format;
  const std::string yes = shown(true), no = shown(false);
  ASSERT_NE(yes, "Platí");
  const std::string longWord(80, 'w');
  for (const TBoxEnd end : boxend::kBoxEnds) {
    EXPECT_EQ(1u, Command<sw_dlg::CLogicalFormat>(dv_grid::cmLogicalFormat, {[&](sw_dlg::CLogicalFormat& box) {
                                                    auto* pane = static_cast<sw_dlg::CLogicalPane*>(box.Pane());
                                                    // The last kind is the one with the user's own
                                                    // words. The button's index is also the number
                                                    // expected in format after OK.
                                                    Click(box, *pane->Group->Children()[sw_dlg::kLogicalKinds - 1]);
                                                    pane->TrueText->SetText("Platí"_cz);
                                                    pane->FalseText->SetText(longWord.c_str());
                                                    boxend::EndBox(box, end);
                                                  }}));
    if (end == TBoxEnd::OK) break;
    EXPECT_EQ(kind, v_->LogicalValue.format) << boxend::BoxEndName(end);
    EXPECT_EQ(yes, shown(true)) << boxend::BoxEndName(end);
    EXPECT_EQ(no, shown(false)) << boxend::BoxEndName(end);
  }
  EXPECT_EQ(sw_dlg::kLogicalKinds - 1, v_->LogicalValue.format);
  EXPECT_EQ(std::string("Platí"_cz), shown(true));
  EXPECT_EQ(longWord, shown(false));
  // An entry of the new word in any case is read as the value.
  bool value = true;
  // The 80 letters are passed with last index 79. The word stands for false and value starts as
  // true, so the call must have written it.
  EXPECT_TRUE(v_->LogicalValue.IsLogicalItem(79, std::string(80, 'W').c_str(), value));
  EXPECT_FALSE(value);
}

TEST_F(TableDialogs, TheLockedTitlesBoxLocksTheColumnsLeftOfTheCursorOnOkAlone) {
  // Column 2 and row 3 differ on purpose: a mix-up of the two would lock three columns instead of
  // two.
  v_->GoToTarget(2, 3);
  ASSERT_EQ(0, v_->TitleCols);
  ASSERT_EQ(0, v_->TitleRows);
  for (const TBoxEnd end : boxend::kBoxEnds) {
    EXPECT_EQ(1u, Command<sw_dlg::CLockTitleBox>(dv_grid::cmLockTitles, {[&](sw_dlg::CLockTitleBox& box) {
                                                   // Nothing is ticked at any opening, so a cancelled
                                                   // tick must not survive into the next box.
                                                   EXPECT_EQ(0u, box.Group->GetValue());
                                                   Click(box, *box.Group->Children()[0]);  // columns
                                                   boxend::EndBox(box, end);
                                                 }}));
    if (end == TBoxEnd::OK) break;
    EXPECT_EQ(0, v_->TitleCols) << boxend::BoxEndName(end);
  }
  EXPECT_EQ(2, v_->TitleCols);
  // The cursor stands in row 3, yet no rows are locked, because only the columns were ticked.
  EXPECT_EQ(0, v_->TitleRows);
  // The width in pixels has to follow the count of locked columns.
  EXPECT_GT(v_->TitleWidth, 0);
}

}  // namespace dv_grid_dialogs_view
