// The properties sheet of the inspector's "Parametry" page and the page
// itself:
//  - CCellIndexEntry: the sheet's index from (table, row, column) to the
//    parameter cell shown there; the entry of (table, 1, 1) carries the
//    table's row count;
//  - CPropertiesSheet: the sheet view of the parameter cells as a tree of
//    tables (the standard table "Parametr", "Hodnota", "Popis"; pane lists;
//    the item-columns and item-rows tables of repeated blocks; the
//    sub-sheets of instrument sheet panes), numbered anew after every
//    change, and its data-source callbacks (texts, colours, editors, the
//    items that are appended, inserted and deleted);
//  - CPropertyCellControl: the control a cell is edited in;
//  - CPropertiesEditor: the page, which owns the table counter, fills the
//    sheet when the inspector sets its data and offers the sheet commands.
//
// Table handles: the top four bits the table kind (tk...), the rest the
// page's counter; a sub-sheet root is 0x50000000 + counter x 65536.
//
// Ownership: the sheet owns its index and its tables; the cells belong to
// the inspector (items appended or inserted join the cell tree, deleted
// ones are freed). The page owns the sheet, its scroller and its bars.
// Threads: the GUI thread. Errors: a violated invariant (a pane that
// returns a font, a deleted first item whose successor has a table of its
// own, a repeated table holding an element it cannot show) is an
// assertion; unknown tables, rows and columns answer nothing.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_sdi/editor_pages.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdiv/property_pane.h"
#include "sheetlib/sheetview.h"
#include "utilkit/tree.h"
#include "views/vviewctl.h"

namespace qk_sdi {

using qk::BOOLEAN;
using qk::DWORD;

class CPropertiesEditor;
class CSheetEditPane;

// Table kinds (the handle's top nibble).
inline constexpr DWORD kTableKindMask = 0xF0000000;
inline constexpr DWORD tkStandard = 0x10000000;
inline constexpr DWORD tkPaneList = 0x20000000;
inline constexpr DWORD tkItemColumns = 0x30000000;
inline constexpr DWORD tkItemRows = 0x40000000;
inline constexpr DWORD tkPaneSheet = 0x50000000;
inline constexpr DWORD kSubSheetStride = 0x10000;
// Table styles: rows can be added and deleted with bit 7.
inline constexpr DWORD kFixedTableStyle = 29;
inline constexpr DWORD kRepeatedTableStyle = 669;
inline constexpr DWORD kRowsEditableStyle = 1u << 7;
inline constexpr std::int32_t kStandardWidthInc = 25;
// The standard table's value column ("Hodnota").
inline constexpr DWORD kValueColumn = 2;
// The tables whose expanded state the page keeps.
inline constexpr DWORD kStandardTableState = 0x10000002;
inline constexpr DWORD kStartupTableState = 0x10000003;

// Attribute flags (bits of a cell's Attributes) the sheet reads.
inline constexpr std::uint64_t afSingle = 1ull << 0;
inline constexpr std::uint64_t afFirstItem = 1ull << 2;
inline constexpr std::uint64_t afItemRow = 1ull << 3;
inline constexpr std::uint64_t afHidden = 1ull << 26;
inline constexpr std::uint64_t afNoEditor = 1ull << 27;
inline constexpr std::uint64_t afKeepItem = 1ull << 28;
inline constexpr std::uint64_t afAlias = 1ull << 29;
inline constexpr std::uint64_t afRebuild = 1ull << 30;

// The page's commands.
inline constexpr std::uint32_t cmCopyRows = 4006;
inline constexpr std::uint32_t cmAppendItem = 4011;
inline constexpr std::uint32_t cmInsertItem = 4012;
inline constexpr std::uint32_t cmDeleteItem = 4013;
inline constexpr std::uint32_t cmDefaultColumnWidth = 4021;
inline constexpr std::uint32_t cmOptimalColumnWidth = 4022;
inline constexpr std::uint32_t cmAlignColumnsLeft = 4023;
inline constexpr std::uint32_t cmAlignColumnsRight = 4024;
inline constexpr std::uint32_t cmOneSubTableToggle = 4025;
// The inspector's rebuild, sent as a command event of this kind.
inline constexpr std::uint32_t cmRebuildData = 4201;
inline constexpr std::uint32_t kRebuildEventKind = 4096;

class CCellIndexEntry : public vtree::CAVLTreeElem {
 public:
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  DWORD Table = 0;
  std::uint16_t Row = 0, Column = 0;
  CSyntaxListElem* Element = nullptr;
  DWORD RowCount = 0;
};

// The pop-up box of a value made of several parts ("10, 10, 80, 40"): its
// pane holds one view per part, from the edited element up to the next
// equal sign (separators skipped), each titled with its description. The
// box's text is the parts joined by the separators between them.
class CCompositePopUpBox : public qk_sdiv::CPropertyPopUpBox {
 public:
  void Init(const vcore::TRect& rect, CInstrumentInspector* inspector, CSyntaxListElem* element);
  void Done() override;
  void CreatePopUpViews() override;
  // The parts read from their views and joined.
  void GetPropertyString(vdstr::TDStringA*& value) override;
  // The text split among the parts; the views show them.
  void SetPropertyString(const vdstr::TDStringA* value) override;
  // Splits a text among the parts: a part followed by a separator takes
  // the text up to that separator's text, the last the rest, each trimmed;
  // a changed part becomes modified and defined when not empty.
  void SplitIntoParts(const std::string& text);
  CInstrumentInspector* Inspector = nullptr;
  CSyntaxListElem* Element = nullptr;
};

// The parts of a value from an element up to the next equal sign, joined:
// a separator's text is held back and written only before a following
// part that is not empty.
std::string JoinParts(CSyntaxListElem* from);

class CPropertyCellControl : public vcont::CNodeViewControl {
 public:
  ~CPropertyCellControl() override;
  // The element's own view filling the cell.
  bool Init(const vcore::TRect& rect, CInstrumentInspector* inspector, CSyntaxListElem* element, DWORD high,
            char* message);
  void NewRect(const vcore::TRect& rect) override;
  // Takes the element's cell pane out first: the pane is the element's.
  void Done() override;
  void ReadData();
  void WriteData();
  CInstrumentInspector* Inspector = nullptr;
  CSyntaxListElem* Element = nullptr;
  bool Composite = false;
  CCompositePopUpBox* PopUp = nullptr;
  std::string Initial;  // the value when the editing began

