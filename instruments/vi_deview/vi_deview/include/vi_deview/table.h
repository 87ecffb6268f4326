// The data viewer's table mode: the sheet that shows the row buffer (one
// row per time stamp, a date and a time column, a column per visible
// series), the table pane that holds it with its browse buttons and takes
// the read values into the rows, and the table window around the pane
// with its tool box and the group title.
//
// The sheet keeps no data: it reports a fixed virtual number of rows and
// reads every cell from the row buffer at the buffer's first visible row
// plus the sheet row. Until the rows are valid (a rebuild sets them) the
// value cells are empty.
//
// Ownership: the viewer creates the table window in its rectangle when
// it shows table mode and destroys it when it leaves; the window owns the
// row buffer, the pane (registered in it) and its tool box; the pane owns
// the sheet. All of them point to the viewer's chart model without owning
// it. Threads: GUI thread only. Errors: a value of an element without a
// column is taken without effect; the buffer never grows past its
// capacity.
#pragma once

#include <cstdint>

#include "dv_leaf/sheet.h"
#include "qk_data/merger.h"
#include "vchart/label.h"
#include "vchart/title.h"
#include "vchart/window.h"
#include "vi_deview/rowbuffer.h"
#include "vi_dlg/tablepane.h"
#include "views/vcont.h"

namespace vi_deview {

class CViewer;

// The sheet's options (column header and row numbers), its caption and
// the handle of its one table.
inline constexpr DWORD kViewerSheetOptions = 12;
inline constexpr DWORD kViewerTable = 2;
inline constexpr DWORD kViewerTableFlags = 258;
// Bit of the sheet's flag word: cell texts are read from the buffer.
inline constexpr DWORD sfRowsValid = 1u << 22;
// The design-time preview's columns.
inline constexpr DWORD kPreviewColumns = 5;
// Minimum widths in characters: the date, the time, a preview series.
inline constexpr DWORD kDateColumnChars = 10;
inline constexpr DWORD kTimeColumnChars = 12;
// The commands the sheet's menu and keys send to the viewer, and the key
// of Ctrl+P in the menu.
inline constexpr DWORD cmAppearance = 1172;
inline constexpr DWORD cmGroupsOnly = 1175;
inline constexpr DWORD cmGroupsEdit = 1176;
inline constexpr DWORD cmTitlePage = 1179;
inline constexpr DWORD cmPrintPage = 1181;
inline constexpr DWORD kPrintKey = 151568;
// The notice commands of the pane: printing ended, the whole table
// prepared for a print.
inline constexpr DWORD cmTablePrinted = 1144;
inline constexpr DWORD cmTableWhole = 1145;
// The table window's margin, its blink timer and the size of a new title.
inline constexpr INT kTableMargin = 5;
inline constexpr DWORD kBlinkTimerMs = 1000;
inline constexpr INT kNewTitleSide = 10;
// The text of the group title line at design time.
extern const char* const _GroupTitleSample;

class CViewerSheet : public dv_leaf::CSheetDataView {
 public:
  ::CDataViewerChart* Chart = nullptr;
  CViewerRowBuffer* Buffer = nullptr;
  DWORD SheetFlags = 0;

  // Option word 12, caption "Data", the table description's colours and
  // font, and the context menu by the tool content set.
  void Init(const vcore::TRect& rect, ::CDataViewerChart* chart, CViewerRowBuffer* buffer);
  // Visible series + the date column when shown + the time column when shown.
  virtual DWORD GetColumnCount();

  void ReceiveEvent(vcore::TEvent* event) override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;

  // Printing in a print copy (printing.cpp): the pages with the header
  // and footer of the print setup, the rows below the header; the rows of
  // a fixed or chosen interval on as many pages as they need, those of the
  // default print on one page.
  qk::BOOL Print(vgr::TPrintParam* param) override;
  void PaintView() override;
  void NewRect(const vcore::TRect& rect) override;
  bool FirstPrintLogPos(vdata::TLogCoord& pos) override;
  bool NextPrintLogPos(vdata::TLogCoord& pos) override;

  // The context menu's entries (emptied first).
  void BuildMenu();
  // Menu entry 2023 enabled while browsing.
  void EnableStartTime();
  // The rows shown in the sheet's height (at least 1), and the row height.
  INT ShownRows() const;
  INT RowHeight() const;
  // Shifts the sheet's image by n rows up (negative: down).
  void ScrollRows(INT n);
  // Repaints the sheet rows (from 1) from from + 1 to 1 + max(last row, to).
  void UpdateRows(INT from, INT to);
  // Empties the row buffer unless the viewer is suspended.
  void ClearRows();

