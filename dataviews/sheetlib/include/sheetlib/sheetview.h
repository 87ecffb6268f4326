// The sheet view: one scrollable view of a tree of tables, each with its
// own columns, row header and column header, where a node cell of a row
// opens a sub-table below that row, indented under the node cell's column.
//
// The view owns the layout and the look; every row count, text, icon, font
// and colour comes from its data source: the DS_... operations, which a
// class derived from CSheetView overrides (the base class is an empty,
// read-only sheet). Users describe tables, columns and node cells by
// handles of their own (DescribeTable, DescribeColumn, DescribeNodeCell),
// lay the sheet out with PrepareSheet and host it in a CSheetScroller.
//
// Calling order of a pass that reads cells: DS_PrepareTableData; for each
// row DS_PrepareRowData, DS_ReadCellData of its cells, DS_CancelRowData;
// then DS_CancelTableData. When DS_PrepareTableData refuses, nothing more
// is asked in that pass. Texts are handed in buffers of kCellTextSize
// characters (highest index kCellTextHigh) and read up to their zero byte,
// cut at kCellTextHigh characters without one.
//
// The cell editor: DS_CreateCellEditor makes a view that is registered
// nowhere; the sheet places it over its cell, registers it as its child,
// shows and selects it. DS_DoneCellEditor takes (discard 0) or drops
// (discard 1) the edited value, disposes of the view and sets the pointer
// to null.
//
// Ownership: the view owns its tables (elements.h). The scroller links
// itself into Scroller; the view does not own it. Views are made after
// sheetlib::Init_ (the view copies the framework's stock contexts when it
// is constructed).
//
// Numbers: handles are the user's, kNoHandle none; rows and columns count
// from 1, column numbers include hidden columns. Colours are 0x00BBGGRR,
// kDefaultColor the enclosing default.
//
// Threads: GUI thread only; nothing is locked. Errors: unknown tables,
// rows and columns are ignored or answer false, 0, kNoHandle or an
// unchanged rectangle; there are no messages.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "sheetlib/elements.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "utilkit/tree.h"
#include "views/vgr.h"
#include "views/vscroll.h"
#include "views/vview.h"
#include "w32/registry.h"

namespace view {
class CPopUpMenu;
}

