// The table, column and tree item records: column lookups, column widths
// by width mode (optimal widths measured over the rows on the screen), the
// depth of a row and fitting the columns to a width.
#include <algorithm>
#include <cstring>

#include "dv_leaf/sheet.h"
#include "rtbase/str.h"

namespace dv_leaf {

namespace {

// A standard width is a fixed count of this character; a maximal width is the column's maxChars
// times the next one.
constexpr const char* kStandardChar = "0";
constexpr const char* kMaximalChar = "A";

std::int32_t CharWidth(vgr::HFONT font, const char* c) { return vgr::GetCharW(font, static_cast<std::uint8_t>(*c)); }

// A null column font means the sheet's font. Cell text is measured through this lookup, while
// TitleWidth measures titles in the sheet's font whatever the column has.
vgr::HFONT FontOf(const CColumnListElem* c, CSheetDataView* sheet) {
  return c->font != nullptr ? c->font : sheet->SheetFont();
}

// A centred icon takes no room from the text, so it adds nothing to the width. With any other
// justification the icon and kIconGap are added to the text.
bool IconBesideText(const CColumnListElem* c) {
  return (c->contentFlags & cfIcon) != 0 && (c->iconJustify & vgr::tjCenter) == 0;
}

// A cell text read for measuring, trimmed of blanks and tabs at both ends.
void ReadTrimmedCell(CSheetDataView* sheet, DWORD table, DWORD row, DWORD column, char* buffer, const char*& text,
                     DWORD& length) {
  // The buffer must hold kCellTextHigh + 1 characters. It starts as an empty string so that a read
  // that writes nothing measures as empty, and its last byte is zeroed so that strlen stops inside
  // it. The text handed back points into this buffer and holds until the next read into it.
  buffer[0] = '\0';
  DWORD colour = kDefaultColour;
  sheet->DS_ReadDataString(table, row, column, kCellTextHigh, buffer, colour);
  buffer[kCellTextHigh] = '\0';
  rtbase::StrTrim(kCellTextHigh, buffer);
  text = buffer;
  length = DWORD(std::strlen(buffer));
}

std::int32_t IconWidth(vgr::TIcon icon) {
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  return w;
}

std::int32_t IconHeight(vgr::TIcon icon) {
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  return h;
}

std::int32_t TitleWidth(const CColumnListElem* c, CSheetDataView* sheet) {
  return vgr::GetTextW(sheet->SheetFont(), kNameHigh, c->title) + kCellMargin;
}

}  // namespace

void CTreeItemAttr::Clear() {
  parentId = kNoHandle;
  id = kNoHandle;
  std::memset(name, 0, sizeof name);
  icon = nullptr;
  secondIcon = nullptr;
  font = nullptr;
  textColour = kDefaultColour;
  reserved = kNoHandle;
}

void CTableListElem::Done() { columns.DisposeList(); }

// Positions count from 1 and include hidden columns. A result of 0 means there is no such column.
DWORD CTableListElem::ColumnHandle(DWORD position) {
  CColumnListElem* c = nullptr;
  return FindColumnNumber(position, c) ? c->handle : 0;
}

// Besides returning the column, this moves the list to it with Locate; the lookups by name and by
// number leave the list alone.
bool CTableListElem::FindColumnHandle(DWORD columnHandle, CColumnListElem*& column) {
  column = nullptr;
  for (CColumnListElem* c : Elems<CColumnListElem>(columns)) {
    if (c->handle == columnHandle) {
      columns.Locate(c);
      column = c;
      return true;
    }
  }
  return false;
}

bool CTableListElem::FindColumnName(DWORD high, const char* text, CColumnListElem*& column) {
  column = nullptr;
  if (text == nullptr) return false;
  // The high argument is the last index of the text, not its length, hence the + 1. Lengths are
  // compared before the bytes, so a title that merely begins with the text does not match, and
  // case matters. Of equal titles the first in the list wins.
  const std::size_t n = strnlen(text, std::size_t(high) + 1);
  for (CColumnListElem* c : Elems<CColumnListElem>(columns)) {
    if (strnlen(c->title, sizeof c->title) == n && std::memcmp(c->title, text, n) == 0) {
      column = c;
      return true;
    }
  }
  return false;
}

bool CTableListElem::FindColumnNumber(DWORD position, CColumnListElem*& column) {
  column = nullptr;
  if (position == 0) return false;
  DWORD n = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(columns)) {
    if (++n == position) {
      column = c;
      return true;
    }
  }
  return false;
}

