// The sheet DataView: a document view that shows one table at a time out
// of a tree of tables, with column titles, row numbers, a title area, an
// optional table tree, a cell editor and a status bar. It keeps no data of
// its own: every table, column, row and cell is asked of its data-source
// callbacks (DS_...), which the sheets derived from it override. The
// library is also a DataView plug-in of type ".SHT" that makes an empty
// sheet.
//
// Contract for derived sheets in other libraries: the fields below, their
// values after construction and the order of the virtual operations
// (after those of vdata::CDataView: the framework operations the sheet
// overrides, then its own in nine groups, the callbacks last) are fixed.
// Data-source callbacks: reads come in batches: DS_PrepareForRead, then
// for each row DS_ReadRowData followed by that row's cell calls, then
// DS_FinishRead. An editor view given by DS_CreateCellEditor is registered
// as the sheet's child until DS_DoneCellEditor destroys it (Done, delete)
// and clears the reference. Texts are CP1250, passed as highest index and
// buffer. DS_Notify codes are the snXxx values below.
//
// Ownership: the sheet owns its tables (and they their columns), its marked
// rows, its graphics context and the friend views it makes (it ends them
// in DoneFriendViews unless a keepFriends bit keeps them for a rebuild). A
// sheet cannot be copied: Copy and CopyData are the ways to copy one.
//
// Threads: the GUI thread only; the sheet takes no locks. Errors: the
// operations answer false (or do nothing) for tables, rows and columns
// that do not exist; nothing is reported to the user.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_leaf/tables.h"
#include "qk/types.h"
#include "utilkit/tree.h"
#include "views/vcom.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "w32/registry.h"

namespace view {
class CMenuBar;
class CPopUpMenu;
class CEventHandler;
}  // namespace view
namespace vtool {
class CToolBox;
}
namespace vscan {
class CTextScanner;
class CRegScannerA;
}  // namespace vscan

namespace dv_leaf {

class CColumnView;
class CNumberView;
class CTableTreePane;
class CSheetTitleView;
class CSheetStatusBar;
class CSheetCornerView;

// The type id and name of the sheet.
inline constexpr vdata::TStr3_ kSheetId = {'.', 'S', 'H', 'T'};
extern const char* const _SheetCaption;  // "Sheet"
extern const char* const _SheetSettingsFiles;  // the description of its open and save id
// Highest indexes of the sheet's texts.
inline constexpr DWORD kCaptionHigh = 79;
inline constexpr DWORD kTreeTitleHigh = 79;
inline constexpr DWORD kTableMaskHigh = 127;
inline constexpr DWORD kFontTextHigh = 255;
// The table mask that asks for every table.
inline constexpr const char* kAllTables = "*";

// Options given to Init.
enum : DWORD {
  soTableTree = 1u << 0,
  soTreeTitle = 1u << 1,
  soColumnHeader = 1u << 2,
  soRowNumbers = 1u << 3,
  soTitleView = 1u << 4,
  soNoMenu = 1u << 5,
  soNoContextMenu = 1u << 6,
  soFileMenu = 1u << 7,
  soEditOnDoubleClick = 1u << 8,
  soNoGrid = 1u << 9,
};
// busy bits.
enum : DWORD { sbShowingTable = 1u << 0, sbClosingEditor = 1u << 1 };
// drawFlags bits.
enum : DWORD { dfRowLines = 1u << 0, dfColumnLines = 1u << 1, dfWordWrap = 1u << 2, kDrawFlagsDefault = 3 };
// Cell effects.
enum : DWORD { ceFlat = 1, ceRaised = 2, ceSunken = 4 };
// keepFriends bits: friend views a rebuild keeps.
enum : DWORD { kfTableTree = 1u << 0, kfColumnHeader = 1u << 1, kfRowNumbers = 1u << 2, kfTitleView = 1u << 3 };
// DS_Notify codes.
enum : DWORD {
  snTableShown = 0,
  snTableUpdated = 1,
  snCellSelected = 2,
  snCellUpdated = 3,
  snCellDoubleClick = 4,
  snRowSelected = 5,
  snRowUpdated = 6,
  snColumnSelected = 7,
  snTreeChoose = 8,
  snTreeCommand1071 = 9,
  snTreeCommand1073 = 10,
};
// Commands of the sheet: the context menu, the friend views' rebuild after
// the table tree's split bar moved, the word wrap item of its menus.
enum : DWORD { cmSheetContextMenu = 1080, cmRebuildFriends = 1072, cmWordWrap = 1023 };
// The Options items of the sheet's menus: the font, cell-effect and
// column-list dialogs.
enum : DWORD { cmFontDialog = 1020, cmCellsDialog = 1021, cmColumnsDialog = 1022 };
// The width of a new table tree pane, and the split bar width that -1 gives.
inline constexpr std::int32_t kTableTreeWidth = 150;
inline constexpr std::int32_t kDefaultSplitBarWidth = 8;
// Logical x counts units of this many pixels.
inline constexpr std::int32_t kLogUnit = 8;
// The stock context whose font a new sheet takes (its other values are
// those of the text context, view::gckText).
inline constexpr std::uint32_t kSheetFontContext = 27;

// A marked row (rowSelection).
class CRowSelectionElem : public vtree::CAVLTreeElem {
 public:
  explicit CRowSelectionElem(DWORD r) : row(r) {}
  DWORD row;
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
};

class CSheetDataView : public vdata::CDataView {
 public:
  CSheetDataView();
  ~CSheetDataView() override;
  CSheetDataView(const CSheetDataView&) = delete;
  CSheetDataView& operator=(const CSheetDataView&) = delete;