namespace sheetlib {

class CSheetScroller;

// Sheet options (Options of CSheetView).
enum : qk::DWORD {
  soClosingLine = 1u << 0,     // a closing line on the first table's right and bottom edge
  soHorzGrid = 1u << 1,        // horizontal grid lines
  soVertGrid = 1u << 2,        // vertical grid lines
  soNoTableMenu = 1u << 3,     // no table menu on a right click
  soNoEditOnClick = 1u << 4,   // a click that selects a cell opens no editor
  soEditorOverGrid = 1u << 6,  // with soHorzGrid the editor covers the grid lines
  soOneSubTable = 1u << 7,     // opening a sub-table closes the table's others
  soRefitOnExpand = 1u << 8,   // opening or closing sets optimal widths and aligns
  soDefault = soHorzGrid | soVertGrid | soEditorOverGrid,  // 70
};

// Kinds of DS_Notify.
enum : qk::DWORD { nkCell = 0, nkRow = 1, nkColumn = 2, nkOptions = 3 };

// Sheet metrics.
inline constexpr std::int32_t kDefaultBorderHeight = 6;
inline constexpr std::int32_t kSymbolSize = 9;       // the plus/minus box
inline constexpr std::int32_t kSymbolIndent = 4;     // from the cell's left edge
inline constexpr std::int32_t kSubTableIndent = 13;  // a sub-table right of its node column
inline constexpr std::int32_t kScrollStep = 8;

// The stock graphics contexts of a selected cell: while the sheet has the
// focus, and while it has not (the latter is also the headers' context).
// A data source that paints a cell of its own takes them as the sheet does.
inline constexpr std::uint32_t kSelectedCellContext = 13;
inline constexpr std::uint32_t kUnfocusedSelectionContext = 18;

// Commands the scroller and the view take: the scroller scrolls to the
// point an event of kind kScrollToKind and code cmScrollTo carries (x in
// Info as a signed value, y in Y); the view closes the editor on
// cmCloseEditor, which the scroller sends on a press outside the sheet.
inline constexpr std::uint32_t kScrollToKind = 0x3000;
enum : std::uint32_t { cmCloseEditor = 1033, cmScrollTo = 1100 };

// The commands the view takes (kind 0x1000, or another command kind
// addressed to it); keys and menus send them, and so may a derived class
// or another view.
enum : std::uint32_t {
  cmInsertRow = 1010,
  cmDeleteRow = 1011,
  cmFontDialog = 1020,
  cmCellsDialog = 1021,
  cmColumnsDialog = 1022,
  cmWordWrap = 1023,
  cmEditCell = 1030,
  cmEditPrevCell = 1031,
  cmEditNextCell = 1032,
  cmHideColumn = 1040,
  cmDefaultWidth = 1041,
  cmOptimalWidth = 1042,
  cmMinimalWidth = 1043,
  cmMaximalWidth = 1044,
  cmAlignColumnsRight = 1045,
  cmAlignColumnsLeft = 1046,
  cmDefaultDepth = 1047,
  cmOptimalDepth = 1048,
  cmJustifyLeft = 1049,
  cmJustifyCenter = 1050,
  cmJustifyRight = 1051,
  cmSelUp = 1060,
  cmSelDown = 1061,
  cmSelLeft = 1062,
  cmSelRight = 1063,
  cmSelHome = 1064,
  cmSelEnd = 1065,
  cmSelFirstCell = 1066,
  cmSelLastCell = 1067,
  cmSelPrevCell = 1068,
  cmSelNextCell = 1069,
  cmSelPrevPage = 1070,
  cmSelNextPage = 1071,
  cmExpandNode = 1080,
  cmCollapseNode = 1081,
  cmOneSubTable = 1082,
};
// The kind of the commands of a column's user menu, sent to its handler.
inline constexpr std::uint32_t kUserMenuKind = 0x2000;
// The stock cursor over a column's resize grip.
inline constexpr std::uint32_t kColumnWidthCursor = vgr::smColumnWidth;

class CSheetView : public view::CNodeView {
 public:
  CSheetView();
  ~CSheetView() override;

  // Initialises the constructed view in its rectangle.
  void Init(const vcore::TRect& rect);

  // --- Overrides of the node view ----------------------------------------------------
  // Clear, then the node view's Done.
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void PaintView() override;

  // --- Painting ---------------------------------------------------------------------
  virtual void PaintTable(std::int32_t x, std::int32_t& y, CTableTreeElem* table, qk::BOOLEAN top);
  virtual void PaintRowHeader(CTableTreeElem* table, qk::DWORD row, const vcom::CRect& rect);
  virtual void PaintCell(qk::DWORD table, qk::DWORD row, qk::DWORD column, const vcom::CRect& rect,
                         qk::BOOLEAN selected);
  virtual void PaintNodeSymbol(qk::DWORD table, qk::DWORD row, qk::DWORD column, const vcom::CRect& rect,
                               qk::BOOLEAN selected);
  virtual void PaintSelRow(qk::DWORD row, qk::BOOLEAN selected);
  virtual void PaintSelColumn(qk::DWORD column, qk::BOOLEAN selected);
  virtual void PaintSelCell(qk::DWORD row, qk::DWORD column, qk::BOOLEAN selected);

