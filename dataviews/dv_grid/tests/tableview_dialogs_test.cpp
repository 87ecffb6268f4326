// The table view's own dialog runner in a table document opened through
// the DataView registry: "Jdi na" typed "C7" moves the cursor there and
// remembers the target, a column width of 2.54 cm makes column A 96
// pixels wide, the find box hands its texts and options to the search,
// and Cancel of a box leaves the table as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dv_grid/dlg_find.h"
#include "dv_grid/dlg_goto.h"
#include "dv_grid/dlg_insdel.h"
#include "dv_grid/dlg_size.h"
#include "dv_grid/tableview.h"
#include "grid_test.h"
#include "table_document_fixture.h"
#include "utilkit/helpers.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_grid_dialogs_view {

class TableDialogs : public gridtest::TableDocument {
 protected:
  TableDialogs() : gridtest::TableDocument("dv_grid_dialogs_view") {}
  void SetUp() override {
    utilkit::SetDisplayPixelsPerInch(96, 96);
    gridtest::TableDocument::SetUp();
    // The built-in runner, whatever an earlier test put in its place.
    old_ = dv_grid::SetCellDialogRunner(nullptr);
  }
  void TearDown() override {
    dv_grid::SetCellDialogRunner(old_);
    gridtest::TableDocument::TearDown();
  }
  // A command of the view, while the steps act on the box it opens.
  template <class Box>
  std::size_t Command(std::uint32_t code, std::vector<std::function<void(Box&)>> steps) {
    return vtest::RunWithSteps<Box>([&] { v_->Send(v_, vcore::evCommand, code); }, std::move(steps));
  }
  static void Click(view::CView& box, view::CView& control) { ASSERT_TRUE(vtest::ClickOn(box, control)); }
  dv_grid::TCellDialogRunner old_ = nullptr;
};

TEST_F(TableDialogs, GoToC7MovesTheCursorAndRemembersTheTarget) {
  v_->GoToTarget(0, 0);
  EXPECT_EQ(1u, Command<sw_dlg::CGoToBox>(dv_grid::cmGoTo, {[&](sw_dlg::CGoToBox& box) {
                                             EXPECT_EQ("A1", box.Item->Text());
                                             box.Item->SetText("C7");
                                             Click(box, *box.OK);
                                           }}));
  EXPECT_EQ(2, v_->ActualCol);
  EXPECT_EQ(6, v_->ActualRow);
  vlist::CListElem* e = nullptr;
  ASSERT_TRUE(v_->GoToList.GetFirst(&e));
  EXPECT_STREQ("C7", static_cast<utilkit::CText80ListElem*>(e)->text);
  // Cancel stays where the cursor is.
  Command<sw_dlg::CGoToBox>(dv_grid::cmGoTo, {[&](sw_dlg::CGoToBox& box) {
                              EXPECT_EQ(1, box.List->Count());
                              box.Item->SetText("A1");
                              Click(box, *box.Cancel);
                            }});
  EXPECT_EQ(2, v_->ActualCol);
  EXPECT_EQ(6, v_->ActualRow);
}

TEST_F(TableDialogs, AColumnWidthOfTwoAndAHalfCentimetresIsNinetySixPixels) {
  v_->GoToTarget(0, 0);
  v_->Units = sw_dlg::unCentimetres;
  const std::int32_t bWidth = v_->GetXPos(2) - v_->GetXPos(1);
  vtest::RunWithSteps<sw_dlg::CColBox>([&] { v_->ColAttrib(sw_dlg::smSize); },
                                       {[&](sw_dlg::CColBox& box) {
                                          box.Length->SetText("2.54");
                                          Click(box, *box.OK);
                                        }});
  // The view adds its grid line to the width the user gave.
  EXPECT_EQ(96, v_->GetXPos(1) - v_->GetXPos(0) - v_->VGridWidth);
  EXPECT_EQ(bWidth, v_->GetXPos(2) - v_->GetXPos(1));
}

TEST_F(TableDialogs, TheFindBoxGivesTheSearchItsTextAndOptions) {
  Command<sw_dlg::CFindDialog>(dv_grid::cmFind, {[&](sw_dlg::CFindDialog& box) {
                                 box.Find->SetText("needle");
                                 Click(box, *box.Direction->Children()[1]);
                                 Click(box, *box.OK);
                               }});
  EXPECT_STREQ("needle", v_->FindText);
  EXPECT_EQ(sw_dlg::foBackward, v_->FindOptions & (sw_dlg::foBackward | sw_dlg::foForward));
  ASSERT_NE(nullptr, v_->FindList.first);
  EXPECT_STREQ("needle", static_cast<sw_dlg::CTextListElem*>(v_->FindList.first)->text);
}

}  // namespace dv_grid_dialogs_view
