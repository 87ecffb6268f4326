// The parameter sheet: the inspector's sheet view over the configuration
// document.
//
// The view holds no data of its own: every data-source callback is
// forwarded to the document (empty answers without one). It adds a cross
// for cells whose value is disabled (greyed where the cell's text goes on
// one line, in the cell's own colour where it is a paragraph), a bubble with the cell's help text
// one second after a cell editor opens, moving node cells when a row's
// sub-table is removed, and reading the sheet's own layout settings from
// the registry once at the next paint after a rebuild the window marks.
// Rows are deleted only when the document's Remove command asks for it;
// the sheet's own Delete key deletes nothing the document keeps.
//
// Threads: the GUI thread only. Ownership: the bubble while shown; the
// document is not owned. Errors: none; unknown tables are ignored.
#pragma once
#include <cstdint>

#include "qk_pdt/value.h"
#include "sheetlib/sheetview.h"

namespace vbubble {
class CBubble;
}

namespace qk_pdt {

class CParDocument;

// Bubble states.
enum TBubbleState : DWORD { bsNone = 0, bsTimer = 1, bsShown = 2 };

// Flags of every table the sheet describes, and the append row's flag.
inline constexpr DWORD kSheetTableFlags = 0x4D;
inline constexpr DWORD kAppendRowFlag = 0x80;
// The character of the symbol font that shows a disabled value's cross.
inline constexpr char kDisabledMark = '\xB4';
// The colour of greyed text: the framework's grey-text colour.
vgr::TColor GrayTextColor();
// The delay of the bubble after a cell editor opens.
inline constexpr std::uint32_t kBubbleDelayMs = 1000;
// The registry key of the sheet's layout, under the framework's base path.
inline constexpr const char* kSheetSettingsKey = "\\driver config tool\\Sheet";

class CParSheetView : public sheetlib::CSheetView {
 public:
  CParDocument* source = nullptr;
  char bubbleText[kTextHigh + 1] = {};
  TBubbleState bubbleState = bsNone;
  view::CView* bubbleAnchor = nullptr;
  vbubble::CBubble* bubble = nullptr;
  BYTE disabledMark = 0;
  BYTE settingsPending = 0;
  // Set while the document's Remove command deletes a row.
  BYTE deleteAllowed = 0;

  CParSheetView();
  ~CParSheetView() override;

  void Init(const vcore::TRect& rect, CParDocument* document);
  void Rebuild();
  void DescribeSourceTable(DWORD table, DWORD owner, bool appendable);
  void CloseBubble();

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void PaintCell(DWORD table, DWORD row, DWORD column, const vcom::CRect& rect, qk::BOOLEAN selected) override;
  void PrepareSheet() override;
  void DS_Notify(DWORD kind, DWORD table, DWORD row, DWORD column) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  qk::BOOLEAN DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text, vgr::TIcon& icon,
                              vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) override;
  qk::BOOLEAN DS_AppendRow(DWORD table) override;
  qk::BOOLEAN DS_DeleteRowNumber(DWORD table, DWORD row) override;
  qk::BOOLEAN DS_EditableCell(DWORD table, DWORD row, DWORD column) override;
  qk::BOOLEAN DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor,
                         qk::BOOLEAN discard) override;

  virtual void RemoveSubTable(DWORD table);
  virtual void RenumberNodeCells(DWORD table, DWORD removedRow);
  virtual void SetTableAppendable(DWORD table, bool on);

 private:
  void StopBubbleTimer();
  // While a cell is painted: whether its table draws text on one line.
  bool paintingOneLine_ = false;
  // PrepareSheet asked again while it runs (a row described its own
  // table) runs once more after it.
  int preparing_ = 0;
  bool prepareAgain_ = false;
};

}  // namespace qk_pdt
