// The data-source operations' defaults, which make an empty, read-only
// sheet, and the helpers through which the view reads cells and title rows.
#include <cstring>

#include "sheetlib/sheetview.h"
#include "views/vscreen.h"

namespace sheetlib {

namespace {

// Defaults of a title row: the font of stock context 6 and three of the
// classic Windows colours.
constexpr std::uint32_t kTitleFontContext = 6;
constexpr int kTitleTextColor = vcore::wcCaptionText;         // 9
constexpr int kTitlePaperColor = vcore::wcInactiveCaption;    // 3
constexpr int kTitlePaperColor2 = vcore::wcWindow;            // 5

// Accepts a null buffer. Otherwise only the terminator is written, so one character of room is
// enough.
void EmptyText(char* text) {
  if (text) text[0] = '\0';
}

}  // namespace

// Each output gets a neutral value before 0 is returned, so nothing left over in the caller's
// variables can pass for a menu entry.
qk::BOOLEAN CSheetView::DS_GetColumnUserMenu(qk::DWORD, qk::DWORD, qk::DWORD, char* text, qk::DWORD& commandId,
                                             vgr::TIcon& icon, vgr::TIcon& icon2, view::CPopUpMenu*& menu,
                                             view::CEventHandler*& handler) {
  EmptyText(text);
  commandId = kNoHandle;
  icon = nullptr;
  icon2 = nullptr;
  menu = nullptr;
  handler = nullptr;
  return 0;
}

void CSheetView::DS_Notify(qk::DWORD, qk::DWORD, qk::DWORD, qk::DWORD) {}

qk::DWORD CSheetView::DS_ReadRowsCount(qk::DWORD) { return 0; }

// Preparing succeeds by default, so a source that has nothing to open or lock can leave this
// operation and DS_PrepareRowData as they are.
qk::BOOLEAN CSheetView::DS_PrepareTableData(qk::DWORD) { return 1; }

qk::BOOLEAN CSheetView::DS_PrepareRowData(qk::DWORD, qk::DWORD) { return 1; }

qk::BOOLEAN CSheetView::DS_IsTitleRow(qk::DWORD, qk::DWORD) { return 0; }

// Returns 0 but still fills in every output. An override can call this first and then replace only
// the values it wants to differ.
qk::BOOLEAN CSheetView::DS_ReadTitleRow(qk::DWORD, qk::DWORD, vgr::TIcon& icon, qk::DWORD, char* text,
                                        vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor,
                                        vgr::TColor& paperColor2) {
  icon = nullptr;
  EmptyText(text);
  // The font and colours are looked up on each call, not cached, so a later change to the stock
  // context or the colour table shows in the next read.
  font = vcore::GCArray(kTitleFontContext)->Font;
  textColor = vcore::WindowsColor[kTitleTextColor];
  paperColor = vcore::WindowsColor[kTitlePaperColor];
  paperColor2 = vcore::WindowsColor[kTitlePaperColor2];
  return 0;
}

// The null font and kDefaultColor stand for "no own look"; they are markers, not values to draw
// with.
qk::BOOLEAN CSheetView::DS_ReadCellData(qk::DWORD, qk::DWORD, qk::DWORD, qk::DWORD, char* text, vgr::TIcon& icon,
                                        vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) {
  EmptyText(text);
  icon = nullptr;
  font = nullptr;
  textColor = kDefaultColor;
  paperColor = kDefaultColor;
  return 0;
}

void CSheetView::DS_CancelRowData(qk::DWORD, qk::DWORD) {}

void CSheetView::DS_CancelTableData(qk::DWORD) {}

qk::BOOLEAN CSheetView::DS_AppendRow(qk::DWORD) { return 0; }

qk::BOOLEAN CSheetView::DS_InsertRowNumber(qk::DWORD, qk::DWORD) { return 0; }

qk::BOOLEAN CSheetView::DS_DeleteRowNumber(qk::DWORD, qk::DWORD) { return 0; }

// Cells count as editable by default, yet the default DS_CreateCellEditor supplies no editor. A
// source that overrides neither gets no editing view from here.
qk::BOOLEAN CSheetView::DS_EditableCell(qk::DWORD, qk::DWORD, qk::DWORD) { return 1; }

qk::BOOLEAN CSheetView::DS_CreateCellEditor(qk::DWORD, qk::DWORD, qk::DWORD, view::CView*& editor) {
  editor = nullptr;
  return 0;
}

// Only clears the caller's pointer. No view is destroyed here, as the default DS_CreateCellEditor
// makes none.
void CSheetView::DS_DoneCellEditor(qk::DWORD, qk::DWORD, qk::DWORD, view::CView*& editor, qk::BOOLEAN) {
  editor = nullptr;
}

qk::BOOLEAN CSheetView::DS_CheckCellEditorData(qk::DWORD, qk::DWORD, qk::DWORD, view::CView*) { return 1; }

// --- Reading through the data source ---------------------------------------------------------

qk::BOOLEAN CSheetView::ReadCell(qk::DWORD table, qk::DWORD row, qk::DWORD column, char* text, vgr::TIcon& icon,
                                 vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) {
  // The outputs are preset before the call, so an override of DS_ReadCellData may fill in only
  // what it has. Unlike the defaults above, this needs a real buffer, with room for kCellTextHigh
  // + 1 characters.
  text[0] = '\0';
  icon = nullptr;
  font = nullptr;
  textColor = kDefaultColor;
  paperColor = kDefaultColor;
  const qk::BOOLEAN ok = DS_ReadCellData(table, row, column, kCellTextHigh, text, icon, font, textColor, paperColor);
  // Ends the text at the last position even if the source filled the whole buffer without a
  // terminator.
  text[kCellTextHigh] = '\0';
  return ok;
}

// The table's flag is tested first, so the data source is not asked at all for tables without
// title rows.
bool CSheetView::IsTitleRow(CTableTreeElem* table, qk::DWORD row) {
  return (table->Flags & tfTitleRows) && DS_IsTitleRow(table->Handle, row);
}

// --- The selection ------------------------------------------------------------------------------

qk::DWORD CSheetView::GetSelTable() const { return SelTableElem ? SelTableElem->Handle : kNoHandle; }

// Row 0 does not by itself mean "no selection", and the same holds for the column. Only kNoHandle
// from GetSelTable tells that no table is selected.
qk::DWORD CSheetView::GetSelRow() const { return SelTableElem ? SelRowNumber : 0; }

qk::DWORD CSheetView::GetSelColumn() const { return SelTableElem ? SelColumnNumber : 0; }

void CSheetView::GetSelInfo(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column) const {
  table = GetSelTable();
  row = GetSelRow();
  column = GetSelColumn();
}

}  // namespace sheetlib
