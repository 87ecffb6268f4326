// The sheet's model and its operations: elements and lookups, the empty
// base sheet, the sheet layout with numbered rows, sub-tables, bands and
// repeated headers, the rectangles of rows, cells, the editor and column
// parts, opening and closing sub-tables, deleting, and column widths.
#include <cstring>
#include <string>
#include <vector>

#include "test_sheet.h"
#include "views/vscreen.h"

namespace sheetlib_test {
namespace {

using namespace sheetlib;

const std::int32_t kFrames = 2 * vcore::HeightOfFrame;

TEST(SheetModel, ElementsAndLookups) {
  auto s = NewSheet();
  DWORD t = 0, r = 0, c = 0;
  s->GetSelInfo(t, r, c);
  EXPECT_EQ(t, kNoHandle);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(c, 0u);
  const vcore::TRect before = s->Rect;
  s->CalcSheetRect();  // no table: the rectangle stays
  EXPECT_EQ(s->Rect.w, before.w);
  EXPECT_EQ(s->Rect.h, before.h);

  s->DescribeTable(1, kNoHandle, tfDefault, 0x123456);
  s->DescribeTable(1, 7, tfAppendRow, 0);  // a handle already described keeps its table
  EXPECT_EQ(s->Tables.count, 1u);
  EXPECT_EQ(s->T(1)->Flags, tfDefault);
  EXPECT_EQ(s->T(1)->TextGC.PaperColor, 0x123456u);

  s->DescribeNodeCell(1, 2, 1, 20);
  s->DescribeNodeCell(1, 1, 5, 21);
  s->DescribeNodeCell(1, 2, 1, 22);  // the same cell: only its sub-table changes
  EXPECT_EQ(s->T(1)->NodeCells.count, 2u);
  std::vector<std::array<DWORD, 3>> order;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = s->T(1)->NodeCells.GetFirst(e); ok; ok = s->T(1)->NodeCells.GetNext(e, e)) {
    auto* n = static_cast<CNodeCellTreeElem*>(e);
    order.push_back({n->Row, n->Column, n->SubTable});
  }
  EXPECT_EQ(order, (std::vector<std::array<DWORD, 3>>{{1, 5, 21}, {2, 1, 22}}));
  CNodeCellTreeElem* cell = nullptr;
  EXPECT_TRUE(s->T(1)->FindNodeCellByTable(22, cell));
  EXPECT_EQ(cell->Row, 2u);
  EXPECT_TRUE(s->DeleteNodeCell(1, 2, 1));
  EXPECT_FALSE(s->DeleteNodeCell(1, 2, 1));

  const std::string longName(200, 'n');
  s->DescribeColumn(1, DWORD(longName.size() - 1), longName.c_str(), cmUser, 0, 0, 40, alRight, alDefaultIcon, 0, 0, 0,
                    nullptr, kDefaultColor);
  s->Column(1, "hidden", cmUser, 0, 0, 30);
  s->Column(1, "last", cmUser, 0, 0, 20);
  s->Hide(1, 2);
  EXPECT_EQ(std::strlen(s->C(1, 1)->Name), kColumnNameHigh);
  s->PrepareSheet();
  CColumnListElem* col = nullptr;
  EXPECT_TRUE(s->T(1)->FindColumnByNumber(3, col));
  EXPECT_STREQ(col->Name, "last");
  EXPECT_FALSE(s->T(1)->FindColumnByNumber(4, col));
  EXPECT_EQ(col, nullptr);
  DWORD n = 0;
  const std::int32_t dx = s->T(1)->DataRect.x;
  EXPECT_TRUE(s->T(1)->FindColumnByPos(dx + 40, n, col));
  EXPECT_EQ(n, 3u);  // the hidden column takes no room and is never found
  EXPECT_EQ(s->C(1, 2)->Width, 0);
  EXPECT_TRUE(s->T(1)->FindColumnByName(3, "last", col));
  EXPECT_FALSE(s->T(1)->FindColumnByName(2, "lastx", col));  // read up to its highest index: "las"

