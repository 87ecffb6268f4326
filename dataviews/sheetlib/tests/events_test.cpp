// The sheet's keys, mouse and menus driven by synthetic events, headless:
// Tab with and without an editor, Insert under column selection, Enter on
// a node cell, a right press on the corner with the table menu switched
// off, the grip's double click and a drag held at the minimal width, both
// menus answered by the dialog script, the font dialog and its question
// box, the notice after the one-sub-table option, and a press on a column
// header closing an open cell editor.
#include <unistd.h>

#include <fstream>
#include <string>

#include "test_sheet.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace sheetlib_test {
namespace {

using namespace sheetlib;

class SheetEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    sheetlib::Init_();
    s_ = NewTreeSheet();
  }
  void TearDown() override {
    unsetenv("QK_DIALOG_ANSWERS");
    unsetenv("QK_MSGBOX_ANSWERS");
  }
  // The dialog script of the next dialogs and menus (a new file each time,
  // so that it starts from its first line).
  void Script(const std::string& lines) {
    static int n = 0;
    const std::string path = ::testing::TempDir() + "/qk_sheet_events_" + std::to_string(::getpid()) + "_" +
                             std::to_string(++n) + ".txt";
    std::ofstream(path) << lines;
    setenv("QK_DIALOG_ANSWERS", path.c_str(), 1);
  }
  void Key(std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = code;
    s_->ReceiveEvent(&e);
  }
  void Mouse(std::uint32_t kind, std::int32_t x, std::int32_t y, std::uint32_t info) {
    vcore::TEvent e;
    e.Kind = kind;
    e.Code = std::uint32_t(x);
    e.Y = y;
    e.Info = info;
    s_->ReceiveEvent(&e);
  }
  void Press(std::int32_t x, std::int32_t y, std::uint8_t button) { Mouse(vcore::evMouseDown, x, y, button); }
  // The middle of a column's resize grip in the table's first header.
  void Grip(DWORD table, DWORD column, std::int32_t& x, std::int32_t& y) {
    vcom::CRect h;
    ASSERT_TRUE(s_->T(table)->GetColumnHeaderRect(1, h));
    CColumnListElem* c = s_->C(table, column);
    x = h.x + c->X + c->Width;
    y = h.y + h.height / 2;
  }
  // The middle of a column's header cell.
  void Header(DWORD table, DWORD column, std::int32_t& x, std::int32_t& y) {
    Grip(table, column, x, y);
    x -= s_->C(table, column)->Width / 2;
  }
  SheetPtr s_;
};

TEST_F(SheetEvents, TabMovesSelectionOrEditingAndClosesAtTheEnd) {
  ASSERT_TRUE(s_->SelTableCell(kRoot, 1, 1));
  Key(0x0909);  // Tab without an editor: the next cell
  DWORD t = 0, r = 0, c = 0;
  s_->GetSelInfo(t, r, c);
  EXPECT_EQ((std::array<DWORD, 3>{t, r, c}), (std::array<DWORD, 3>{kRoot, 1, 2}));
  EXPECT_EQ(s_->CellEditor, nullptr);

  s_->ShowCellEditor(kRoot, 5, 1);
  ASSERT_NE(s_->CellEditor, nullptr);
  Key(0x0909);  // with an editor: editing moves on
  EXPECT_EQ(s_->EditRow, 5u);
  EXPECT_EQ(s_->EditColumn, 2u);
  // Every later cell of the sheet refuses editing: Tab closes the editor.
  s_->notEditable = {{kRoot, 5, 4}};
  Key(0x0909);
  EXPECT_EQ(s_->CellEditor, nullptr);
  EXPECT_EQ(s_->editorsAlive, 0);
  ASSERT_FALSE(s_->doneEditors.empty());
  EXPECT_EQ(s_->doneEditors.back().second, 0u);  // the data taken
}