  // The view's Init with the rectangle; options; caption := name (79
  // characters); the DataView menu emptied (rebuilt unless soNoMenu); Clear.
  void Init(const vcore::TRect& rect, DWORD options, DWORD nameHigh, const char* name);

  // --- Framework operations --------------------------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  void LoadModule() override;
  vdata::TStr3_ GetDataId() override;
  void SetEmbedded(bool on) override;
  bool CalcPtDiff(const vdata::TLogCoord& from, const vdata::TLogCoord& to, std::int32_t& dx,
                  std::int32_t& dy) override;
  void CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) override;
  void NewLogSize(vdata::TLogCoord size) override;
  void NewLogPos(vdata::TLogCoord pos) override;
  void NewLogDim(vdata::TLogCoord dim) override;
  bool FirstPrintPage() override;
  bool NextPrintPage() override;
  bool PrevPrintPage() override;
  bool FirstPrintLogPos(vdata::TLogCoord& pos) override;
  bool NextPrintLogPos(vdata::TLogCoord& pos) override;
  bool PrevPrintLogPos(vdata::TLogCoord& pos) override;
  void CopyData(vdata::CDataView* source) override;
  void Clear() override;
  bool DataEmpty() override;
  bool Open(DWORD high, const char* name, DWORD errHigh, char* err) override;
  bool Save(DWORD high, const char* name, DWORD errHigh, char* err) override;
  void SetSaved(bool saved) override;
  bool AbleOpen(DWORD high, const char* id) override;
  bool AbleSave(DWORD high, const char* id) override;
  void GetOpenId(DWORD high, char* id, DWORD descHigh, char* desc) override;
  void GetSaveId(DWORD high, char* id, DWORD descHigh, char* desc) override;
  view::CView* InitFriendView(vcore::TRect& rect) override;
  void DoneFriendViews() override;
  view::CMenuBar* InitFriendMenu() override;
  view::CView* InitFriendToolBox() override;
  view::CView* InitFriendStatusBar() override;
  void DoneFriendWinViews() override;

  // --- 1. Selection painting (inverts the selection in the open context) --------------------------
  // Each inverts its band (inverting twice restores it); on is not used.
  // The row and the column are not inverted while the sheet is embedded
  // or the cell editor is open; the cell is (the editor covers it).
  virtual void PaintSelRow(DWORD row, bool on);
  virtual void PaintSelColumn(DWORD position, bool on);
  virtual void PaintSelCell(DWORD row, DWORD position, bool on);

  // --- 2. Copy -------------------------------------------------------------------------------------------
  // A new sheet with this one's rectangle, options and caption, then its
  // CopyData from this sheet; the caller owns it.
  virtual vdata::CDataView* Copy();

  // --- 3. Appearance -------------------------------------------------------------------------------
  virtual void SetFont(vgr::HFONT font, DWORD textColour, bool allColumns);
  virtual void SetWordWrap(bool on);
  virtual void SetRowMode(DWORD mode, std::int32_t depth);
  virtual void SetColumnMode(DWORD mode, std::int32_t width, bool ignored);

