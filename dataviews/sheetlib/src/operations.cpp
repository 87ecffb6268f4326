// The sheet view's life and content: construction, describing and deleting
// tables, columns and node cells, the sheet layout (PrepareSheet,
// CalcSheetRect), opening and closing sub-tables, fonts, the border colour
// and keeping the selected cell in view.
#include <cstdio>
#include <cstring>

#include "sheetlib/sheetview.h"
#include "sheet_internal.h"
#include "rtbase/storage.h"
#include "utilkit/helpers.h"
#include "utilkit/storage_new.h"
#include "views/vscreen.h"

namespace sheetlib {

using sheetlib_::Col;
using sheetlib_::Node;
using sheetlib_::Table;
using sheetlib_::ToViewRect;

namespace {

using sheetlib_::kBorderContext;
using sheetlib_::kHeaderContext;
using sheetlib_::kViewContext;
constexpr std::uint32_t kScrollBarContext = 31;
// Room around the row numbers of a row header without a column header.
constexpr std::int32_t kRowNumberMargin = 8;
constexpr std::int32_t kHeaderTextMargin = 2;

// The right edge of the last visible column (0 when none is visible).
std::int32_t VisibleRight(CTableTreeElem* t) {
  std::int32_t right = 0;
  vlist::CBListElem* e = nullptr;
  for (bool ok = t->Columns.GetFirst(e); ok; ok = t->Columns.GetNext(e))
    if (!Col(e)->IsHidden()) right = Col(e)->X + Col(e)->Width;
  return right;
}

}  // namespace

// --- Life ---------------------------------------------------------------------------------

CSheetView::CSheetView() : HeaderGC(*vcore::GCArray(kHeaderContext)) {
  HeaderGC.Flags = 0;
  vgr::TGContext* gc = MakeOwnContext(kViewContext);
  gc->InkColor = gc->TShadow;
  BorderColor = vcore::GCArray(kBorderContext)->PaperColor;
}

// Scroller->Sheet is cleared only if it still points here, so a scroller already showing another
// sheet keeps it. After Done, Scroller is null and this step is skipped.
CSheetView::~CSheetView() {
  // Done has normally cleared the sheet; a view ended without it still
  // frees its tables (the data source is gone by now, so it is not asked).
  Tables.DisposeTree();
  if (Scroller && Scroller->Sheet == this) Scroller->Sheet = nullptr;
  for (vgr::HFONT f : madeFonts_) vgr::ReleaseFont(f);
}

// Hands the font over to the view: it is released in the destructor, not in Clear or Done, so it
// outlives the tables that use it. Null is ignored. Each entry gets its own ReleaseFont, so a font
// passed in twice is released twice.
void CSheetView::KeepFont(vgr::HFONT font) {
  if (font) madeFonts_.push_back(font);
}

void CSheetView::Init(const vcore::TRect& rect) { view::CNodeView::Init(rect); }

// Clear runs first, while the scroller link and the base view are still in place; the link is then
// cut from both sides before the base class shuts down.
void CSheetView::Done() {
  Clear();
  if (Scroller && Scroller->Sheet == this) Scroller->Sheet = nullptr;
  Scroller = nullptr;
  view::CNodeView::Done();
}

// --- Tables, columns and node cells ---------------------------------------------------------

void CSheetView::Clear() {
  // The editor goes before the tables, because EditTable, EditRow and EditColumn name a cell in
  // one of them. The selection and edit fields are reset right after the tables are freed, so
  // nothing keeps a pointer into the old tree.
  HideCellEditor(1);
  Tables.DisposeTree();
  SelTableElem = nullptr;
  SelRowNumber = 0;
  SelColumnNumber = 0;
  CellEditor = nullptr;
  EditTable = kNoHandle;
  EditRow = 0;
  EditColumn = 0;
  InvalidateView();
}

void CSheetView::DescribeTable(qk::DWORD handle, qk::DWORD owner, qk::DWORD flags, vgr::TColor paperColor) {
  CTableTreeElem* existing = nullptr;
  // The first description of a handle wins; describing it again changes nothing, not even the
  // flags or the colour. The table gets no place on the sheet here; that takes a later layout
  // pass.
  if (FindTableByHandle(handle, existing)) return;
  auto* t = utilkit::StorageNew<CTableTreeElem>();
  t->Handle = handle;
  t->Owner = owner;
  t->Flags = flags;
  t->TextGC.PaperColor = paperColor;
  Tables.Insert(t);
}

// Removes a table, with detach also the node cells in its owner that open it, and with
// deleteSubTables the tables its own node cells name. The sheet is not laid out again here, so the
// rectangles of the remaining tables stay as they were until CalcSheetRect runs.
void CSheetView::DeleteTable(qk::DWORD handle, qk::BOOLEAN detach, qk::BOOLEAN deleteSubTables) {
  CTableTreeElem* t = nullptr;
  if (!FindTableByHandle(handle, t)) return;
  CTableTreeElem* owner = nullptr;
  // FindNodeCellByTable yields one cell at a time, so the search repeats until the owner has no
  // cell left for this handle. A table that is its own owner is left out, since its cells go with
  // it.
  if (detach && FindTableByHandle(t->Owner, owner) && owner != t) {
    CNodeCellTreeElem* cell = nullptr;
    while (owner->FindNodeCellByTable(handle, cell)) owner->NodeCells.Delete(cell);
  }
  if (deleteSubTables) {
    vtree::CAVLTreeElem* e = nullptr;
    for (bool ok = t->NodeCells.GetFirst(e); ok; ok = t->NodeCells.GetNext(e, e)) {
      CTableTreeElem* sub = nullptr;
      // A cell that names its own table is passed over: deleting t here would free the tree being
      // walked. Two cells naming the same sub-table do no harm, as the second lookup no longer
      // finds it.
      if (Node(e)->SubTable == handle || !FindTableByHandle(Node(e)->SubTable, sub)) continue;
      if (sub == SelTableElem) DropSelection();
      Tables.Delete(sub);
    }
  }
  if (t == SelTableElem) DropSelection();
  Tables.Delete(t);
}

void CSheetView::DropSelection() {
  // The editor and the selection never refer to a freed table.
  HideCellEditor(1);
  SetSelection(nullptr, 0, 0, 0);
}

void CSheetView::DescribeColumn(qk::DWORD table, qk::DWORD nameHigh, const char* name, TColumnMode mode,
                                qk::DWORD flags, std::int32_t minWidth, std::int32_t userWidth, qk::DWORD align,
                                qk::DWORD iconAlign, qk::DWORD maxChars, std::int32_t iconWidth,
                                std::int32_t iconHeight, vgr::HFONT font, vgr::TColor textColor) {
  CTableTreeElem* t = nullptr;
  if (!FindTableByHandle(table, t)) return;
  auto* c = utilkit::StorageNew<CColumnListElem>();
  if (name) {
    // nameHigh is the highest index, not a length: 9 allows up to 10 characters. The limit is
    // applied before the + 1, so the largest DWORD cannot wrap to 0. A name that ends earlier is
    // cut at its terminator.
    const std::size_t n = strnlen(name, utilkit::MinCard(nameHigh, kColumnNameHigh - 1) + 1);
    std::memcpy(c->Name, name, n);
    c->Name[n] = '\0';
  }
  c->Mode = mode;
  c->Flags = flags;
  c->MinWidth = minWidth;
  c->UserWidth = userWidth;
  c->Align = align;
  c->IconAlign = iconAlign;
  c->MaxChars = maxChars;
  c->IconWidth = iconWidth;
  c->IconHeight = iconHeight;
  c->Font = font;
  c->TextColor = textColor;
  // A second copy of the column as described. SetTableFont overwrites Font and TextColor but
  // leaves these copies alone.
  c->DescribedMode = c->Mode;
  c->DescribedState = c->State;
  c->DescribedAlign = c->Align;
  c->DescribedIconAlign = c->IconAlign;
  c->DescribedFont = c->Font;
  c->DescribedTextColor = c->TextColor;
  t->Columns.Append(c);
}

void CSheetView::DeleteColumn(qk::DWORD table, qk::DWORD column) {
  CTableTreeElem* t = nullptr;
  CColumnListElem* c = nullptr;
  if (!FindTableByHandle(table, t) || !t->FindColumnByNumber(column, c)) return;
  t->Columns.Remove();  // FindColumnByNumber left it current
  void* p = c;
  rtbase::StorageFree(p);
  vtree::CAVLTreeElem* e = nullptr;
  bool ok = t->NodeCells.GetFirst(e);
  while (ok) {
    vtree::CAVLTreeElem* next = nullptr;
    // The successor is fetched before the cell may be deleted, because e cannot be used to step on
    // once it is freed.
    const bool more = t->NodeCells.GetNext(e, next);
    if (Node(e)->Column == column) t->NodeCells.Delete(e);
    e = next;
    ok = more;
  }
  PrepareSheet();
}

void CSheetView::DescribeNodeCell(qk::DWORD table, qk::DWORD row, qk::DWORD column, qk::DWORD subTable) {
  CTableTreeElem* t = nullptr;
  if (!FindTableByHandle(table, t)) return;
  CNodeCellTreeElem* cell = nullptr;
  // A known cell is only pointed at the new sub-table and keeps its flags, so an expanded cell
  // stays expanded.
  if (t->FindNodeCell(row, column, cell)) {
    cell->SubTable = subTable;
  } else {
    cell = utilkit::StorageNew<CNodeCellTreeElem>();
    cell->Init(row, column, subTable);
    t->NodeCells.Insert(cell);
  }
  if (CellEditor) {
    CellEditor->Hide();
    MoveCellEditor();
    CellEditor->Show();
  }
}

qk::BOOLEAN CSheetView::DeleteNodeCell(qk::DWORD table, qk::DWORD row, qk::DWORD column) {
  CTableTreeElem* t = nullptr;
  CNodeCellTreeElem* cell = nullptr;
  if (!FindTableByHandle(table, t) || !t->FindNodeCell(row, column, cell)) return 0;
  t->NodeCells.Delete(cell);
  return 1;
}

// Empties the node cells but keeps the tables. From then on only the first table counts as
// expanded, because IsTableExpanded finds no cell for the others.
void CSheetView::DeleteNodeCells() {
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) Table(e)->NodeCells.DisposeTree();
}