TEST_F(SheetEvents, InsertUnderColumnSelectionAndEnterOnNodeCell) {
  s_->T(kRoot)->Flags |= tfSelectColumns;
  ASSERT_TRUE(s_->SelTableColumn(kRoot, 1));
  s_->log.clear();
  Key(0x2D00);
  Key(0x2E00);
  EXPECT_EQ(s_->log, std::vector<std::string>{});
  ASSERT_TRUE(s_->SelTableRow(kRoot, 2));
  Key(0x2D00);
  EXPECT_EQ(s_->log.back(), "insert 1.2");

  ASSERT_TRUE(s_->SelTableCell(kRoot, 1, 2));
  s_->notEditable = {{kRoot, 1, 2}};
  Key(0x0D0D);  // a node cell that cannot be edited opens
  EXPECT_TRUE(s_->IsTableExpanded(kSubA));
  EXPECT_EQ(s_->CellEditor, nullptr);
  Key(0x6D2D);  // numeric minus closes it
  EXPECT_FALSE(s_->IsTableExpanded(kSubA));
  Key(0x42800);  // grey Down: the next row's cell
  EXPECT_EQ(s_->GetSelRow(), 2u);
}

TEST_F(SheetEvents, RightPressOnCornerWithoutTableMenu) {
  s_->Options |= soNoTableMenu;
  const vcom::CRect& corner = s_->T(kRoot)->CornerRect;
  Script("1043\n");
  ::testing::internal::CaptureStderr();
  Press(corner.x + 2, corner.y + 2, vcore::mbRight);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("menu at"), std::string::npos);
  EXPECT_EQ(s_->C(kRoot, 1)->Mode, cmDefault);
}

TEST_F(SheetEvents, GripDoubleClickAndDragHeldAtMinimalWidth) {
  CColumnListElem* c = s_->C(kRoot, 1);
  c->MinWidth = 30;
  c->Mode = cmUser;
  c->UserWidth = 90;
  s_->PrepareSheet();
  std::int32_t x = 0, y = 0;
  Grip(kRoot, 1, x, y);
  // Over the grip the column-width cursor is asked for (views gives the
  // arrow for stock cursors it does not know yet).
  Mouse(vcore::evMouseMove, x, y, 0);

  Mouse(vcore::evMouseDown, x, y, vcore::mbLeft | (vcore::mbLeft << 8));
  EXPECT_EQ(c->Mode, cmOptimal);
  EXPECT_EQ(c->Width, c->OptimalWidth);

  Grip(kRoot, 1, x, y);
  const std::int32_t second = s_->C(kRoot, 2)->X;
  Press(x, y, vcore::mbLeft);
  Mouse(vcore::evMouseMove, x + 25, y, vcore::mbLeft);
  EXPECT_EQ(c->Mode, cmUser);
  EXPECT_EQ(c->UserWidth, c->Width);
  EXPECT_EQ(s_->C(kRoot, 2)->X, second + 25);  // the next column follows
  Mouse(vcore::evMouseMove, x - 500, y, vcore::mbLeft);
  EXPECT_EQ(c->Width, 30);
  Mouse(vcore::evMouseUp, x - 500, y, vcore::mbLeft);
  vcore::TRect range;
  EXPECT_FALSE(vcore::GetMouseRange(range));
  EXPECT_TRUE(c->State & csUserSized);
  Mouse(vcore::evMouseMove, x + 40, y, 0);  // after the release nothing is dragged
  EXPECT_EQ(c->Width, 30);
}

// A press on a column's header closes an open cell editor, taking its
// data, whether the column is selected or cannot be; a press on the
// column's grip only hides it for the width drag and shows it again after.
TEST_F(SheetEvents, APressOnAColumnHeaderClosesTheCellEditor) {
  for (const bool selectColumns : {false, true}) {
    SCOPED_TRACE(selectColumns);
    if (selectColumns) s_->T(kRoot)->Flags |= tfSelectColumns;
    else s_->T(kRoot)->Flags &= ~tfSelectColumns;
    s_->ShowCellEditor(kRoot, 5, 1);
    ASSERT_NE(s_->CellEditor, nullptr);
    const std::size_t done = s_->doneEditors.size();
    std::int32_t x = 0, y = 0;
    Header(kRoot, 2, x, y);
    Press(x, y, vcore::mbLeft);
    EXPECT_EQ(s_->CellEditor, nullptr);
    EXPECT_EQ(s_->editorsAlive, 0);
    ASSERT_EQ(s_->doneEditors.size(), done + 1);
    EXPECT_EQ(s_->doneEditors.back().second, 0u);  // the data taken
  }
  s_->T(kRoot)->Flags &= ~tfSelectColumns;
  s_->ShowCellEditor(kRoot, 5, 1);
  ASSERT_NE(s_->CellEditor, nullptr);
  std::int32_t x = 0, y = 0;
  Grip(kRoot, 1, x, y);
  Press(x, y, vcore::mbLeft);
  Mouse(vcore::evMouseMove, x + 10, y, vcore::mbLeft);
  Mouse(vcore::evMouseUp, x + 10, y, vcore::mbLeft);
  ASSERT_NE(s_->CellEditor, nullptr);
  EXPECT_TRUE(s_->CellEditor->IsVisible());
}