  EXPECT_FALSE(s->C(1, 1)->Modified());
  EXPECT_TRUE(s->C(1, 2)->Modified());  // hidden after it was described
  EXPECT_STREQ(cColumnModeNames[cmMaximal], "maximal");
  EXPECT_STREQ(cRowModeNames[rmUser], "user");
  EXPECT_STREQ(cEffectNames[ceSunken], "sunken");
  EXPECT_EQ(s->Options, 70u);
  EXPECT_EQ(s->BorderHeight, 6);
  EXPECT_EQ(s->BorderColor, vcore::GCArray(35)->PaperColor);
  EXPECT_EQ(s->PGContext->InkColor, vcore::GCArray(12)->TShadow);
}

TEST(SheetModel, TheBaseClassIsAnEmptyReadOnlySheet) {
  sheetlib::Init_();
  auto* s = new CSheetView;
  s->Init(vcore::TRect{0, 0, 200, 100});
  s->DescribeTable(1, kNoHandle, tfDefault | tfAppendRow, kDefaultColor);
  s->DescribeTable(2, 1, tfDefault, kDefaultColor);
  const char name[] = "a";
  s->DescribeColumn(1, 0, name, cmOptimal, cfNode, 0, 0, alDefaultText, alDefaultIcon, 0, 0, 0, nullptr, kDefaultColor);
  s->DescribeNodeCell(1, 1, 1, 2);
  s->PrepareSheet();
  EXPECT_EQ(s->GetTableRows(1), 1u);
  EXPECT_EQ(s->GetTableRows(2), 0u);
  EXPECT_EQ(s->GetTableRows(99), 0u);
  ASSERT_TRUE(s->SelTableCell(1, 1, 1));
  s->AppendRow();
  s->InsertRow();
  s->DeleteRow();
  EXPECT_EQ(s->GetTableRows(1), 1u);
  CNodeCellTreeElem* cell = nullptr;
  CTableTreeElem* t = nullptr;
  ASSERT_TRUE(s->FindTableByHandle(1, t));
  EXPECT_TRUE(t->FindNodeCell(1, 1, cell));
  s->ShowCellEditor(1, 1, 1);  // the spare row cannot be appended: no editor
  EXPECT_EQ(s->CellEditor, nullptr);
  s->Done();
  delete s;
}

TEST(SheetLayout, NumberedRowsWidenTheRowHeader) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault | tfRowNumbers, kDefaultColor);
  s->DescribeTable(2, 1, tfRowHeader | tfRowNumbers, kDefaultColor);
  s->Column(1, "a", cmUser, 0, 0, 50);
  s->Column(2, "b", cmUser, cfNode, 0, 50);
  s->rows[1] = 1234;
  s->rows[2] = 1234;
  s->PrepareSheet();
  CTableTreeElem* t = s->T(1);
  const vgr::HFONT hf = s->HeaderGC.Font;
  const std::int32_t h = vgr::GetTextD(hf) + 2 + kFrames;
  const std::int32_t w = std::max(vgr::GetTextW(hf, 3, "1234") + 2 + kFrames, h);
  const std::int32_t d = t->RowDepth;
  vcom::CRect header;
  ASSERT_TRUE(t->GetColumnHeaderRect(1, header));
  EXPECT_EQ(header.x, w);
  EXPECT_EQ(header.width, 50);
  EXPECT_EQ(header.height, h);
  EXPECT_TRUE(t->CornerRect.Equals([&] { vcom::CRect r; r.Init(0, 0, w, h); return r; }()));
  EXPECT_EQ(t->DataRect.x, w + 1);
  EXPECT_EQ(t->DataRect.y, h + 1);
  EXPECT_EQ(t->DataRect.height, 1234 * (d + 1));
  EXPECT_EQ(t->RowHeaderRect.y, h);
  EXPECT_EQ(t->RowHeaderRect.height, t->Rect.height);
  EXPECT_EQ(t->FirstLine, 0u);
  EXPECT_EQ(t->LastLine, 1235u);  // the row header's line and one a row
  EXPECT_EQ(t->Rect.height, h + 1 + 1234 * (d + 1));

  // Without a column header the numbers get 8 pixels of room: shown in a
  // sheet of its own as root.
  auto s2 = NewSheet();
  s2->DescribeTable(2, kNoHandle, tfRowHeader | tfRowNumbers, kDefaultColor);
  s2->Column(2, "b", cmUser, 0, 0, 50);
  s2->rows[2] = 1234;
  s2->PrepareSheet();
  const std::int32_t w2 = std::max(vgr::GetTextW(hf, 3, "1234") + 8, vgr::GetTextD(hf) + 2) + kFrames;
  EXPECT_EQ(s2->T(2)->RowHeaderRect.width, w2);
  EXPECT_EQ(s2->T(2)->DataRect.x, w2 + 1);
  EXPECT_TRUE(s2->T(2)->HeaderRects.IsEmpty());
}

