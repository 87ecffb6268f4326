// The layout of one table: column widths by mode, the optimal widths and
// row depths measured from the data source, fitting to a width, the
// corrections for the bands and repeated headers that open sub-tables
// insert, and the columns' resize grips.
#include <algorithm>

#include "sheetlib/elements.h"
#include "sheetlib/sheetview.h"
#include "sheet_internal.h"
#include "utilkit/helpers.h"

namespace sheetlib {

using sheetlib_::Col;
using sheetlib_::Node;
using sheetlib_::Table;
using sheetlib_::ColumnFont;
using sheetlib_::IconBeside;
using sheetlib_::ToViewRect;
using sheetlib_::Trim;

namespace {

// Room a measured text or icon gets around it, the text indent of a node
// column, the gap between an icon and its text, and the default width in
// digit zeros.
constexpr std::int32_t kCellMargin = 16;
constexpr std::int32_t kNodeIndent = 11;
constexpr std::int32_t kIconGap = 4;
constexpr std::int32_t kDefaultDigits = 15;
constexpr std::int32_t kGripWidth = 6;
constexpr std::int32_t kGripHalf = 3;

}  // namespace

// Places the columns from left to right: Width grows with each one and serves as the X of the
// next. A hidden column gets zero width and takes no room.
void CTableTreeElem::CalcColumnsWidth(CSheetView* sheet) {
  Width = 0;
  bool measured = false;
  vlist::CBListElem* e = nullptr;
  for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
    CColumnListElem* c = Col(e);
    if (c->IsHidden()) {
      c->X = 0;
      c->Width = 0;
      continue;
    }
    c->X = Width;
    std::int32_t w = 0;
    switch (c->Mode) {
      case cmOptimal:
        // One measurement fills OptimalWidth for the whole table, so later optimal columns reuse
        // it. If the data source refuses, the next optimal column tries again.
        if (!measured) {
          measured = MeasureOptimalWidths(sheet);
          // Measuring walks the same column list and moves its cursor; without this the outer
          // GetNext would not go on from c.
          Columns.Locate(c);
          if (c->Flags & cfWidthInc) c->OptimalWidth += WidthInc;
        }
        w = c->OptimalWidth;
        break;
      case cmMinimal:
        w = c->MinWidth;
        break;
      case cmMaximal:
        if (c->Flags & cfIconOnly) {
          w = c->IconWidth + kCellMargin;
        } else {
          // Room for MaxChars letters: 20 characters of 8 pixels give 160 + 16 = 176, and an icon
          // 16 wide beside the text brings it to 196.
          w = std::int32_t(c->MaxChars) * vgr::GetCharW(ColumnFont(c, this), 'A') + kCellMargin;
          if (IconBeside(c)) w += c->IconWidth + kIconGap;
        }
        if (HasColumnHeader())
          w = utilkit::MaxInt(w, vgr::GetTextW(TableFont(), kColumnNameHigh, c->Name) + kCellMargin);
        break;
      case cmUser:
        w = c->UserWidth;
        break;
      default:
        // Fifteen zeros of 7 pixels make 105, unless MinWidth is larger.
        w = utilkit::MaxInt(kDefaultDigits * vgr::GetCharW(ColumnFont(c, this), '0'), c->MinWidth);
        break;
    }
    c->Width = w;
    Width += w;
  }
}