  // --- Content ----------------------------------------------------------------------
  // Closes the editor (data dropped), ends every table, clears selection
  // and editing, invalidates the view.
  virtual void Clear();
  // A handle already described keeps its table; the new one is not made.
  virtual void DescribeTable(qk::DWORD handle, qk::DWORD owner, qk::DWORD flags, vgr::TColor paperColor);
  virtual void DeleteTable(qk::DWORD handle, qk::BOOLEAN detach, qk::BOOLEAN deleteSubTables);
  virtual void DescribeColumn(qk::DWORD table, qk::DWORD nameHigh, const char* name, TColumnMode mode,
                              qk::DWORD flags, std::int32_t minWidth, std::int32_t userWidth, qk::DWORD align,
                              qk::DWORD iconAlign, qk::DWORD maxChars, std::int32_t iconWidth,
                              std::int32_t iconHeight, vgr::HFONT font, vgr::TColor textColor);
  virtual void DeleteColumn(qk::DWORD table, qk::DWORD column);
  virtual void DescribeNodeCell(qk::DWORD table, qk::DWORD row, qk::DWORD column, qk::DWORD subTable);
  virtual qk::BOOLEAN DeleteNodeCell(qk::DWORD table, qk::DWORD row, qk::DWORD column);
  virtual void DeleteNodeCells();
  virtual qk::BOOLEAN PrepareTable(qk::DWORD handle);
  virtual void PrepareSheet();
  virtual void CalcSheetRect();
  // Scrolls the selected cell into view.
  virtual void UpdateScroller();
  virtual void ExpandTable(qk::DWORD handle);
  virtual void CollapseTable(qk::DWORD handle);
  virtual qk::BOOLEAN IsTableExpanded(qk::DWORD handle);
  virtual void SetTableFont(qk::DWORD handle, vgr::HFONT font, vgr::TColor color, qk::BOOLEAN resetColumns);
  virtual void SetTableWidthInc(qk::DWORD handle, std::int32_t increment);
  virtual void SetBorderColor(vgr::TColor color);

  // --- Selection ----------------------------------------------------------------------
  virtual qk::BOOLEAN SelTableRow(qk::DWORD table, qk::DWORD row);
  virtual qk::BOOLEAN SelFirstTableRow(qk::DWORD table);
  virtual qk::BOOLEAN SelPrevTableRow(qk::DWORD table);
  virtual qk::BOOLEAN SelNextTableRow(qk::DWORD table);
  virtual qk::BOOLEAN SelLastTableRow(qk::DWORD table);
  virtual qk::BOOLEAN SelTableColumn(qk::DWORD table, qk::DWORD column);
  virtual qk::BOOLEAN SelFirstTableColumn(qk::DWORD table);
  virtual qk::BOOLEAN SelPrevTableColumn(qk::DWORD table);
  virtual qk::BOOLEAN SelNextTableColumn(qk::DWORD table);
  virtual qk::BOOLEAN SelLastTableColumn(qk::DWORD table);
  virtual qk::BOOLEAN SelTableCell(qk::DWORD table, qk::DWORD row, qk::DWORD column);
  // alongRow: along the selected row (columns), else along the selected
  // column (rows).
  virtual qk::BOOLEAN SelFirstTableCell(qk::DWORD table, qk::BOOLEAN alongRow);
  virtual qk::BOOLEAN SelPrevTableCell(qk::DWORD table, qk::BOOLEAN alongRow);
  virtual qk::BOOLEAN SelNextTableCell(qk::DWORD table, qk::BOOLEAN alongRow);
  virtual qk::BOOLEAN SelLastTableCell(qk::DWORD table, qk::BOOLEAN alongRow);
  virtual qk::BOOLEAN SelFirstCell();
  virtual qk::BOOLEAN SelPrevCell();
  virtual qk::BOOLEAN SelNextCell();
  virtual qk::BOOLEAN SelLastCell();
  virtual qk::BOOLEAN SelPrevPage();
  virtual qk::BOOLEAN SelNextPage();

  // --- Rows and the cell editor -------------------------------------------------------
  virtual void AppendRow();
  virtual void InsertRow();
  virtual void DeleteRow();
  virtual void ShowCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column);
  virtual void HideCellEditor(qk::BOOLEAN discard);
  virtual qk::BOOLEAN CheckCellEditorData();
  virtual qk::BOOLEAN EditPrevCell();
  virtual qk::BOOLEAN EditNextCell();