// Rows count from 1 while LogPos.y counts from 0, and one row past the visible ones is included.
// With LogPos.y 10, LogSize.y 20 and 100 rows this gives 11 to 31. Without rows, last is 0 and
// first is at least 1, so the callers' loops do not run.
void CTableListElem::MeasuredRows(CSheetDataView* sheet, DWORD& first, DWORD& last) {
  const std::int32_t top = std::max<std::int32_t>(sheet->LogPos.y, 0);
  const std::int32_t visible = std::max<std::int32_t>(sheet->LogSize.y, 0);
  first = DWORD(top) + 1;
  last = std::min<DWORD>(DWORD(top + visible + 1), sheet->RowCount());
}

// Measures every column in one pass over the rows, since reading rows is the costly part. If the
// table cannot be prepared for reading, measured stays false and the earlier optimal widths stand.
// Each width starts from the title, or from 0 without titles, and can then only grow.
void CTableListElem::MeasureOptimalWidths(CSheetDataView* sheet, bool& measured) {
  if (!sheet->DS_PrepareForRead(handle)) return;
  measured = true;
  for (CColumnListElem* c : Elems<CColumnListElem>(columns))
    c->optimalWidth = (flags & tfColumnTitles) != 0 ? TitleWidth(c, sheet) : 0;
  DWORD first = 0, last = 0;
  MeasuredRows(sheet, first, last);
  static thread_local char buffer[kCellTextHigh + 1];
  for (DWORD r = first; r <= last; ++r) {
    sheet->DS_ReadRowData(handle, r);
    for (CColumnListElem* c : Elems<CColumnListElem>(columns)) {
      std::int32_t w = 0;
      if ((c->contentFlags & cfIconOnly) != 0) {
        vgr::TIcon icon = nullptr;
        if (sheet->DS_ReadDataPIcon(handle, r, c->handle, icon)) w = IconWidth(icon);
      } else {
        const char* text = nullptr;
        DWORD length = 0;
        ReadTrimmedCell(sheet, handle, r, c->handle, buffer, text, length);
        w = vgr::GetTextW2(FontOf(c, sheet), length, text);
        vgr::TIcon icon = nullptr;
        if (IconBesideText(c) && sheet->DS_ReadDataPIcon(handle, r, c->handle, icon) && icon != nullptr)
          w += IconWidth(icon) + kIconGap;
      }
      c->optimalWidth = std::max(c->optimalWidth, w + kCellMargin);
    }
  }
  sheet->DS_FinishRead(handle);
}

// Lays the columns out from left to right, each starting where the visible ones before it end.
// CalcRowDepth wraps text to these widths, so they have to be current before it runs with
// dfWordWrap.
void CTableListElem::CalcColumnsWidth(CSheetDataView* sheet) {
  totalWidth = 0;
  bool measured = false;
  for (CColumnListElem* c : Elems<CColumnListElem>(columns)) {
    if (c->Hidden()) {
      c->x = 0;
      c->width = 0;
      continue;
    }
    c->x = totalWidth;
    const vgr::HFONT font = FontOf(c, sheet);
    switch (c->widthMode) {
      case wmOptimal:
        // The first optimal column measures for all of them; the flag spares the later ones
        // another pass over the rows.
        if (!measured) MeasureOptimalWidths(sheet, measured);
        c->width = std::max(c->optimalWidth, c->minWidth);
        break;
      case wmMinimum: c->width = c->minWidth; break;
      case wmMaximal:
        if ((c->contentFlags & cfIconOnly) != 0) {
          c->width = c->iconSize.x + kCellMargin;
        } else {
          // With maxChars 10 and a character 8 wide the text takes 80, to which the margin is
          // added, and for an icon beside the text also its size and the gap.
          c->width = std::int32_t(c->maxChars) * CharWidth(font, kMaximalChar) + kCellMargin;
          if (IconBesideText(c)) c->width += c->iconSize.x + kIconGap;
        }
        if ((flags & tfColumnTitles) != 0) c->width = std::max(c->width, TitleWidth(c, sheet));
        break;
      // The user's width is taken as it stands, without the minimum; FitToWidth does apply the
      // minimum when it lays the columns out again.
      case wmUser: c->width = c->userWidth; break;
      default: c->width = std::max(kStandardColumnChars * CharWidth(font, kStandardChar), c->minWidth); break;
    }
    totalWidth += c->width;
  }
}

