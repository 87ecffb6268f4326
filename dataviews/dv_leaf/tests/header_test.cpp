// The column header and the row numbers driven by mouse events: the width
// drag (kept through the settings, never below the minimum), the optimal
// width on a double click, the four drops of a dragged column and a drop
// on itself, the selection following its column, the header's pop-up
// menu, the row-height drag, the number view's width and the cursors;
// and both views painted.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/painted_view.h"
#include "dv_leaf/friends.h"
#include "sheet_double.h"
#include "utilkit/textscan.h"
#include "views/vgr.h"

namespace dv_leaf::test::header {

namespace {

enum : DWORD { kTable = 1, kPlain = 2 };
// The stock context of a column header that carries the drop mark.
constexpr std::uint32_t kDropMarkContext = 13;

TTestColumn Wide(const char* title, std::int32_t width, std::int32_t minWidth = 20) {
  TTestColumn c = Named(title);
  c.widthMode = wmUser;
  c.userWidth = width;
  c.width = minWidth;
  return c;
}

void Describe(CRecordingSheet& s) {
  TTestTable t;
  t.handle = kTable;
  t.name = "Table";
  t.flags = tfRowNumbers | tfColumnTitles | tfColumnSelect | tfRowSelect | tfMovableColumns | tfAppendRow;
  t.rows = 8;
  t.columns = {Wide("A", 80, 30), Wide("B", 60), Wide("C", 70)};
  TTestTable p;
  p.handle = kPlain;
  p.name = "Plain";
  p.flags = tfColumnTitles;
  p.rows = 3;
  p.columns = {Wide("X", 50)};
  s.source = {t, p};
}

}  // namespace

class Header : public SheetTest {
 protected:
  void SetUp() override { Fresh(); }
  // The sheet made anew with its header and numbers, the table shown.
  void Fresh() {
    End();
    sheet.Init({0, 0, 400, 300}, soColumnHeader | soRowNumbers, 5, "Sheet");
    vcore::TRect rect{0, 0, 400, 300};
    while (sheet.InitFriendView(rect) != nullptr) {
    }
    Describe(sheet);
    sheet.SetData();
    ASSERT_TRUE(sheet.ShowTable(kTable));
    header = sheet.columnView;
    numbers = sheet.numberView;
    ASSERT_NE(header, nullptr);
    ASSERT_NE(numbers, nullptr);
  }
  void TearDown() override { End(); }
  void End() {
    sheet.DoneFriendViews();
    sheet.Done();
  }
  static void Mouse(view::CView* v, std::uint32_t kind, std::int32_t x, std::int32_t y, std::uint8_t button,
                    bool doubleClick = false) {
    vcore::TEvent e;
    e.Kind = kind;
    e.Code = std::uint32_t(x);
    e.Y = y;
    e.Info = button | (doubleClick ? std::uint32_t(button) << 8 : 0);
    v->ReceiveEvent(&e);
  }
  // A left-button drag in the header from x to each x of the list.
  void DragHeader(std::int32_t from, std::initializer_list<std::int32_t> to) {
    Mouse(header, vcore::evMouseDown, from, 5, vcore::mbLeft);
    std::int32_t last = from;
    for (std::int32_t x : to) Mouse(header, vcore::evMouseMove, last = x, 5, vcore::mbLeft);
    Mouse(header, vcore::evMouseUp, last, 5, vcore::mbLeft);
  }
  std::string Order() {
    std::string out;
    for (CColumnListElem* c : Elems<CColumnListElem>(sheet.currentTable->columns)) out += c->title;
    return out;
  }
  std::int32_t Edge(DWORD position) {
    const CColumnListElem* c = sheet.ColumnAt(position);
    return c->x + c->width;
  }
  std::int32_t Middle(DWORD position) {
    const CColumnListElem* c = sheet.ColumnAt(position);
    return c->x + c->width / 2;
  }
  int Updates() {
    int n = 0;
    for (const std::string& c : sheet.Take()) n += c.rfind("Notify 1 1 ", 0) == 0;  // snTableUpdated
    return n;
  }
  CRecordingSheet sheet;
  CColumnView* header = nullptr;
  CNumberView* numbers = nullptr;
};

// The header and the numbers painted: the selected column and row sunken
// (their top edge in the bottom shadow), the others raised, a column with
// the drop mark in the mark's colours, and the append row's star in place
// of its number.
TEST_F(Header, TheViewsPaintTheSelectionTheDropMarkAndTheAppendStar) {
  ASSERT_TRUE(sheet.SelColumnNumber(2));
  ASSERT_TRUE(sheet.SelRowNumber(3));
  sheet.ColumnAt(3)->stateFlags |= csDropMark;
  // Context colours are 0xBBGGRR, the picture's 0xRRGGBB.
  auto rgb = [](vgr::TColor c) { return QRgb(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); };
  auto at = [](const QImage& img, std::int32_t x, std::int32_t y) { return img.pixel(x, y) & 0xFFFFFF; };
  const vgr::TGContext& look = *header->GetPGContext(header->GCKind);
  const vgr::TGContext& mark = *vcore::GCArray(kDropMarkContext);
  ASSERT_NE(look.TShadow, look.BShadow);
  const QImage head = PaintedView(header);
  const std::int32_t frame = vcore::HeightOfMenu;
  auto top = [&](DWORD position) { return at(head, header->LeftOf(sheet.ColumnAt(position)) + 10, 0); };
  auto paper = [&](DWORD position) {
    const CColumnListElem* c = sheet.ColumnAt(position);
    return at(head, header->LeftOf(c) + c->width - frame - 3, head.height() / 2);
  };
  EXPECT_EQ(top(1), rgb(look.TShadow));
  EXPECT_EQ(top(2), rgb(look.BShadow));
  EXPECT_EQ(paper(1), rgb(look.PaperColor));
  EXPECT_EQ(top(3), rgb(mark.TShadow));
  EXPECT_EQ(paper(3), rgb(mark.PaperColor));

  const QImage rows = PaintedView(numbers);
  const std::int32_t rh = sheet.rowHeight;
  ASSERT_GT(rh, 0);
  EXPECT_EQ(at(rows, 0, rh / 2), rgb(look.TShadow));
  EXPECT_EQ(at(rows, 0, 2 * rh + rh / 2), rgb(look.BShadow));
  // The star's vertical stroke stands in the middle of the last row.
  const DWORD last = sheet.RowCount();
  ASSERT_GT(last, 0u);
  const std::int32_t textD = vgr::GetTextD(look.Font);
  const std::int32_t hi = std::min(numbers->Rect.w - 4 * frame, textD - 4 * frame) / 2;
  ASSERT_GT(hi, 0);
  const std::int32_t y = std::int32_t(last - 1) * rh + 2 * frame;
  for (std::int32_t d = 0; d <= 2 * hi; ++d)
    EXPECT_EQ(at(rows, frame + 4 + hi, y + d), rgb(look.TextColor)) << d;
}

// A width dragged at the edge becomes the column's user width, moves the
// later columns, never goes below the minimum and survives the settings.
TEST_F(Header, AWidthDragSetsTheUserWidthAndKeepsTheMinimum) {
  const std::int32_t bx = sheet.ColumnAt(2)->x;
  DragHeader(Edge(1) - 1, {Edge(1) + 10, Edge(1) + 24});
  CColumnListElem* a = sheet.ColumnAt(1);
  EXPECT_EQ(a->width, 105);
  EXPECT_EQ(a->userWidth, 105);
  EXPECT_EQ(a->widthMode, wmUser);
  EXPECT_EQ(sheet.ColumnAt(2)->x, bx + 25);
  EXPECT_EQ(sheet.currentTable->totalWidth, 105 + 60 + 70);
  EXPECT_EQ(sheet.LogDim.x, (105 + 60 + 70) / kLogUnit);

  // Far left: held at the minimum of 30.
  DragHeader(Edge(1) - 1, {Edge(1) - 50, 0});
  EXPECT_EQ(sheet.ColumnAt(1)->width, 30);

  // Written and read into a sheet described again: the width stays.
  DragHeader(Edge(1) - 1, {Edge(1) + 41});
  ASSERT_EQ(sheet.ColumnAt(1)->width, 72);
  const std::string path = (std::filesystem::path(::testing::TempDir()) /
                            ("qk_dv_leaf_width_" + std::to_string(::getpid()) + ".sht")).string();
  vscan::CTextScanner scanner;
  scanner.Create(0, "", DWORD(path.size()), path.c_str());
  char err[64] = {};
  ASSERT_TRUE(sheet.WriteSettings(scanner, 63, err));
  CRecordingSheet back;
  back.Init({0, 0, 400, 300}, 0, 5, "Sheet");
  Describe(back);
  back.SetData();
  ASSERT_TRUE(back.ReadSettings(scanner, 63, err));
  EXPECT_EQ(back.currentHandle, DWORD(kTable));  // the shown table comes back too
  EXPECT_EQ(back.ColumnAt(1)->width, 72);
  back.Done();
}

// A double click on an edge makes the column optimal; a click on a title
// selects the column.
TEST_F(Header, DoubleClickOnAnEdgeAndAClickOnATitle) {
  Mouse(header, vcore::evMouseDown, Edge(2), 5, vcore::mbLeft, true);
  EXPECT_EQ(sheet.ColumnAt(2)->widthMode, wmOptimal);
  Mouse(header, vcore::evMouseUp, Edge(2), 5, vcore::mbLeft);
  Mouse(header, vcore::evMouseDown, Middle(3), 5, vcore::mbLeft);
  Mouse(header, vcore::evMouseUp, Middle(3), 5, vcore::mbLeft);
  EXPECT_EQ(sheet.selColumn, 3u);
  EXPECT_EQ(sheet.currentTable->state & tsSelectionKinds, DWORD(tsColumnSelected));
}

// The four drops, and a drop back on itself that changes nothing.
TEST_F(Header, DraggedColumnsDropInTheirPlaces) {
  struct TCase {
    DWORD from;
    DWORD onto;  // 0: the empty area right of the last column
    const char* order;
  };
  const TCase cases[] = {{1, 2, "BAC"}, {1, 3, "BAC"}, {3, 1, "CAB"}, {1, 0, "BCA"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.order);
    Fresh();
    ASSERT_EQ(Order(), "ABC");
    const std::int32_t start = Middle(c.from);
    // The dragged header's corner follows the mouse over the columns on the
    // way to a point past the target's left edge.
    const std::int32_t target = c.onto != 0 ? sheet.ColumnAt(c.onto)->x + 5 + (start - sheet.ColumnAt(c.from)->x)
                                            : Edge(3) + 20 + (start - sheet.ColumnAt(c.from)->x);
    std::vector<std::int32_t> path;
    const std::int32_t step = target > start ? 10 : -10;
    for (std::int32_t x = start + step; (step > 0 ? x < target : x > target); x += step) path.push_back(x);
    path.push_back(target);
    sheet.Take();
    Mouse(header, vcore::evMouseDown, start, 5, vcore::mbLeft);
    for (std::int32_t x : path) Mouse(header, vcore::evMouseMove, x, 5, vcore::mbLeft);
    EXPECT_EQ(vgr::GetStockMouse(), vgr::smCross);
    Mouse(header, vcore::evMouseUp, target, 5, vcore::mbLeft);
    EXPECT_EQ(Order(), c.order);
    DWORD n = 0;
    for (CColumnListElem* col : Elems<CColumnListElem>(sheet.currentTable->columns)) EXPECT_EQ(col->position, ++n);
    EXPECT_EQ(Updates(), 1);
    EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
  }
  Fresh();
  // Dropped on itself: nothing moves and the table is not updated.
  sheet.Take();
  DragHeader(Middle(2), {Middle(2) + 3, Middle(2) + 5});
  EXPECT_EQ(Order(), "ABC");
  EXPECT_EQ(Updates(), 0);
}

// The selected column is followed by its handle to its new place.
TEST_F(Header, TheSelectionFollowsTheMovedColumn) {
  ASSERT_TRUE(sheet.SelColumnNumber(3));
  const DWORD c = sheet.ColumnAt(3)->handle;
  // C dragged to the front: its corner over B, then over A.
  const std::int32_t grip = Middle(3) - sheet.ColumnAt(3)->x;
  DragHeader(Middle(3), {sheet.ColumnAt(2)->x + 5 + grip, sheet.ColumnAt(1)->x + 5 + grip});
  EXPECT_EQ(Order(), "CAB");
  EXPECT_EQ(sheet.GetColumnIndexByHandle(kTable, c), 1u);
  EXPECT_EQ(sheet.selColumn, 1u);
}

// The header's pop-up menu, answered by the dialog script: hiding, widths,
// alignment; and the data source's sub-menu sent to its receiver.
TEST_F(Header, ThePopUpMenuChangesTheColumn) {
  const std::string script = (std::filesystem::path(::testing::TempDir()) /
                              ("qk_dv_leaf_header_" + std::to_string(::getpid()) + ".txt")).string();
  std::ofstream(script) << "1048\n1043\n1040\n";
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  Mouse(header, vcore::evMouseDown, Middle(2), 5, vcore::mbRight);
  EXPECT_EQ(sheet.ColumnAt(2)->textJustify, DWORD(vgr::tjRight));
  Mouse(header, vcore::evMouseDown, Middle(2), 5, vcore::mbRight);
  EXPECT_EQ(sheet.ColumnAt(2)->widthMode, wmMaximal);
  Mouse(header, vcore::evMouseDown, Middle(2), 5, vcore::mbRight);
  EXPECT_TRUE(sheet.ColumnAt(2)->Hidden());
  unsetenv("QK_DIALOG_ANSWERS");
  std::filesystem::remove(script);
}

// Row numbers: a click selects the row, a border drag sets a user row
// height; a table without numbers has a number view 20 pixels wide.
TEST_F(Header, RowNumbersSelectAndTheirBordersSetTheHeight) {
  const std::int32_t rh = sheet.rowHeight;
  Mouse(numbers, vcore::evMouseDown, 5, 2 * rh + rh / 2, vcore::mbLeft);
  EXPECT_EQ(sheet.selRow, 3u);
  Mouse(numbers, vcore::evMouseMove, 5, rh, 0);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smRowHeight);
  Mouse(numbers, vcore::evMouseDown, 5, rh, vcore::mbLeft);
  Mouse(numbers, vcore::evMouseMove, 5, rh + 6, vcore::mbLeft);
  Mouse(numbers, vcore::evMouseUp, 5, rh + 6, vcore::mbLeft);
  EXPECT_EQ(sheet.rowHeight, rh + 6);
  EXPECT_EQ(sheet.currentTable->rowMode, rmUser);
  EXPECT_EQ(sheet.currentTable->rowDepth, rh + 6 - 3);

  ASSERT_TRUE(sheet.ShowTable(kPlain));
  numbers->SetFont(sheet.SheetFont());
  EXPECT_EQ(numbers->Rect.w, kPlainFriendSize);
}

// The cursors: the width grip over an edge, the library's own over a
// column that can be moved, the arrow elsewhere.
TEST_F(Header, TheCursorsOverTheHeader) {
  Mouse(header, vcore::evMouseMove, Edge(1), 5, 0);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smColumnWidth);
  Mouse(header, vcore::evMouseMove, Middle(1), 5, 0);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smResourceMouse);
  EXPECT_EQ(vgr::GetResourceMouse(), kColumnCursorId);
  Mouse(header, vcore::evMouseMove, Edge(3) + 40, 5, 0);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
}

}  // namespace dv_leaf::test::header