  // --- Searches and hit tests ---------------------------------------------------------
  virtual qk::BOOLEAN FindPrevEditableCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column);
  virtual qk::BOOLEAN FindNextEditableCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column);
  virtual qk::BOOLEAN FindPrevSelectableCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column);
  virtual qk::BOOLEAN FindNextSelectableCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column);
  virtual qk::BOOLEAN FindPrevSelectableTableRow(qk::DWORD table, qk::DWORD start, qk::DWORD& row);
  virtual qk::BOOLEAN FindNextSelectableTableRow(qk::DWORD table, qk::DWORD start, qk::DWORD& row);
  virtual qk::BOOLEAN FindTableByHandle(qk::DWORD handle, CTableTreeElem*& table);
  virtual qk::BOOLEAN FindTableByPos(std::int32_t x, std::int32_t y, CTableTreeElem*& table);
  virtual qk::BOOLEAN FindTableByYPos(std::int32_t y, CTableTreeElem*& table);
  virtual qk::BOOLEAN FindRowByPos(CTableTreeElem* table, std::int32_t x, std::int32_t y, qk::DWORD& row);
  virtual qk::BOOLEAN FindRowByYPos(CTableTreeElem* table, std::int32_t y, qk::DWORD& row);
  virtual qk::BOOLEAN FindTableColumnByNumber(qk::DWORD table, qk::DWORD column, CColumnListElem*& elem);
  virtual qk::BOOLEAN FindCellByPos(CTableTreeElem* table, std::int32_t x, std::int32_t y, qk::DWORD& row,
                                    qk::DWORD& columnNumber, CColumnListElem*& column);

  // --- Geometry -----------------------------------------------------------------------
  // The data source's row count, + 1 for a table with tfAppendRow.
  virtual qk::DWORD GetTableRows(qk::DWORD table);
  virtual qk::DWORD GetTableColumns(qk::DWORD table);
  virtual qk::DWORD GetTableOwner(qk::DWORD table, qk::DWORD& owner);
  virtual void GetTableRowRect(qk::DWORD table, qk::DWORD row, vcom::CRect& rect);
  // Empties the list (of CRectListElem), then adds the column's parts
  // between the open sub-tables.
  virtual void GetTableColumnRect(qk::DWORD table, qk::DWORD column, vlist::CList& list);
  virtual void GetTableCellRect(qk::DWORD table, qk::DWORD row, qk::DWORD column, vcom::CRect& rect);
  virtual void GetTableCellEditorRect(qk::DWORD table, qk::DWORD row, qk::DWORD column, vcom::CRect& rect);
  virtual void AlignColumns(qk::BOOLEAN toRight);
  virtual void SetColumnsMode(TColumnMode mode);
  virtual qk::BOOLEAN GetColumnWidth(qk::DWORD table, qk::DWORD column, std::int32_t& width);
  virtual qk::BOOLEAN SetColumnWidth(qk::DWORD table, qk::DWORD column, std::int32_t width);

  // --- Stored settings ----------------------------------------------------------------
  // Machine name and key path as highest index and text; root a registry
  // root handle.
  virtual qk::BOOLEAN RegistryReadSettings(qk::DWORD machineHigh, const char* machine, qk::DWORD keyHigh,
                                           const char* key, w32::HKEY root);
  virtual qk::BOOLEAN RegistryWriteSettings(qk::DWORD machineHigh, const char* machine, qk::DWORD keyHigh,
                                            const char* key, w32::HKEY root);

  // --- Data source ----------------------------------------------------------------------
  virtual qk::BOOLEAN DS_GetColumnUserMenu(qk::DWORD table, qk::DWORD column, qk::DWORD textHigh, char* text,
                                           qk::DWORD& commandId, vgr::TIcon& icon, vgr::TIcon& icon2,
                                           view::CPopUpMenu*& menu, view::CEventHandler*& handler);
  virtual void DS_Notify(qk::DWORD kind, qk::DWORD table, qk::DWORD row, qk::DWORD column);
  virtual qk::DWORD DS_ReadRowsCount(qk::DWORD table);
  virtual qk::BOOLEAN DS_PrepareTableData(qk::DWORD table);
  virtual qk::BOOLEAN DS_PrepareRowData(qk::DWORD table, qk::DWORD row);
  virtual qk::BOOLEAN DS_IsTitleRow(qk::DWORD table, qk::DWORD row);
  virtual qk::BOOLEAN DS_ReadTitleRow(qk::DWORD table, qk::DWORD row, vgr::TIcon& icon, qk::DWORD textHigh,
                                      char* text, vgr::HFONT& font, vgr::TColor& textColor,
                                      vgr::TColor& paperColor, vgr::TColor& paperColor2);
  virtual qk::BOOLEAN DS_ReadCellData(qk::DWORD table, qk::DWORD row, qk::DWORD column, qk::DWORD textHigh,
                                      char* text, vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                                      vgr::TColor& paperColor);
  virtual void DS_CancelRowData(qk::DWORD table, qk::DWORD row);
  virtual void DS_CancelTableData(qk::DWORD table);
  virtual qk::BOOLEAN DS_AppendRow(qk::DWORD table);
  virtual qk::BOOLEAN DS_InsertRowNumber(qk::DWORD table, qk::DWORD row);
  virtual qk::BOOLEAN DS_DeleteRowNumber(qk::DWORD table, qk::DWORD row);
  virtual qk::BOOLEAN DS_EditableCell(qk::DWORD table, qk::DWORD row, qk::DWORD column);
  virtual qk::BOOLEAN DS_CreateCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column,
                                          view::CView*& editor);
  virtual void DS_DoneCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column, view::CView*& editor,
                                 qk::BOOLEAN discard);
  virtual qk::BOOLEAN DS_CheckCellEditorData(qk::DWORD table, qk::DWORD row, qk::DWORD column,
                                             view::CView* editor);

  // --- Dialogs ------------------------------------------------------------------------------
  // The framework's font dialog on a font and colour; true with both chosen.
  bool AskFont(vgr::HFONT& font, vgr::TColor& color);
  // The cell-effect dialog ("Buňky...") and the column-list dialog
  // ("Sloupce...") of a table; true when confirmed and applied.
  bool CellEffectDialog(CTableTreeElem* table);
  bool ColumnListDialog(CTableTreeElem* table);

  // --- The selection --------------------------------------------------------------------
  qk::DWORD GetSelTable() const;
  qk::DWORD GetSelRow() const;
  qk::DWORD GetSelColumn() const;
  void GetSelInfo(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column) const;

  // --- Fields ----------------------------------------------------------------------------
  vtree::CAVLTree Tables;  // of CTableTreeElem, by handle
  qk::DWORD CellEffect = ceFlat;
  qk::DWORD HeaderFrames = 1;
  vgr::TGContext HeaderGC;  // a copy of stock context 18: the headers and the corner
  std::int32_t BorderHeight = kDefaultBorderHeight;
  vgr::TColor BorderColor = 0;
  CTableTreeElem* SelTableElem = nullptr;
  qk::DWORD SelRowNumber = 0;
  qk::DWORD SelColumnNumber = 0;
  view::CView* CellEditor = nullptr;
  qk::DWORD EditTable = kNoHandle;
  qk::DWORD EditRow = 0;
  qk::DWORD EditColumn = 0;
  CSheetScroller* Scroller = nullptr;
  // The sheet options (so... bits); hides the node view's option word,
  // which the framework keeps as CView::Options.
  qk::DWORD Options = soDefault;

  // --- Helpers shared by the operations ------------------------------------------------
  // Reads one cell into a kCellTextSize buffer, cleared beforehand; the
  // text ends within the buffer whatever the data source wrote.
  qk::BOOLEAN ReadCell(qk::DWORD table, qk::DWORD row, qk::DWORD column, char* text, vgr::TIcon& icon,
                       vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor);
  // A row of a table with title rows that the data source marks as title.
  bool IsTitleRow(CTableTreeElem* table, qk::DWORD row);
  // Moves the open cell editor over its cell again.
  void MoveCellEditor();

 private:
  // Layout of one table at x0 from y on (CalcSheetRect).
  void LayoutTable(CTableTreeElem* table, std::int32_t x0, std::int32_t& y, bool root, qk::DWORD& line);
  // The row-header width of a table from its header font.
  std::int32_t RowHeaderWidth(CTableTreeElem* table, qk::DWORD rows, std::int32_t headerHeight);
  // Closes an open editor when its data pass the check; false when refused.
  bool LeaveCellEditor();
  // Repaints the current selection in the plain or selected look.
  void PaintSelection(bool selected);
  // Closes the editor (data dropped) and clears the selection, before the
  // selected table is deleted.
  void DropSelection();
  // Sets the selection and its kind bits.
  void SetSelection(CTableTreeElem* table, qk::DWORD row, qk::DWORD column, qk::DWORD kind);
  // The table for a selecting operation: the selected one when it has the
  // handle, else looked up.
  CTableTreeElem* SelectingTable(qk::DWORD handle);
  // Passes over hidden and unselectable columns from c in the direction of
  // travel; false when the list ends first.
  bool SkipToSelectableColumn(CTableTreeElem* table, qk::DWORD& column);
  bool IsCellSelectable(CTableTreeElem* table, qk::DWORD row, qk::DWORD column);
  bool IsCellEditable(CTableTreeElem* table, qk::DWORD row, qk::DWORD column);
  // The two walks of the sheet order; editable picks the candidate test.
  // skipNode: the walk comes back from the sub-table of the node cell at
  // (row, column) and does not enter it again.
  bool FindNextCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column, bool editable, bool skipNode);
  bool FindPrevCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column, bool editable, bool skipNode);
  // Moves the table's node cells of rows >= from by delta rows.
  void ShiftNodeCells(CTableTreeElem* table, qk::DWORD from, int delta);
  // Scrolls by dx, dy when a scroller hosts the view.
  void ScrollBy(std::int32_t dx, std::int32_t dy);
  // The y of a point of the table's data area, less the open sub-tables
  // above it (extra per sub-table) and the bands and repeated headers.
  std::int32_t CorrectedY(CTableTreeElem* table, std::int32_t y, std::int32_t extra);
  // Moves the rectangle down past the open sub-tables above row.
  void PassOpenSubTables(CTableTreeElem* table, qk::DWORD row, vcom::CRect& rect);
  // Calls left to the current walk of the sheet order: tables that open
  // each other in a loop end the walk instead of the stack.
  std::uint32_t walkBudget_ = 0;

 public:
  // Keeps a font the view made (from stored settings or a font dialog)
  // until the view is destroyed; null is ignored.
  void KeepFont(vgr::HFONT font);

 private:
  // Events: keys into commands, the commands, the mouse, the menus.
  bool KeyCommand(vcore::TEvent* event);
  // A character typed on a selected cell that has an editor opens the
  // editor with its text selected and types into it, so that the
  // character replaces the value; FALSE (nothing happens) otherwise.
  bool TypeIntoCell(vcore::TEvent* event);
  void DoCommand(std::uint32_t command);
  void LeftPress(std::int32_t x, std::int32_t y);
  void RightPress(std::int32_t x, std::int32_t y);
  void DoubleClick(std::int32_t x, std::int32_t y);
  void DragTo(std::int32_t x);
  void EndDrag();
  void ToggleNode(CNodeCellTreeElem* cell);
  void TableMenu(CTableTreeElem* table);
  void ColumnMenu(CTableTreeElem* table, qk::DWORD number, CColumnListElem* column, std::int32_t x,
                  std::int32_t y);
  void TableCommand(CTableTreeElem* table, std::uint32_t command);
  void ColumnCommand(CTableTreeElem* table, CColumnListElem* column, std::uint32_t command,
                     view::CEventHandler* handler);
  // Lays the table out again after a change of its columns.
  void Relayout(CTableTreeElem* table);

  std::vector<vgr::HFONT> madeFonts_;
  // The column whose width is being dragged, its table, the last x.
  CTableTreeElem* dragTable_ = nullptr;
  CColumnListElem* dragColumn_ = nullptr;
  std::int32_t dragX_ = 0;
};

// Hosts a sheet view: scrolls it in steps of kScrollStep (vertically by
// the selected table's row), tracks the thumbs live and paints the corner
// square between its bars.
class CSheetScroller : public view::CScroller {
 public:
  CSheetScroller();
  ~CSheetScroller() override;

  void Init(const vcore::TRect& rect, CSheetView* sheet);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void NewRect(const vcore::TRect& rect) override;
  // Line step and scrolled extent from the sheet; re-applies the rectangle.
  virtual void Update();

  // The hosted sheet; the scroller's own context (PGContext) is a private
  // copy of stock context 35.
  CSheetView* Sheet = nullptr;
};

// Run-once initialiser of the library and the framework modules it uses.
void Init_();

}  // namespace sheetlib