TEST(SheetLayout, OpenSubTablesInsertBandsAndRepeatedHeaders) {
  auto s = NewTreeSheet();
  s->ExpandTable(kSubA);
  CTableTreeElem* root = s->T(kRoot);
  CTableTreeElem* a = s->T(kSubA);
  const std::int32_t d = root->RowDepth;
  const std::int32_t D = root->DataRect.y;
  vcom::CRect header1, header2;
  ASSERT_TRUE(root->GetColumnHeaderRect(1, header1));
  ASSERT_TRUE(root->GetColumnHeaderRect(2, header2));
  vcom::CRect header3;
  EXPECT_FALSE(root->GetColumnHeaderRect(3, header3));

  // The sub-table hangs 13 pixels right of its node column, a band below
  // the node row.
  EXPECT_EQ(a->Rect.x, root->DataRect.x + s->C(kRoot, 2)->X + kSubTableIndent);
  EXPECT_EQ(a->Rect.y, D + d + s->BorderHeight);
  std::int32_t by = 0, bh = 0;
  ASSERT_TRUE(root->GetTopBorder(1, by, bh));
  EXPECT_EQ(by, a->Rect.y + a->Rect.height);
  EXPECT_EQ(bh, s->BorderHeight);
  EXPECT_EQ(header2.y, by + bh);
  EXPECT_EQ(header2.x, header1.x);
  EXPECT_EQ(header2.height, header1.height);

  // Rows: row 2 starts below the repeated header; row 3 as the geometry
  // rule puts it (rows, the sub-table with its band, then the band and the
  // header before it).
  vcom::CRect row2, row3;
  s->GetTableRowRect(kRoot, 2, row2);
  s->GetTableRowRect(kRoot, 3, row3);
  EXPECT_EQ(row2.y, header2.y + header2.height + 1);
  EXPECT_EQ(row3.y, D + 2 * (d + 1) + (a->Rect.height + s->BorderHeight) + s->BorderHeight + header2.height);
  EXPECT_EQ(row3.y, row2.y + d + 1);
  EXPECT_EQ(row3.height, d);

  // Node symbols in the middle of their rows, 4 pixels into the cell.
  CNodeCellTreeElem* cell = nullptr;
  ASSERT_TRUE(root->FindNodeCell(3, 2, cell));
  EXPECT_EQ(cell->SymbolRect.x, root->DataRect.x + s->C(kRoot, 2)->X + 4);
  EXPECT_EQ(cell->SymbolRect.y, row3.y + (d - 9) / 2);
  // The editor of a node cell starts 17 pixels in; options 1 and 6 make it
  // cover the grid lines above and below.
  vcom::CRect cellRect, editorRect;
  s->GetTableCellRect(kRoot, 3, 2, cellRect);
  s->GetTableCellEditorRect(kRoot, 3, 2, editorRect);
  EXPECT_EQ(editorRect.x, cellRect.x + 17);
  EXPECT_EQ(editorRect.width, cellRect.width - 17);
  EXPECT_EQ(editorRect.y, cellRect.y - 1);
  EXPECT_EQ(editorRect.height, cellRect.height + 2);
  s->Options &= ~soEditorOverGrid;
  s->GetTableCellEditorRect(kRoot, 3, 2, editorRect);
  EXPECT_EQ(editorRect.y, cellRect.y);
  EXPECT_EQ(cellRect.width, s->C(kRoot, 2)->Width - 1);

  // Column parts around the open sub-table; the last ends at the data
  // area's bottom.
  vlist::CList parts;
  s->GetTableColumnRect(kRoot, 1, parts);
  ASSERT_EQ(parts.count, 2u);
  const vcom::CRect p1 = static_cast<CRectListElem*>(parts.first)->Rect;
  const vcom::CRect p2 = static_cast<CRectListElem*>(parts.last)->Rect;
  EXPECT_EQ(p1.y, D);
  EXPECT_EQ(p1.height, a->Rect.y - D);
  EXPECT_EQ(p2.y, a->Rect.y + a->Rect.height);
  EXPECT_EQ(p2.y + p2.height, root->DataRect.y + root->DataRect.height);
  parts.DisposeList();

  // Every laid-out table reaches the right edge of the sheet.
  for (DWORD h : {kRoot, kSubA}) EXPECT_EQ(s->T(h)->Rect.x + s->T(h)->Rect.width, s->Rect.w);
  EXPECT_EQ(s->Rect.h, root->Rect.height);

  // A sub-table with rows lower than 6 pixels lowers the bands.
  s->T(kSubB)->RowMode = rmUser;
  s->T(kSubB)->UserDepth = 2;
  s->ExpandTable(kSubB);
  EXPECT_EQ(s->BorderHeight, 4);
  ASSERT_TRUE(root->GetTopBorder(2, by, bh));
  EXPECT_EQ(bh, 4);
}