 private:
  bool Live() const;
  // The kind of a column (1-based): 1 date, 2 time, 3 a series (out), 0 none.
  DWORD ColumnKind(DWORD column, vchart::CSeries*& series) const;
  INT CharWidth() const;
  bool PrintingCopy() const;
};

class CViewerTablePane : public vi_dlg::CTablePane {
 public:
  ::CDataViewerChart* Chart = nullptr;
  CViewerRowBuffer* Buffer = nullptr;
  CViewerSheet* TableSheet = nullptr;      // owned
  view::CEventHandler* OwnerWindow = nullptr;

  ~CViewerTablePane() override;
  void Init(const view::TRect& rect, view::CEventHandler* owner, ::CDataViewerChart* chart,
            CViewerRowBuffer* buffer);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;

  virtual INT GetPreferredWidth();
  virtual INT GetPreferredHeight();
  // The value into its row and column; false refuses it (a browse read
  // past the row limit), true takes it or ignores it without a column.
  virtual bool AddValue(const qk_data::CMergerValueInfo& value);

  // The row buffer sized for the sheet (keep false), the sheet told its
  // data changed, table 2 shown and updated.
  void Refresh();
  // Refresh, then the rows valid.
  void Rebuild();
  void HideRows();
  void ClearRows();
  void ScrollRows(INT n);
  // The time of the first, last, top and bottom shown row; false (and the
  // last available data time) without such a row.
  bool GetFirstRowTime(qk_def::CUTC& time) const;
  bool GetLastRowTime(qk_def::CUTC& time) const;
  bool GetTopRowTime(qk_def::CUTC& time) const;
  bool GetBottomRowTime(qk_def::CUTC& time) const;
  bool GetRowTime(INT index, qk_def::CUTC& time) const;
  // Where a live read of the table starts: the time of the row after the
  // first shown row (of that row itself when it is the last), so that the
  // read goes over the shown rows again and fills the cells of values
  // archived after the rows were made. False, and the last available data
  // time, without rows.
  bool TableTopTime(qk_def::CUTC& time) const;
  // The window from the first to the last row; the browse buttons enabled
  // unless the rows reach the data's ends.
  void UpdateButtons();
  // The first row with the time stamp, or -1.
  INT FindRow(const qk_def::CUTC& time) const;
  // The 1-based position among the visible series of the series showing
  // the element and index, and its value mask.
  bool FindColumn(const qk_expr::CDataElement* element, INT index, DWORD maskHigh, char* mask, INT& column) const;

  // The strip's icons (the viewer library's, normal and grey).
  vgr::TIcon ButtonIconSet[vi_dlg::kTableButtons] = {};
  vgr::TIcon GreyButtonIconSet[vi_dlg::kTableButtons] = {};

 private:
  INT NewRow(const qk_def::CUTC& time);
  void ResizeForSheet(bool keep);
};

class CViewerTableWindow : public view::CNodeView {
 public:
  CViewerRowBuffer* Buffer = nullptr;       // owned
  CViewerTablePane* Pane = nullptr;         // owned, registered
  ::CDataViewerChart* Chart = nullptr;
  vchart::CChartToolBox* ToolBox = nullptr; // owned, registered
  vcont::CComboBox* GroupBox = nullptr;     // the tool box's
  vchart::CChartTitleView* TitleView = nullptr;  // owned, registered
  CViewer* Instrument = nullptr;
  std::uint8_t BlinkPhase = 0;

  ~CViewerTableWindow() override;
  void Init(const view::TRect& rect, ::CDataViewerChart* chart, CViewer* viewer);
  void Done() override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  virtual void BuildToolBox();
  virtual void UpdateTools();
  virtual void ShowToolBox(bool show);
  virtual INT GetTitleArea(view::TRect& area);
  virtual void RelayoutTitle();
  virtual void GroupChanged();
  virtual void RebuildRows();
  virtual void SetTitleAlignment(DWORD position);
  virtual bool AddValue(const qk_data::CMergerValueInfo& value);
  virtual void SetInstrument(CViewer* viewer);
  // The title bit set or cleared: a wanted title gets its view when the
  // window has none yet and is laid out again, a hidden one loses it.
  virtual void ShowTitle(bool show);
  virtual vchart::CLabelView* ShowLabel(const char* text);
  virtual void RemoveView(view::CView*& view);
  virtual void ToggleBlink();
  virtual void RebuildRowsAndGroups();

  bool GetTitleRect(view::TRect& rect);
  void GetTitleSize(INT& width, INT& height);
  bool HasTitle();
  void FillGroupBox();
  // Repaints the pane, its buttons and the tools.
  void RefreshTable();
  // Starts or ends the blinking timer.
  void SetBlinking(bool on);
  void StartRun();

 private:
  view::TRect PaneRect();
  bool ToolBoxShown() const;
  void MakeTitleView();
  bool blinking_ = false;
};

}  // namespace vi_deview