// A user depth is kept in the table, an optimal one is measured over the rows of MeasuredRows, and
// other modes use the fonts and declared icon sizes without reading data. Outside rmUser the
// result is at least the depth of the sheet's font and is not stored.
std::int32_t CTableListElem::CalcRowDepth(CSheetDataView* sheet) {
  const vgr::HFONT sheetFont = sheet->SheetFont();
  if (rowMode == rmUser) {
    // Zero stands for a depth not set yet. It is filled from the sheet's font once and then
    // returned unchanged, even if that font changes.
    if (rowDepth == 0) rowDepth = vgr::GetTextD(sheetFont);
    return rowDepth;
  }
  std::int32_t depth = vgr::GetTextD(sheetFont);
  if (rowMode == rmOptimal) {
    if (!sheet->DS_PrepareForRead(handle)) return depth;
    DWORD first = 0, last = 0;
    MeasuredRows(sheet, first, last);
    const bool wrap = (sheet->drawFlags & dfWordWrap) != 0;
    static thread_local char buffer[kCellTextHigh + 1];
    for (DWORD r = first; r <= last; ++r) {
      sheet->DS_ReadRowData(handle, r);
      for (CColumnListElem* c : Elems<CColumnListElem>(columns)) {
        std::int32_t h = 0;
        vgr::TIcon icon = nullptr;
        if ((c->contentFlags & cfIconOnly) != 0) {
          if (sheet->DS_ReadDataPIcon(handle, r, c->handle, icon)) h = IconHeight(icon);
        } else {
          std::int32_t allowance = 0;
          if (IconBesideText(c) && sheet->DS_ReadDataPIcon(handle, r, c->handle, icon) && icon != nullptr) {
            h = IconHeight(icon);
            allowance = IconWidth(icon) + kIconGap;
          }
          std::int32_t textDepth = 0;
          if (wrap) {
            const char* text = nullptr;
            DWORD length = 0;
            ReadTrimmedCell(sheet, handle, r, c->handle, buffer, text, length);
            // The length is unsigned, so length - 1 for an empty cell would wrap round to a huge
            // number; an empty cell adds no text depth.
            if (length > 0)
              textDepth = vgr::GetParagraphD(FontOf(c, sheet), c->width - kCellMargin - allowance, length - 1, text);
          } else {
            textDepth = vgr::GetTextD(FontOf(c, sheet));
          }
          h = std::max(h, textDepth);
        }
        depth = std::max(depth, h);
      }
    }
    sheet->DS_FinishRead(handle);
    return depth;
  }
  for (CColumnListElem* c : Elems<CColumnListElem>(columns)) {
    if ((c->contentFlags & cfIconOnly) != 0) {
      depth = std::max(depth, c->iconSize.y);
    } else {
      depth = std::max(depth, vgr::GetTextD(FontOf(c, sheet)));
      if (IconBesideText(c)) depth = std::max(depth, c->iconSize.y);
    }
  }
  return depth;
}

// Spreads the difference over the visible columns that are not of fixed width, then lays them out
// again with their minimum widths. Needs the widths and totalWidth from CalcColumnsWidth. As the
// minimum wins, totalWidth can end above the target.
void CTableListElem::FitToWidth(std::int32_t target) {
  if (columns.IsEmpty() || totalWidth == target) return;
  const auto stretchable = [](const CColumnListElem* c) {
    return !c->Hidden() && (c->contentFlags & cfFixedWidth) == 0 && c->width >= c->minWidth;
  };
  std::int32_t count = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(columns))
    if (stretchable(c)) ++count;
  // Guards the divisions below against a count of zero.
  if (count == 0) return;
  const std::int32_t diff = target - totalWidth;
  // From 300 to 310 with three columns, all stretchable, the share is 3 and the rest 1, so they
  // grow by 4, 3 and 3. Down to 290 the division truncates towards zero, giving -3 and -1, and
  // they shrink by 4, 3 and 3.
  const std::int32_t share = diff / count;
  const std::int32_t rest = diff % count;
  std::int32_t shift = 0, sum = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(columns)) {
    if (c->Hidden()) continue;
    std::int32_t grow = 0;
    // Asked before this column's width changes, so the same columns qualify here as were counted
    // above.
    if (stretchable(c)) grow = sum == 0 ? share + rest : share;
    c->x += shift;
    c->width += grow;
    shift += grow;
    sum += c->width;
  }
  // The list is known not to be empty here, so first can be read. Raising a column to its minimum
  // moves those after it, which is why each x is set anew.
  std::int32_t x = static_cast<CColumnListElem*>(columns.first)->x;
  for (CColumnListElem* c : Elems<CColumnListElem>(columns)) {
    if (c->Hidden()) continue;
    c->width = std::max(c->width, c->minWidth);
    c->x = x;
    x += c->width;
  }
  totalWidth = x;
}

}  // namespace dv_leaf