// Measures the columns of one table without placing it on the sheet. The result is 1 even for an
// unknown handle.
qk::BOOLEAN CSheetView::PrepareTable(qk::DWORD handle) {
  CTableTreeElem* t = nullptr;
  if (FindTableByHandle(handle, t)) t->CalcColumnsWidth(this);
  return 1;
}

// Widths come before the layout, since LayoutTable reads X and Width of the columns. Tables whose
// own node cell is closed are not measured; ExpandTable does that when it opens one.
void CSheetView::PrepareSheet() {
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e))
    if (IsTableExpanded(Table(e)->Handle)) Table(e)->CalcColumnsWidth(this);
  CalcSheetRect();
}

// --- The sheet layout -------------------------------------------------------------------------

std::int32_t CSheetView::RowHeaderWidth(CTableTreeElem* t, qk::DWORD rows, std::int32_t headerHeight) {
  const std::int32_t frames = HeaderFrames ? 2 * vcore::HeightOfFrame : 0;
  const std::int32_t textD = vgr::GetTextD(HeaderGC.Font) + kHeaderTextMargin;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", rows);
  const std::int32_t numbers = vgr::GetTextW(HeaderGC.Font, sizeof digits - 1, digits);
  if (t->HasColumnHeader()) {
    const std::int32_t w = (t->Flags & tfRowNumbers) ? numbers + kHeaderTextMargin + frames : 0;
    return utilkit::MaxInt(w, headerHeight);
  }
  return ((t->Flags & tfRowNumbers) ? utilkit::MaxInt(numbers + kRowNumberMargin, textD) : textD) + frames;
}