// Returns false, leaving the old optimal widths, when the data source cannot prepare the table.
// Otherwise each column starts from its title or minimal width and grows with the widest cell
// read, so the time taken rises with the number of rows.
bool CTableTreeElem::MeasureOptimalWidths(CSheetView* sheet) {
  if (!sheet->DS_PrepareTableData(Handle)) return false;
  vlist::CBListElem* e = nullptr;
  // The title (with a column header) and the minimal width hold even when
  // there is no row to measure.
  for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
    const std::int32_t title =
        HasColumnHeader() ? vgr::GetTextW(TableFont(), kColumnNameHigh, Col(e)->Name) + kCellMargin : 0;
    Col(e)->OptimalWidth = utilkit::MaxInt(title, Col(e)->MinWidth);
  }
  char text[kCellTextSize];
  const qk::DWORD rows = sheet->GetTableRows(Handle);
  // The prepare and cancel calls nest, the row's inside the table's, and each row is cancelled
  // before the next is prepared.
  for (qk::DWORD row = 1; row <= rows; ++row) {
    sheet->DS_PrepareRowData(Handle, row);
    qk::DWORD number = 0;
    for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
      CColumnListElem* c = Col(e);
      vgr::TIcon icon = nullptr;
      vgr::HFONT font = nullptr;
      vgr::TColor color = kDefaultColor;
      std::int32_t w = 0;
      // The number advances for hidden columns as well, since it is the position in the column
      // list. The colours are not needed here, so one variable takes both.
      if (sheet->ReadCell(Handle, row, ++number, text, icon, font, color, color)) {
        std::int32_t iw = 0, ih = 0;
        vgr::GetIconSize(icon, iw, ih);
        if (c->Flags & cfIconOnly) {
          w = iw;
        } else {
          w = vgr::GetTextW(font ? font : ColumnFont(c, this), kCellTextHigh, Trim(text));
          if (icon && IconBeside(c)) w += iw + kIconGap;
        }
        // A text of 60 with an icon of 16 beside it needs 60 + 16 + 4 = 80; in a node column 91,
        // and with the margin below 107.
        if (c->Flags & cfNode) w += kNodeIndent;
      }
      c->OptimalWidth = utilkit::MaxInt(utilkit::MaxInt(c->OptimalWidth, w + kCellMargin), c->MinWidth);
    }
    sheet->DS_CancelRowData(Handle, row);
  }
  sheet->DS_CancelTableData(Handle);
  return true;
}

std::int32_t CTableTreeElem::CalcRowDepth(CSheetView* sheet) {
  std::int32_t d = 0;
  switch (RowMode) {
    case rmOptimal:
      d = MeasureOptimalDepth(sheet);
      break;
    case rmUser:
      // The first use stores the depth of the table's font, and this value then stays although the
      // font may change.
      if (UserDepth == 0) UserDepth = vgr::GetTextD(TableFont());
      d = UserDepth;
      break;
    // Goes by fonts and icon sizes alone and reads no data: the deepest column decides, with the
    // table's font as the lower limit.
    default: {
      d = vgr::GetTextD(TableFont());
      vlist::CBListElem* e = nullptr;
      for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
        const CColumnListElem* c = Col(e);
        d = utilkit::MaxInt(d, (c->Flags & cfIconOnly) ? c->IconHeight : vgr::GetTextD(ColumnFont(c, this)));
        if (IconBeside(c)) d = utilkit::MaxInt(d, c->IconHeight);
      }
      break;
    }
  }
  // One pixel above and one below, matching the vertical text margin PaintCell takes off.
  return d + 2;
}

// The deepest cell sets the depth of all rows. Without data the table's font decides.
std::int32_t CTableTreeElem::MeasureOptimalDepth(CSheetView* sheet) {
  std::int32_t d = vgr::GetTextD(TableFont());
  if (!sheet->DS_PrepareTableData(Handle)) return d;
  char text[kCellTextSize];
  const qk::DWORD rows = sheet->GetTableRows(Handle);
  vlist::CBListElem* e = nullptr;
  for (qk::DWORD row = 1; row <= rows; ++row) {
    sheet->DS_PrepareRowData(Handle, row);
    qk::DWORD number = 0;
    for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
      CColumnListElem* c = Col(e);
      vgr::TIcon icon = nullptr;
      vgr::HFONT font = nullptr;
      vgr::TColor color = kDefaultColor;
      std::int32_t depth = 0;
      if (sheet->ReadCell(Handle, row, ++number, text, icon, font, color, color)) {
        std::int32_t iw = 0, ih = 0;
        vgr::GetIconSize(icon, iw, ih);
        if (c->Flags & cfIconOnly) {
          depth = ih;
        } else {
          std::int32_t offset = 0, h = 0;
          if (icon && IconBeside(c)) {
            offset = iw + kIconGap;
            h = ih;
          }
          const vgr::HFONT f = font ? font : ColumnFont(c, this);
          // Wrapping depends on c->Width, so the columns must have their widths before the depth
          // is measured. An unwrapped text is as deep as its font, whatever it says.
          depth = (RowOptions & roWordWrap)
                      ? vgr::GetParagraphD(f, c->Width - offset - kCellMargin, kCellTextHigh, Trim(text))
                      : vgr::GetTextD(f);
          depth = utilkit::MaxInt(depth, h);
        }
      }
      d = utilkit::MaxInt(d, depth);
    }
    sheet->DS_CancelRowData(Handle, row);
  }
  sheet->DS_CancelTableData(Handle);
  return d;
}