 private:
  // Whether the element's view is shown as the control's child.
  bool ShowsInCell() const;
};

class CPropertiesSheet : public sheetlib::CSheetView {
 public:
  CPropertiesSheet();
  void Init(const vcore::TRect& rect, CInstrumentInspector* inspector, CPropertiesEditor* page);
  void Done() override;

  // Empties the index, numbers the cell tree into the root table from row
  // 1, column 1, and prepares the sheet.
  void Renumber();
  void ClearIndex();
  // Describes a standard table with its three columns; its handle.
  DWORD DescribeStandardTable(DWORD owner) { return DescribeChildTable(nullptr, tkStandard, owner); }
  CCellIndexEntry* FindEntry(DWORD table, DWORD row, DWORD column);
  CSyntaxListElem* ElementAt(DWORD table, DWORD row, DWORD column);
  // The index as text, one line an entry: table, row, column, row count
  // and the element's token and text (a test's dump).
  std::string DumpIndex();
  // A cell's name, value and data state (dsUndefined ... dsError).
  std::string NameOf(CSyntaxListElem* element);
  std::string ValueOf(CSyntaxListElem* element);
  DWORD DataStateOf(CSyntaxListElem* element);

  void DS_Notify(DWORD kind, DWORD table, DWORD row, DWORD column) override;
  // Sub-sheets answer these through their pane; the other tables keep the
  // sheet view's behaviour (preparation TRUE, no title rows).
  void PaintCell(DWORD table, DWORD row, DWORD column, const vcom::CRect& rect, BOOLEAN selected) override;
  BOOLEAN DS_GetColumnUserMenu(DWORD table, DWORD column, DWORD textHigh, char* text, DWORD& commandId,
                               vgr::TIcon& icon, vgr::TIcon& icon2, view::CPopUpMenu*& menu,
                               view::CEventHandler*& handler) override;
  BOOLEAN DS_PrepareTableData(DWORD table) override;
  BOOLEAN DS_PrepareRowData(DWORD table, DWORD row) override;
  BOOLEAN DS_IsTitleRow(DWORD table, DWORD row) override;
  BOOLEAN DS_ReadTitleRow(DWORD table, DWORD row, vgr::TIcon& icon, DWORD textHigh, char* text, vgr::HFONT& font,
                          vgr::TColor& textColor, vgr::TColor& paperColor, vgr::TColor& paperColor2) override;
  void DS_CancelRowData(DWORD table, DWORD row) override;
  void DS_CancelTableData(DWORD table) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  BOOLEAN DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text, vgr::TIcon& icon,
                          vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) override;
  BOOLEAN DS_AppendRow(DWORD table) override;
  BOOLEAN DS_InsertRowNumber(DWORD table, DWORD row) override;
  BOOLEAN DS_DeleteRowNumber(DWORD table, DWORD row) override;
  BOOLEAN DS_EditableCell(DWORD table, DWORD row, DWORD column) override;
  BOOLEAN DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, BOOLEAN discard) override;
  BOOLEAN DS_CheckCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor) override;

  CInstrumentInspector* Inspector = nullptr;
  CPropertiesEditor* Page = nullptr;
  DWORD RootTable = kNoHandle;
  vtree::CAVLTree Index;  // of CCellIndexEntry

 private:
  static constexpr DWORD kNoHandle = 0xFFFFFFFF;
  void Walk(vlist::CBList* list, DWORD table, DWORD& row, DWORD& column);
  void Place(CSyntaxListElem* element, DWORD table, DWORD row, DWORD column);
  DWORD DescribeChildTable(CSyntaxListElem* block, DWORD kind, DWORD owner);
  void DescribeRepeatedColumns(DWORD table, CSyntaxListElem* item);
  void Propagate(CSyntaxListElem* element);
  CSheetEditPane* SubSheetPane(DWORD table);
  bool ItemOf(DWORD table, DWORD row, CSyntaxListElem*& item);
};