// Places t at x0, y and recurses into its expanded sub-tables. On return y is just below the last
// row, nested tables included, and line has counted each row and row header passed. The heights
// are unknown at the start, so the rectangles begin with height 0 and get it at the end.
void CSheetView::LayoutTable(CTableTreeElem* t, std::int32_t x0, std::int32_t& y, bool root, qk::DWORD& line) {
  t->RowDepth = t->CalcRowDepth(this);
  // The smallest row depth met so far in this pass, starting from the default set by
  // CalcSheetRect, so a border is not taller than a row of the table being placed.
  BorderHeight = utilkit::MinInt(BorderHeight, t->RowDepth);
  const qk::DWORD rows = GetTableRows(t->Handle);
  t->FirstLine = line;
  if (!root) y += BorderHeight;

  std::int32_t h = 0;
  std::int32_t w = 0;
  const std::int32_t dataWidth = VisibleRight(t);
  vcom::CRect strip;
  if (t->HasColumnHeader()) {
    h = vgr::GetTextD(HeaderGC.Font) + kHeaderTextMargin + (HeaderFrames ? 2 * vcore::HeightOfFrame : 0);
    // The width of the row header is needed before the strip, which starts to the right of it.
    if (t->Flags & tfRowHeader) w = RowHeaderWidth(t, rows, h);
    strip.Init(x0 + w, y, dataWidth, h);
    t->AddColumnHeaderRect(strip);
  }
  if (t->Flags & tfRowHeader) {
    ++line;
    if (!t->HasColumnHeader()) w = RowHeaderWidth(t, rows, h);
    t->RowHeaderRect.Init(x0, y + h, w, 0);
    if (t->HasColumnHeader()) t->CornerRect.Init(x0, y, w, h);
  }
  t->DataRect.Init(x0 + w + 1, y + h + 1, dataWidth, 0);
  t->Rect.Init(x0, y, w + dataWidth + 1, 0);

  y = t->DataRect.y;
  bool opened = false;
  const bool hasNodes = t->NodeCells.count > 0;
  for (qk::DWORD row = 1; row <= rows; ++row) {
    ++line;
    // The row above had a sub-table open. This row is set off from it by a border, and the column
    // header is repeated so the columns can still be read. If the last row is the open one, no
    // border or header follows it.
    if (opened) {
      t->AddTopBorder(y, BorderHeight);
      y += BorderHeight;
      if (t->HasColumnHeader()) {
        strip.y = y;
        t->AddColumnHeaderRect(strip);
        y += h;
      }
      y += 1;
      opened = false;
    }
    // Without node cells no row can open anything, so the column walks are skipped; each row takes
    // its depth plus one pixel.
    if (!hasNodes) {
      y += t->RowDepth + 1;
      continue;
    }
    vlist::CBListElem* e = nullptr;
    qk::DWORD number = 0;
    for (bool ok = t->Columns.GetFirst(e); ok; ok = t->Columns.GetNext(e)) {
      CColumnListElem* c = Col(e);
      ++number;
      CNodeCellTreeElem* cell = nullptr;
      if (c->IsHidden() || !(c->Flags & cfNode) || !t->FindNodeCell(row, number, cell)) continue;
      // The symbols of the whole row are placed in a walk of their own, because the next loop
      // moves y as it opens sub-tables.
      cell->SymbolRect.Init(t->DataRect.x + c->X + kSymbolIndent, y + (t->RowDepth - kSymbolSize) / 2, kSymbolSize,
                            kSymbolSize);
    }
    number = 0;
    for (bool ok = t->Columns.GetFirst(e); ok; ok = t->Columns.GetNext(e)) {
      CColumnListElem* c = Col(e);
      ++number;
      CNodeCellTreeElem* cell = nullptr;
      CTableTreeElem* sub = nullptr;
      if (c->IsHidden() || !(c->Flags & cfNode) || !t->FindNodeCell(row, number, cell) || !cell->IsExpanded() ||
          !FindTableByHandle(cell->SubTable, sub))
        continue;
      // A table is placed once a pass: a sub-table described under two node
      // cells, or a loop of tables, shows only where it is met first.
      if (sub->FirstLine != kNoHandle) continue;
      // The sub-table starts below the row, and y is then set back by one row so that the common
      // step at the end of the loop lands on its lower edge. With a row at 100 and a depth of 16,
      // it starts at 116; if it ends at 200, y becomes 183 and the step of 17 brings it to 200.
      const std::int32_t remembered = y;
      y += t->RowDepth;
      LayoutTable(sub, t->DataRect.x + c->X + kSubTableIndent, y, false, line);
      // The list walks from its current element, so c is made current again before GetNext goes on
      // after the nested layout.
      t->Columns.Locate(c);
      opened = true;
      t->Rect.width = utilkit::MaxInt(t->Rect.width, sub->Rect.x + sub->Rect.width - t->Rect.x);
      if (y - t->RowDepth > remembered)
        y -= t->RowDepth + 1;
      else
        y = remembered;
    }
    y += t->RowDepth + 1;
  }
  t->LastLine = line;
  t->DataRect.height = y - t->DataRect.y;
  t->Rect.height = y - t->Rect.y + ((root && (Options & soClosingLine)) ? 1 : 0);
  t->RowHeaderRect.height = t->Rect.height;
}

