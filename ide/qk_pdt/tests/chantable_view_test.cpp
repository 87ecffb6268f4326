// The channel table view over the document's channel table: the
// placeholder while there is no block and the five channel columns once
// there is one, each against its golden picture; the cells, the type and
// direction pick lists and the first incomplete block.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <utility>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_pdt/chantable_view.h"
#include "qk_pdt/channels.h"
#include "qk_pdt/document.h"
#include "qk_pdt/pdt_parser.h"
#include "qk_pdt/window.h"
#include "document_helpers.h"
#include "recording_window.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"

namespace qk_pdt {
namespace chantable_view_test {

// Pictures with text: a few pixels of a font build may differ.
constexpr int kTolerance = 48;
constexpr double kShare = 0.002;

class ChannelView : public ::testing::Test {
 protected:
  CRecordingWindow window;
  CParDocument doc;
  CChannelTableView* view_ = nullptr;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    sheetlib::Init_();
    doc.AttachWindow(&window, nullptr);
    view_ = new CChannelTableView;
    view_->sheetlib::CSheetView::Init(vcore::TRect{0, 0, 420, 120});
    view_->Init(vcore::TRect{0, 0, 420, 120}, &doc, &doc.channels);
  }
  void TearDown() override {
    view_->Done();
    delete view_;
    doc.Done();
  }
  QImage Paint() { return PaintedView(view_); }
  std::string Cell(DWORD table, DWORD row, DWORD column) {
    char text[256] = {};
    vgr::TIcon icon = nullptr;
    vgr::HFONT font = nullptr;
    vgr::TColor colour = 0, paper = 0;
    if (!view_->DS_ReadCellData(table, row, column, 255, text, icon, font, colour, paper)) return "-";
    return text;
  }
};

// "Nedefinovány žádné kanály" while the table is empty, the five columns
// as soon as one block exists, and the placeholder again when the last
// block goes.
TEST_F(ChannelView, PlaceholderThenFiveColumns) {
  ExpectGolden("channel_view_placeholder", Paint(), kTolerance, kShare);
  EXPECT_EQ(view_->DS_ReadRowsCount(kChannelTable), 0u);

  ASSERT_TRUE(doc.ReserveBlock(1, 9, kwReal, kwBidirectional));
  ASSERT_TRUE(doc.channels.AddChannelDefinition(20, 21, kwBoolean, kwOutput, 5, "Stavy"));
  view_->Refresh();
  sheetlib::CTableTreeElem* t = nullptr;
  ASSERT_TRUE(view_->FindTableByHandle(kChannelTable, t));
  EXPECT_EQ(t->Columns.count, 5u);
  EXPECT_EQ(view_->DS_ReadRowsCount(kChannelTable), 2u);
  ExpectGolden("channel_view_columns", Paint(), kTolerance, kShare);

  doc.ReleaseBlock(1);
  doc.ReleaseBlock(20);
  view_->Refresh();
  ASSERT_TRUE(view_->FindTableByHandle(kChannelTable, t));
  EXPECT_EQ(t->Columns.count, 1u);
  EXPECT_EQ(view_->shownCount, 0u);
}

// Cells of table 1 only; the pick lists select the cell's keyword and
// nothing on "<nedefinován>"; a picked direction is stored as its keyword
// and the window hears of the edit; the first incomplete block's row is
// selected.
TEST_F(ChannelView, CellsPickListsAndTheFirstIncompleteBlock) {
  DWORD first = 0, last = 0;
  ASSERT_TRUE(doc.channels.AppendBlock(kwReal, kwInput, first, last, false, 2));
  doc.channels.AppendSingleChannel(kNoNumber, kNoNumber, first, last, false);
  doc.channels.GetBlock(1)->typeEditable = 1;
  doc.channels.GetBlock(1)->directionEditable = 1;
  view_->Refresh();
  EXPECT_EQ(Cell(kChannelTable, 1, 1), "1");
  EXPECT_EQ(Cell(kChannelTable, 1, 3), "real");
  EXPECT_EQ(Cell(kChannelTable, 2, 3), "<nedefinován>"_cz);
  EXPECT_EQ(Cell(2, 1, 1), "-");
  EXPECT_EQ(view_->DS_ReadRowsCount(2), 0u);
  EXPECT_FALSE(view_->DS_EditableCell(2, 2, 3));
  EXPECT_FALSE(view_->DS_EditableCell(kChannelTable, 1, 3));
  EXPECT_FALSE(view_->DS_EditableCell(kChannelTable, 2, 1));

  view::CView* editor = nullptr;
  ASSERT_TRUE(view_->DS_CreateCellEditor(kChannelTable, 2, 4, editor));
  auto* combo = dynamic_cast<vcont::CComboBox*>(editor);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->Count(), 3);
  EXPECT_EQ(combo->GetSelIndex(), 0);
  combo->SetSelIndex(3);
  view_->DS_DoneCellEditor(kChannelTable, 2, 4, editor, 0);
  EXPECT_EQ(editor, nullptr);
  EXPECT_EQ(doc.channels.GetBlock(1)->direction, kwBidirectional);
  EXPECT_EQ(window.commands, (std::vector<std::pair<DWORD, DWORD>>{{cmCellEdited, 0}})) << "the window is told";

  ASSERT_TRUE(view_->DS_CreateCellEditor(kChannelTable, 1, 3, editor) == 0);
  doc.channels.GetBlock(0)->typeEditable = 1;
  ASSERT_TRUE(view_->DS_CreateCellEditor(kChannelTable, 1, 3, editor));
  EXPECT_EQ(dynamic_cast<vcont::CComboBox*>(editor)->GetString(dynamic_cast<vcont::CComboBox*>(editor)->GetSelIndex()),
            "real");
  view_->DS_DoneCellEditor(kChannelTable, 1, 3, editor, 1);

  view_->SelectFirstIncomplete();
  EXPECT_EQ(view_->GetSelTable(), kChannelTable);
  EXPECT_EQ(view_->GetSelRow(), 2u);
  doc.channels.GetBlock(1)->type = kwInteger;
  view_->SelTableCell(kChannelTable, 1, 2);
  view_->SelectFirstIncomplete();
  EXPECT_EQ(view_->GetSelRow(), 1u);
}

}  // namespace chantable_view_test
}  // namespace qk_pdt