TEST(SheetLayout, ExpandingAndCollapsing) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault, kDefaultColor);
  s->Column(1, "n1", cmUser, cfNode, 0, 40);
  s->Column(1, "n2", cmUser, cfNode, 0, 40);
  s->rows[1] = 3;
  for (DWORD h : {10u, 11u, 12u}) {
    s->DescribeTable(h, 1, tfDefault, kDefaultColor);
    s->Column(h, "x", cmUser, 0, 0, 30);
    s->rows[h] = 2;
  }
  s->DescribeNodeCell(1, 1, 1, 10);
  s->DescribeNodeCell(1, 1, 2, 11);
  s->DescribeNodeCell(1, 2, 1, 12);
  s->PrepareSheet();
  EXPECT_TRUE(s->IsTableExpanded(1));
  EXPECT_FALSE(s->IsTableExpanded(10));
  EXPECT_FALSE(s->IsTableExpanded(99));
  s->ExpandTable(10);
  s->ExpandTable(12);
  EXPECT_TRUE(s->IsTableExpanded(10) && s->IsTableExpanded(12));
  s->ExpandTable(11);  // the same row shows one sub-table
  EXPECT_FALSE(s->IsTableExpanded(10));
  EXPECT_TRUE(s->IsTableExpanded(11) && s->IsTableExpanded(12));
  s->Options |= soOneSubTable;
  s->ExpandTable(10);
  EXPECT_TRUE(s->IsTableExpanded(10));
  EXPECT_FALSE(s->IsTableExpanded(11) || s->IsTableExpanded(12));

  // Collapsing the table that holds the selection selects its node cell.
  ASSERT_TRUE(s->SelTableCell(10, 2, 1));
  s->notes.clear();
  s->CollapseTable(10);
  EXPECT_FALSE(s->IsTableExpanded(10));
  DWORD t = 0, r = 0, c = 0;
  s->GetSelInfo(t, r, c);
  EXPECT_EQ((std::array<DWORD, 3>{t, r, c}), (std::array<DWORD, 3>{1, 1, 1}));
  EXPECT_EQ(s->notes, (std::vector<std::array<DWORD, 4>>{{nkCell, 1, 1, 1}}));
  EXPECT_EQ(s->T(10)->FirstLine, kNoHandle);  // no longer laid out

  // Option 8: opening sets optimal widths and aligns the columns, which
  // leaves the shown ones in user mode.
  s->Options |= soRefitOnExpand;
  s->ExpandTable(11);
  EXPECT_TRUE(s->IsTableExpanded(11));
  EXPECT_EQ(s->C(1, 1)->Mode, cmUser);
  EXPECT_EQ(s->C(11, 1)->Mode, cmUser);
  EXPECT_EQ(s->C(1, 1)->Width, s->C(1, 1)->UserWidth);
}