  // --- 4. Scrolling and selection -----------------------------------------------------------------
  virtual void Scroll(std::int32_t x, std::int32_t y);
  virtual bool FindPrevSelectableRow(DWORD start, DWORD& row);
  virtual bool FindNextSelectableRow(DWORD start, DWORD& row);
  virtual bool SelFirstRow();
  virtual bool SelPrevRow();
  virtual bool SelNextRow();
  virtual bool SelLastRow();
  virtual bool SelRowNumber(DWORD row);
  virtual bool SelFirstColumn();
  virtual bool SelPrevColumn();
  virtual bool SelNextColumn();
  virtual bool SelLastColumn();
  virtual bool SelColumnNumber(DWORD position);
  virtual bool SelFirstCell(bool inRow);
  virtual bool SelPrevCell(bool inRow);
  virtual bool SelNextCell(bool inRow);
  virtual bool SelLastCell(bool inRow);
  virtual bool SelCellNumber(DWORD row, DWORD position);

  // --- 5. Table tree and tables --------------------------------------------------------------------
  virtual void ExpandBranch(DWORD id);
  virtual void ExpandTree(DWORD id);
  virtual void CollapseBranch(DWORD id);
  virtual void CollapseTree(DWORD id);
  virtual void SetData();
  virtual void SetTreeTitle(DWORD high, const char* name, vgr::TIcon icon);
  virtual void AddTreeNode(DWORD id, DWORD parentId, const char* name, vgr::TIcon icon, vgr::TIcon secondIcon,
                           vgr::HFONT font, DWORD textColour, DWORD reserved);
  virtual void ChangeTreeNode(DWORD id, const char* name, vgr::TIcon icon, vgr::TIcon secondIcon, vgr::HFONT font,
                              DWORD textColour, DWORD reserved);
  virtual void ChangeTreeIcons(DWORD id, vgr::TIcon icon, vgr::TIcon secondIcon);
  virtual void AddTable(DWORD handle, DWORD parentId, const char* name, vgr::TIcon icon, vgr::TIcon secondIcon,
                        vgr::HFONT font, DWORD textColour, DWORD reserved, DWORD tableFlags, DWORD rowMode,
                        std::int32_t rowDepth);
  virtual void InsertTable(DWORD before, DWORD handle, DWORD parentId, const char* name, vgr::TIcon icon,
                           vgr::TIcon secondIcon, vgr::HFONT font, DWORD textColour, DWORD reserved,
                           DWORD tableFlags, DWORD rowMode, std::int32_t rowDepth);
  virtual void RemoveTable(DWORD handle);
  virtual bool CreateTableColumnsList(DWORD handle);
  virtual bool ShowTable(DWORD handle);
  virtual void HideTable();
  virtual void UpdateCell(DWORD handle, DWORD row, DWORD position);
  virtual void UpdateRow(DWORD handle, DWORD row);
  virtual void UpdateTable(DWORD handle);

  // --- 6. Cell editor and rows ----------------------------------------------------------------------
  virtual void ShowCellEditor(DWORD row, DWORD position);
  virtual void HideCellEditor(bool discard);
  virtual void EditPrevCell();
  virtual void EditNextCell();
  virtual void EditRow();
  virtual void EditRowNumber(DWORD row);
  virtual void EditColumn();
  virtual void EditColumnNumber(DWORD position);
  virtual void AppendRow();
  virtual void InsertRow();
  virtual void InsertRowNumber(DWORD row);
  virtual void DeleteRow();
  virtual void DeleteRowNumber(DWORD row);
  // The cell kept in error: a source that refuses the edited value in
  // DS_DoneCellEditor calls KeepCellInError, and once the editor has gone
  // the sheet selects that cell again and opens its editor anew (the source
  // gives it the refused text), in place of the cell the user was going
  // to. CloseCellEditor closes as HideCellEditor does but never reopens: the
  // sheet's own table and row changes and a source that is left use it.
  void KeepCellInError() { keepCellInError_ = true; }
  void CloseCellEditor(bool discard);

  // --- 7. Queries ---------------------------------------------------------------------------------------
  virtual void GetSelTableHandle(DWORD& handle);
  virtual void GetSelCellNumber(DWORD& row, DWORD& position);
  virtual DWORD GetSelTreeItemId();
  virtual DWORD GetColumnHandleByIndex(DWORD table, DWORD position);
  virtual DWORD GetColumnIndexByHandle(DWORD table, DWORD columnHandle);
  virtual void SetRowSelection(DWORD row);
  virtual bool IsRowSelected(DWORD row);
  virtual void CancelMultipleSelection();
  virtual void GetCellRect(DWORD row, DWORD position, vcore::TRect& rect);
  virtual bool GetPosCell(std::int32_t x, std::int32_t y, DWORD& row, DWORD& position);
  virtual void GetTreeItemRect(DWORD id, DWORD flag, vcore::TRect& rect);
  virtual void SetTableTreeHeight(std::int32_t height);
  virtual void SetTableTreeSplitBarWidth(std::int32_t width);