class CPropertiesEditor : public CInspectorEditor {
 public:
  ~CPropertiesEditor() override;
  void Init(const vcore::TRect& rect, CInstrumentInspector* inspector);
  void ReceiveEvent(vcore::TEvent* event) override;

  TEditorKind GetEditorKind() override { return ekProperties; }
  void ClearEditorData() override;
  bool ActivateEditor() override;
  bool DeactivateEditor() override;
  bool IsEditorModified() override;
  view::CMenuBar* GetEditorMenuBar() override;
  vtool::CToolBox* GetEditorToolBox() override;
  view::CView* GetEditorStatusBar() override;
  void DoneEditorFriends() override;
  void EnableEditorCommand(DWORD id) override;
  void DisableEditorCommand(DWORD id) override;
  void UpdateEditorTools() override;
  void ApplyEditorSettings() override;
  bool LoadEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) override;
  bool SaveEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) override;
  // The page that takes the keys gives them to its sheet, whose current
  // cell is the first value when it had none.
  void SetSelect(bool on) override;

  // Clears the sheet and describes the root table for the inspector's
  // cells, then numbers them.
  void FillPropertiesSheet();
  // Shows an element's cell: its tables expanded, the cell selected. For
  // a sheet pane's element the pane names the cell that holds the source
  // position (GetErrorCell); the pane's own cell when it names none.
  void GoToCell(CSyntaxListElem* element, DWORD position = 0);
  // kind + the next counter value (kinds tkStandard to tkItemRows).
  DWORD NewTableHandle(DWORD kind);
  // 0x50000000 + the next counter value x 65536.
  DWORD NewSubSheetRoot();

  CPropertiesSheet Sheet;
  sheetlib::CSheetScroller* Scroller = nullptr;
  view::CMenuBar* MenuBar = nullptr;
  vtool::CToolBox* ToolBox = nullptr;
  CInspectorStatusBar* StatusBar = nullptr;
  DWORD RootTable = 0xFFFFFFFF;
  DWORD TableCounter = 0;

 private:
  void CloseCellEditor();
  void SetToolCheck(std::uint32_t id, bool on);
};

// Registers the page for ekProperties (with its data setter).
void RegisterPropertiesPage();

}  // namespace qk_sdi