TEST(SheetLayout, DeletingColumnsAndTables) {
  auto s = NewTreeSheet();
  s->DescribeNodeCell(kRoot, 2, 4, kSubB);
  s->DeleteColumn(kRoot, 2);
  EXPECT_EQ(s->GetTableColumns(kRoot), 3u);
  EXPECT_STREQ(s->C(kRoot, 2)->Name, "Hidden");
  CNodeCellTreeElem* cell = nullptr;
  EXPECT_EQ(s->T(kRoot)->NodeCells.count, 1u);
  EXPECT_TRUE(s->T(kRoot)->FindNodeCell(2, 4, cell));  // a later column's node cell keeps its number

  // Deleting a selected sub-table with its owner clears the selection.
  s->DescribeNodeCell(kRoot, 1, 1, kSubA);
  s->ExpandTable(kSubA);
  ASSERT_TRUE(s->SelTableCell(kSubA, 1, 1));
  s->DeleteTable(kRoot, 0, 1);
  EXPECT_EQ(s->GetSelTable(), kNoHandle);
  EXPECT_EQ(s->T(kRoot), nullptr);
  EXPECT_EQ(s->T(kSubA), nullptr);
  EXPECT_EQ(s->T(kSubB), nullptr);  // opened from row 2
  s->DescribeTable(kRoot, kNoHandle, tfDefault, kDefaultColor);
  s->DescribeTable(kSubA, kRoot, tfDefault, kDefaultColor);
  s->DescribeNodeCell(kRoot, 1, 1, kSubA);
  s->DeleteTable(kSubA, 1, 0);  // detached from its owner's node cells
  EXPECT_EQ(s->T(kRoot)->NodeCells.count, 0u);
}

TEST(SheetLayout, AligningAndSettingColumnWidths) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfSelectCells, kDefaultColor);
  s->Column(1, "a", cmUser, cfNode, 0, 120);
  s->Column(1, "b", cmUser, 0, 0, 30);
  s->DescribeTable(2, 1, tfSelectCells, kDefaultColor);
  s->Column(2, "x", cmUser, 0, 0, 136);
  s->Column(2, "y", cmDefault, 0, 0, 0);
  s->Hide(2, 2);
  s->rows[1] = 2;
  s->rows[2] = 1;
  s->DescribeNodeCell(1, 1, 1, 2);
  s->PrepareSheet();
  s->ExpandTable(2);
  ASSERT_EQ(s->T(2)->Rect.x, 14);
  s->AlignColumns(1);
  EXPECT_EQ(s->T(1)->Rect.x + s->C(1, 1)->Width, 150);
  EXPECT_EQ(s->T(2)->Rect.x + s->C(2, 1)->Width, 150);
  EXPECT_EQ(s->C(1, 1)->Mode, cmUser);
  EXPECT_EQ(s->C(2, 1)->State & csUserSized, csUserSized);
  EXPECT_EQ(s->C(1, 2)->X, 150);
  s->AlignColumns(0);
  EXPECT_EQ(s->C(1, 1)->Width, 150);  // both already end at 150

  s->SetColumnsMode(cmUser);
  EXPECT_EQ(s->C(1, 1)->Mode, cmUser);
  s->SetColumnsMode(cmOptimal);
  EXPECT_EQ(s->C(1, 1)->Mode, cmOptimal);
  EXPECT_EQ(s->C(1, 1)->State & csUserSizedMode, 0u);
  EXPECT_EQ(s->C(2, 2)->Mode, cmDefault);  // hidden: keeps its mode

  // The current width answers at once, without a new layout.
  std::int32_t w = 0;
  ASSERT_TRUE(s->GetColumnWidth(1, 2, w));
  s->T(1)->Rect.width = 12345;
  EXPECT_TRUE(s->SetColumnWidth(1, 2, w));
  EXPECT_EQ(s->T(1)->Rect.width, 12345);
  EXPECT_TRUE(s->SetColumnWidth(1, 1, 70));
  EXPECT_EQ(s->C(1, 2)->X, 70);
  EXPECT_EQ(s->T(1)->Width, 70 + w);
  EXPECT_NE(s->T(1)->Rect.width, 12345);
  EXPECT_FALSE(s->SetColumnWidth(1, 9, 70));
  EXPECT_FALSE(s->GetColumnWidth(9, 1, w));
  EXPECT_EQ(w, 0);
}

TEST(SheetLayout, SameTableFontDoesNothing) {
  auto s = NewTreeSheet();
  CTableTreeElem* t = s->T(kRoot);
  t->Rect.width = 12345;
  s->SetTableFont(kRoot, t->TextGC.Font, t->TextGC.TextColor, 1);
  EXPECT_EQ(t->Rect.width, 12345);
  s->C(kRoot, 1)->TextColor = 0x0000FF;
  s->SetTableFont(kRoot, t->TextGC.Font, t->TextGC.TextColor, 1);
  EXPECT_NE(t->Rect.width, 12345);
  EXPECT_EQ(s->C(kRoot, 1)->TextColor, kDefaultColor);
}

}  // namespace
}  // namespace sheetlib_test