  // --- 8. Settings (settings files and the registry, dv_leaf/settings.h) ------------------------------
  // The look, the shown table and each table's row mode, column order and
  // column settings, read from or written into a settings scanner the
  // caller opened (and saves). The error text is cleared; both answer true.
  virtual bool ReadSettings(vscan::CTextScanner& scanner, DWORD errHigh, char* err);
  virtual bool WriteSettings(vscan::CTextScanner& scanner, DWORD errHigh, char* err);
  // The same under a registry key (with the expanded branches of the table
  // tree); false when the key cannot be opened (or created), and for any
  // machine name but the empty one. clear: everything below the key goes
  // first.
  virtual bool RegistryReadSettings(DWORD machineHigh, const char* machine, DWORD keyHigh, const char* key,
                                    w32::HKEY root);
  virtual bool RegistryWriteSettings(DWORD machineHigh, const char* machine, DWORD keyHigh, const char* key,
                                     w32::HKEY root, bool clear);

  // --- 9. Data-source callbacks (the base answers harmlessly) -------------------------------------------
  virtual void DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c);
  virtual bool DS_TerminalTreeItem(DWORD id);
  // name: a buffer of kNameHigh + 1.
  virtual bool DS_GetNodeTreeItemAttr(DWORD index, DWORD& id, DWORD& parentId, char* name, vgr::TIcon& icon,
                                      vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour, DWORD& reserved);
  // name: a buffer of kNameHigh + 1.
  virtual bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId,
                               char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font,
                               DWORD& textColour, DWORD& reserved, DWORD& tableFlags, DWORD& rowMode,
                               std::int32_t& rowDepth);
  virtual bool DS_GetTitleInfo(DWORD line, DWORD table, DWORD high, char* text, DWORD& justify, vgr::HFONT& font,
                               DWORD& colour);
  virtual bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars, vcom::TPoint& iconSize,
                                vgr::HFONT& font, DWORD& colour);
  virtual bool DS_GetColumnUserMenu(DWORD table, DWORD column, DWORD high, char* text, DWORD& command,
                                    vgr::TIcon& icon, vgr::TIcon& secondIcon, view::CPopUpMenu*& subMenu,
                                    view::CEventHandler*& receiver);
  virtual DWORD DS_ReadRowsCount(DWORD table);
  virtual bool DS_PrepareForRead(DWORD table);
  virtual bool DS_ReadRowData(DWORD table, DWORD row);
  virtual void DS_FinishRead(DWORD table);
  virtual bool DS_IsTitleRow(DWORD table, DWORD row);
  virtual bool DS_ReadTitleRow(DWORD table, DWORD row, vgr::TIcon& icon, DWORD high, char* text, vgr::HFONT& font,
                               DWORD& textColour, DWORD& paper, DWORD& secondPaper);
  virtual void DS_PaintDataCell(DWORD table, DWORD row, DWORD column, const vcore::TRect& rect, bool focused);
  virtual bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour);
  virtual bool DS_ReadDataPIcon(DWORD table, DWORD row, DWORD column, vgr::TIcon& icon);
  virtual bool DS_AppendRow(DWORD table);
  virtual bool DS_InsertRowNumber(DWORD table, DWORD row);
  virtual bool DS_DeleteRowNumber(DWORD table, DWORD row);
  virtual bool DS_EditRowNumber(DWORD table, DWORD row);
  virtual bool DS_EditColumnNumber(DWORD table, DWORD position);
  virtual bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor);
  virtual void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard);
  virtual bool DS_CheckCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor);

  // --- Fields ----------------------------------------------------------------------------------------------
  vdata::TStr3_ dataId = kSheetId;
  char caption[kCaptionHigh + 1] = {};
  char treeTitle[kTreeTitleHigh + 1] = {};
  vgr::TIcon treeTitleIcon = nullptr;
  std::int32_t cellHeight = 0;
  std::int32_t rowHeight = 0;
  std::int32_t treeHeight = -1;
  std::int32_t splitBarWidth = -1;
  DWORD busy = 0;
  DWORD options = 0;
  DWORD cellEffect = ceFlat;
  DWORD drawFlags = kDrawFlagsDefault;
  char tableMask[kTableMaskHigh + 1] = {};
  vlist::CBList tables;        // of CTableListElem, owned
  CTableListElem* currentTable = nullptr;
  DWORD currentHandle = kNoHandle;
  DWORD selRow = 0;
  DWORD selColumn = 0;
  vtree::CAVLTree rowSelection;  // of CRowSelectionElem, owned
  std::uint8_t embedded = 0;
  DWORD keepFriends = 0;
  view::CView* cellEditor = nullptr;
  DWORD editRow = 0;
  DWORD editColumn = 0;
  view::CMenuBar* friendMenu = nullptr;
  vtool::CToolBox* friendToolBox = nullptr;
  CSheetStatusBar* statusBar = nullptr;
  CTableTreePane* tableTree = nullptr;
  CSheetTitleView* titleView = nullptr;
  CColumnView* columnView = nullptr;
  CNumberView* numberView = nullptr;
  CSheetCornerView* cornerView = nullptr;
  CSheetCornerView* rightCorner = nullptr;
  CSheetCornerView* bottomCorner = nullptr;
  vgr::TGContext* gc = nullptr;  // the view's own context (PGContext)

  // --- Helpers for derived sheets and the friend views -------------------------------------------------
  // The number of rows of the shown table (the logical dimension y).
  DWORD RowCount() const { return LogDim.y > 0 ? DWORD(LogDim.y) : 0; }
  // The shown table's column at a position (null when none).
  CColumnListElem* ColumnAt(DWORD position);
  // The table of a handle (the first), null when none.
  CTableListElem* FindTable(DWORD handle);
  // The sheet's font (its context's).
  vgr::HFONT SheetFont() const { return gc->Font; }
  // The shown table's widths measured again, the logical dimension after
  // them, header and sheet repainted.
  void ColumnsChanged();
  // The sheet keeps a font chosen for a column and releases it at its end.
  void KeepColumnFont(vgr::HFONT font);

 protected:
  // Repaints the sheet and the friend views named by the bits (rp...).
  void RepaintParts(DWORD parts);
  enum : DWORD {
    rpSheet = 1u << 0, rpTitle = 1u << 1, rpHeader = 1u << 2, rpNumbers = 1u << 3, rpStatus = 1u << 4,
    rpCorner = 1u << 5,
  };

 private:
  void ResetContext();
  void TakeFont(vgr::HFONT font, bool owned);
  void FreeTables();
  void SetLogDimension(std::int32_t x, std::int32_t y);
  void NewTableElem(CTableListElem* before, DWORD handle, const CTreeItemAttr& item, DWORD tableFlags,
                    DWORD rowMode, std::int32_t rowDepth);
  void RebuildFriends(DWORD keep);
  void RecalcRowHeight();
  void InvertSelection();
  // Painting (painting.cpp).
  struct TPaint;
  void PaintHeaderRow(TPaint& p, std::int32_t y);
  void PaintTitleRow(TPaint& p, DWORD row, std::int32_t y);
  void PaintDataRow(TPaint& p, DWORD row, std::int32_t y);
  // Inverts the selection of the shown table's kind in the open context.
  void PaintSelection();
  bool SkipToSelectableColumn(DWORD& position, bool forward);
  std::int32_t ColumnScrollX(const CColumnListElem* column);
  void PlaceCellEditor();
  bool RowOperation(DWORD row, bool insert);
  void RunFontDialog();
  // The cell-effect and column-list dialogs run modally; true after OK,
  // the sheet repainted or its columns measured again.
  bool CellEffectDialog();
  bool ColumnListDialog();

  // The settings file and registry code (settings.cpp).
  friend class CSheetSettings;

  // After DS_DoneCellEditor: the editor of a cell kept in error again.
  void ReopenCellInError(DWORD row, DWORD position);
  bool keepCellInError_ = false;
  DWORD closingWithoutReopen_ = 0;
  vgr::HFONT ownedFont_ = nullptr;  // a font the sheet made for itself
  std::vector<vgr::HFONT> columnFonts_;  // fonts the settings made for columns
};

// The library's DataView entry points.
vdata::CDataView* InitDataView();
void ScanDataId(vdata::TStr3_& id);
void ScanOpenId(DWORD high, char* id);
void ScanPrependId(vdata::TStr3_& id);
DWORD Version();
void GetDataViewInfo(DWORD high, char* name, vgr::TIcon& icon);
// Runs the start-up of the framework modules the library uses, once.
void Init_();

}  // namespace dv_leaf

namespace dv_leaf_ {
// The library's own start-up: its first call clears the info icon.
void Init_();
// The info icon of the library (resource 1000), loaded when it is first asked for.
vgr::TIcon InfoIcon();
// The library's own module (its resources: the icon, the column cursor).
void* Module();
}  // namespace dv_leaf_