void CTableTreeElem::FitToWidth(std::int32_t target) {
  if (Columns.IsEmpty() || Width == target) return;
  // Fixed columns and those already narrower than their minimum keep their width. The second loop
  // tests a column before changing it, so it agrees with the count.
  auto stretchable = [](const CColumnListElem* c) { return !(c->Flags & cfFixedWidth) && c->Width >= c->MinWidth; };
  std::int32_t count = 0;
  vlist::CBListElem* e = nullptr;
  for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e))
    if (stretchable(Col(e))) ++count;
  if (count == 0) return;
  const std::int32_t diff = target - Width;
  // Division truncates toward zero, so q * count + r equals diff for shrinking too: -10 over 3
  // columns gives q = -3 and r = -1.
  const std::int32_t q = diff / count;
  const std::int32_t r = diff % count;
  std::int32_t shift = 0, sum = 0;
  for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
    CColumnListElem* c = Col(e);
    if (!stretchable(c)) {
      c->X += shift;
    } else if (sum == 0) {
      c->Width += q + r;
      shift += q + r;
    } else {
      c->X += shift;
      c->Width += q;
      shift += q;
    }
    sum += c->Width;
  }
  // Raising columns to their minimum can undo part of a shrink, so positions are rebuilt from the
  // first column. Width can then end up above the target.
  std::int32_t x = Col(Columns.first)->X;
  for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
    CColumnListElem* c = Col(e);
    c->Width = utilkit::MaxInt(c->Width, c->MinWidth);
    c->X = x;
    x += c->Width;
  }
  Width = x;
}

// Takes out of y the bands above limit and the repeated headers that follow them. Header 1 is the
// table's top header, so the one after band n is number n + 1.
void CTableTreeElem::DecreaseYPos(std::int32_t limit, std::int32_t& y) {
  std::int32_t by = 0, bh = 0;
  vcom::CRect header;
  for (qk::DWORD n = 1; GetTopBorder(n, by, bh) && by < limit; ++n) {
    y -= bh;
    if (HasColumnHeader() && GetColumnHeaderRect(n + 1, header)) y -= header.height;
  }
}

// The opposite direction: pushes the rectangle down past each band and repeated header it reaches.
// Each test uses the position already shifted, so the bands must be taken in order from the top.
void CTableTreeElem::IncreaseRect(vcom::CRect& rect) {
  std::int32_t by = 0, bh = 0;
  vcom::CRect header;
  for (qk::DWORD n = 1;; ++n) {
    bool goOn = true;
    if (GetTopBorder(n, by, bh) && rect.y + rect.height > by)
      rect.y += bh;
    else
      goOn = false;
    if (HasColumnHeader()) {
      if (GetColumnHeaderRect(n + 1, header) && rect.y + rect.height > header.y)
        rect.y += header.height;
      else
        goOn = false;
    }
    if (!goOn) return;
  }
}

// Tests the resize grip around a column's right edge: with the edge at 120 it starts at 117 and is
// 6 wide. Outside the header number and column are cleared; inside it they keep the column found,
// even when 0 is returned.
qk::BOOLEAN CTableTreeElem::EndOfColumnHeader(std::int32_t x, std::int32_t y, qk::DWORD& number,
                                              CColumnListElem*& column) {
  vcom::CRect header;
  if (FindColumnHeaderRectByPos(x, y, header) && FindColumnByPos(x, number, column)) {
    vcom::CRect grip;
    grip.Init(header.x + column->X + column->Width - kGripHalf, header.y, kGripWidth, header.height);
    return grip.ContainsPoint(x, y) ? 1 : 0;
  }
  number = 0;
  column = nullptr;
  return 0;
}

}  // namespace sheetlib