void CSheetView::CalcSheetRect() {
  vtree::CAVLTreeElem* e = nullptr;
  // Everything from the last pass is dropped first. LayoutTable depends on FirstLine being
  // kNoHandle, and tables that stay closed are left with no lines.
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) {
    CTableTreeElem* t = Table(e);
    t->Rect.SetEmpty();
    t->CornerRect.SetEmpty();
    t->RowHeaderRect.SetEmpty();
    t->DataRect.SetEmpty();
    t->TopBorders.DisposeList();
    t->HeaderRects.DisposeList();
    t->FirstLine = kNoHandle;
    t->LastLine = kNoHandle;
  }
  BorderHeight = kDefaultBorderHeight;
  qk::DWORD line = 0;
  if (Tables.GetFirst(e)) {
    CTableTreeElem* root = Table(e);
    std::int32_t y = 0;
    LayoutTable(root, 0, y, true, line);
    NewRect(vcore::TRect{Rect.x, Rect.y, root->Rect.width, root->Rect.height});
    // Once the sheet has its new size, tables are stretched to its right edge: in a sheet 400
    // wide, one that starts at 60 becomes 340 wide.
    for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) Table(e)->Rect.width = Rect.w - Table(e)->Rect.x;
  }
  if (Scroller) Scroller->Update();
}

