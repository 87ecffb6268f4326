// The channel table view: the channel blocks of the driver under the
// parameter sheet, one row a block (first and last channel, data type,
// direction, description), or the single placeholder column while there
// is no block.
//
// Its one table is table 1; every question about another table, or asked
// without a channel table, gets no rows, no data and nothing editable.
// Only the type and direction cells of blocks the parameters leave open
// can be edited, through pick lists of the type and direction keywords,
// by the mouse or by keys alone.
//
// Threads: the GUI thread only. Ownership: the document and the channel
// table are not owned; a cell editor belongs to the sheet while it is
// open. Errors: none.
#pragma once
#include "qk_pdt/value.h"
#include "sheetlib/sheetview.h"

namespace qk_pdt {

class CChannelTable;
class CParDocument;

// The channel table view's table.
inline constexpr DWORD kChannelTable = 1;
// Table flags of the channel table and its placeholder.
inline constexpr DWORD kChannelTableFlags = 0x14D;

class CChannelTableView : public sheetlib::CSheetView {
 public:
  CParDocument* document = nullptr;
  CChannelTable* channels = nullptr;
  DWORD shownCount = 0;
  BYTE markIncomplete = 0;

  // The caller has run the sheet's Init with the rectangle.
  void Init(const vcore::TRect& rect, CParDocument* doc, CChannelTable* table);
  // Switches between the placeholder and the channel columns when the
  // number of blocks passes between zero and non-zero.
  void Refresh();
  void SetMarkIncomplete(bool on);
  // Selects column 1 of the first block without a type or direction.
  void SelectFirstIncomplete();

  DWORD DS_ReadRowsCount(DWORD table) override;
  qk::BOOLEAN DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text, vgr::TIcon& icon,
                              vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) override;
  qk::BOOLEAN DS_EditableCell(DWORD table, DWORD row, DWORD column) override;
  qk::BOOLEAN DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor,
                         qk::BOOLEAN discard) override;
  // Enter in an open pick list confirms its choice there; the table takes
  // it as Enter in the sheet (the value entered, the next cell edited).
  void ReceiveEvent(vcore::TEvent* event) override;

 private:
  void DescribePlaceholder();
  void DescribeChannelColumns();
  bool Serves(DWORD table) const { return table == kChannelTable && channels != nullptr; }
};

}  // namespace qk_pdt