TEST_F(SheetEvents, TheGripShowsTheColumnWidthCursor) {
  std::int32_t x = 0, y = 0;
  Header(kRoot, 1, x, y);
  vgr::SetStockMouse(vgr::smArrow);
  Mouse(vcore::evMouseMove, x, y, 0);  // the middle of the header: no grip
  EXPECT_EQ(vgr::GetStockMouse(), std::uint32_t(vgr::smArrow));
  Grip(kRoot, 1, x, y);
  Mouse(vcore::evMouseMove, x, y, 0);
  EXPECT_EQ(vgr::GetStockMouse(), std::uint32_t(vgr::smColumnWidth));
}

TEST_F(SheetEvents, MenusAnsweredByScript) {
  // A column that cannot be hidden has no hide item: the scripted hide is
  // no choice, and the next answer justifies it right.
  s_->C(kRoot, 1)->Flags |= cfNoHide;
  std::int32_t x = 0, y = 0;
  Header(kRoot, 1, x, y);
  Script("1040\n1051\n");
  ::testing::internal::CaptureStderr();
  Press(x, y, vcore::mbRight);
  Press(x, y, vcore::mbRight);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("[1040 "), std::string::npos) << err;
  EXPECT_NE(err.find("[1049 "), std::string::npos) << err;
  EXPECT_FALSE(s_->C(kRoot, 1)->IsHidden());
  EXPECT_EQ(s_->C(kRoot, 1)->Align, qk::DWORD(alRight));

  // A column without a menu shows the table menu: the minimal widths.
  s_->C(kRoot, 2)->Flags |= cfNoMenu;
  s_->C(kRoot, 2)->MinWidth = 25;
  Header(kRoot, 2, x, y);
  Script("1043\n1082\n");
  ::testing::internal::CaptureStderr();
  Press(x, y, vcore::mbRight);
  const std::string table = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(table.find("[1021 "), std::string::npos);  // the root table's menu
  EXPECT_EQ(s_->C(kRoot, 1)->Mode, cmMinimal);
  EXPECT_EQ(s_->C(kRoot, 2)->Mode, cmMinimal);
  EXPECT_EQ(s_->C(kRoot, 2)->Width, 25);
  s_->notes.clear();
  Header(kRoot, 2, x, y);
  Press(x, y, vcore::mbRight);
  EXPECT_TRUE(s_->Options & soOneSubTable);
  EXPECT_EQ(s_->notes, (std::vector<std::array<DWORD, 4>>{{nkOptions, kNoHandle, 0, 0}}));
}

TEST_F(SheetEvents, FontDialogAndQuestionBox) {
  s_->C(kRoot, 1)->TextColor = 0x0000FF;
  const vcom::CRect& corner = s_->T(kRoot)->CornerRect;
  Script("1020\nArial, 12, bold\n1020\nCourier New, 10, normal\n");
  setenv("QK_MSGBOX_ANSWERS", "no,yes", 1);
  ::testing::internal::CaptureStderr();
  Press(corner.x + 2, corner.y + 2, vcore::mbRight);
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(s_->T(kRoot)->TableFont(), info));
  EXPECT_STREQ(info.FaceName, "Arial");
  EXPECT_EQ(info.Weight, vgr::fwBold);
  EXPECT_EQ(s_->C(kRoot, 1)->TextColor, 0x0000FFu);  // No: the columns keep theirs
  Press(corner.x + 2, corner.y + 2, vcore::mbRight);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Nastavit zvolen"), std::string::npos);
  ASSERT_TRUE(vgr::GetFontInfoEx(s_->T(kRoot)->TableFont(), info));
  EXPECT_STREQ(info.FaceName, "Courier New");
  EXPECT_EQ(s_->C(kRoot, 1)->TextColor, kDefaultColor);  // Yes: reset
}

}  // namespace
}  // namespace sheetlib_test