// --- Sub-tables ---------------------------------------------------------------------------------

qk::BOOLEAN CSheetView::IsTableExpanded(qk::DWORD handle) {
  vtree::CAVLTreeElem* first = nullptr;
  if (Tables.GetFirst(first) && Table(first)->Handle == handle) return 1;
  CTableTreeElem* t = nullptr;
  CTableTreeElem* owner = nullptr;
  CNodeCellTreeElem* cell = nullptr;
  if (!FindTableByHandle(handle, t) || !FindTableByHandle(t->Owner, owner) ||
      !owner->FindNodeCellByTable(handle, cell))
    return 0;
  return cell->IsExpanded() ? 1 : 0;
}

void CSheetView::ExpandTable(qk::DWORD handle) {
  CTableTreeElem* t = nullptr;
  CTableTreeElem* owner = nullptr;
  CNodeCellTreeElem* cell = nullptr;
  if (!FindTableByHandle(handle, t) || !FindTableByHandle(t->Owner, owner) ||
      !owner->FindNodeCellByTable(handle, cell) || cell->IsExpanded())
    return;
  cell->Flags |= nfExpanded;
  vtree::CAVLTreeElem* e = nullptr;
  // Opening a cell closes the others in its row, or with soOneSubTable all others in the owner
  // table.
  for (bool ok = owner->NodeCells.GetFirst(e); ok; ok = owner->NodeCells.GetNext(e, e)) {
    if (e == cell) continue;
    if ((Options & soOneSubTable) || Node(e)->Row == cell->Row) Node(e)->Flags &= ~nfExpanded;
  }
  if (Options & soRefitOnExpand) {
    SetColumnsMode(cmOptimal);
    AlignColumns(1);
  } else {
    t->CalcColumnsWidth(this);
    CalcSheetRect();
  }
  // Scrolling waits for the new layout, because t->Rect is only valid after it. In a view 300
  // high, a table at 250 with height 100 scrolls by 50 to show its end; with height 400 it scrolls
  // by 250, so that its top comes first.
  if (Scroller && SelTableElem) {
    const std::int32_t p = t->Rect.y - Scroller->ScrollY();
    const std::int32_t height = t->Rect.height;
    const std::int32_t visible = Scroller->ViewRect().h;
    if (p < 0)
      ScrollBy(0, p);
    else if (p + height > visible)
      ScrollBy(0, height > visible ? p : p + height - visible);
  }
  if (CellEditor) MoveCellEditor();
  InvalidateView();
}

void CSheetView::CollapseTable(qk::DWORD handle) {
  CTableTreeElem* t = nullptr;
  CTableTreeElem* owner = nullptr;
  CNodeCellTreeElem* cell = nullptr;
  if (!FindTableByHandle(handle, t) || !FindTableByHandle(t->Owner, owner) ||
      !owner->FindNodeCellByTable(handle, cell) || !cell->IsExpanded())
    return;
  cell->Flags &= ~nfExpanded;
  // A selection in the closing table moves to the owner's cell that opened it, so it does not stay
  // on rows that are no longer shown.
  if (SelTableElem == t) SelTableCell(owner->Handle, cell->Row, cell->Column);
  if (Options & soRefitOnExpand) {
    SetColumnsMode(cmOptimal);
    AlignColumns(1);
  } else {
    CalcSheetRect();
  }
  InvalidateView();
}

// --- Fonts, colours and scrolling ------------------------------------------------------------------

void CSheetView::SetTableFont(qk::DWORD handle, vgr::HFONT font, vgr::TColor color, qk::BOOLEAN resetColumns) {
  CTableTreeElem* t = nullptr;
  if (!FindTableByHandle(handle, t)) return;
  bool reset = false;
  if (resetColumns) {
    vlist::CBListElem* e = nullptr;
    for (bool ok = t->Columns.GetFirst(e); ok; ok = t->Columns.GetNext(e)) {
      if (Col(e)->Font || Col(e)->TextColor != kDefaultColor) reset = true;
      Col(e)->Font = nullptr;
      Col(e)->TextColor = kDefaultColor;
    }
  }
  // A column that lost its own font or colour forces a new layout even if the table's values are
  // unchanged.
  if (!reset && font == t->TextGC.Font && color == t->TextGC.TextColor) return;
  t->TextGC.Font = font;
  t->TextGC.TextColor = color;
  t->CalcColumnsWidth(this);
  CalcSheetRect();
  InvalidateView();
}

// Only stores the value; widths and layout stay as they are until they are next calculated.
void CSheetView::SetTableWidthInc(qk::DWORD handle, std::int32_t increment) {
  CTableTreeElem* t = nullptr;
  if (FindTableByHandle(handle, t)) t->WidthInc = increment;
}

void CSheetView::SetBorderColor(vgr::TColor color) {
  BorderColor = color;
  // With a scroller the colour is also set in its own context and in those of its bars, and
  // repainting the scroller takes the place of repainting the sheet.
  if (!Scroller) {
    InvalidateView();
    return;
  }
  Scroller->MakeOwnContext(kBorderContext)->PaperColor = color;
  for (view::CScrollBar* bar : {Scroller->HBar, Scroller->VBar})
    if (bar) bar->MakeOwnContext(kScrollBarContext)->PaperColor = color;
  Scroller->InvalidateView();
}

void CSheetView::ScrollBy(std::int32_t dx, std::int32_t dy) {
  // A zero move does nothing, so callers may pass computed distances unchecked.
  if (Scroller && (dx || dy)) Scroller->ScrollBy(dx, dy);
}

void CSheetView::UpdateScroller() {
  if (!Scroller || !SelTableElem) return;
  vcom::CRect r;
  GetTableCellRect(SelTableElem->Handle, SelRowNumber, SelColumnNumber, r);
  const vcore::TRect visible = Scroller->ViewRect();
  const std::int32_t px = r.x - Scroller->ScrollX();
  const std::int32_t py = r.y - Scroller->ScrollY();
  std::int32_t dx = 0, dy = 0;
  // A cell wider than the view is aligned at its left edge. In a view 200 wide, a cell at 150 with
  // width 250 gives dx = 150, while one at 180 with width 50 only needs its last 30 pixels brought
  // in.
  if (px < 0 || (px < visible.w && r.width > visible.w)) {
    dx = px;
  } else if (px + r.width > visible.w) {
    const std::int32_t over = px + r.width - visible.w;
    // More than a full view away, the cell is put at the left edge by a direct jump. dx stays 0 so
    // the final ScrollBy does not move sideways again, and py still holds because the jump keeps
    // ScrollY.
    if (over > visible.w)
      Scroller->ScrollTo(r.x, Scroller->ScrollY());
    else
      dx = over;
  }
  if (py < 0)
    dy = py;
  else if (py + r.height > visible.h)
    dy = py + r.height - visible.h;
  ScrollBy(dx, dy);
}

void CSheetView::MoveCellEditor() {
  if (!CellEditor) return;
  vcom::CRect r;
  GetTableCellEditorRect(EditTable, EditRow, EditColumn, r);
  CellEditor->NewRect(ToViewRect(r));
}

}  // namespace sheetlib
