// The property sheet of the object parameter inspector: the property tree
// of one drawing object shown in a sheet, one sheet table for every table
// of the tree, node cells opening the sub-tables, the cells read from the
// rows (hidden rows skipped), the colour, line-style and pattern cells
// painted here, the texts of names and expressions edited in place and
// checked, the changed state, applying to the object (every row) or one
// changed row at once to the preview's target, and the expand states kept
// from one object, and one run, to the next.
//
// Ownership: the sheet owns the tree; the object, the preview target and
// the instrument are not owned. Threads: the GUI thread. Errors: a row
// with an error blocks Apply (the object is left as it was).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "sheetlib/sheetview.h"
#include "views/vtool.h"
#include "vi_cnvsi/property_tree.h"

namespace view {
class CMenuBar;
}

namespace vi_cnvsi {

// Commands the sheet sends to its owners: the error and the description
// of the selected cell; a change reached the preview's target.
inline constexpr DWORD kCmdCellError = 6700;
inline constexpr DWORD kCmdCellDescription = 6701;
inline constexpr DWORD kCmdPreviewChanged = 2032;
// The list commands of the tool box: a vertex, a conditional colour, a
// gradient colour inserted before the selected row or deleted; a row
// appended; only one sub-table open at a time.
inline constexpr DWORD kCmdInsertVertex = 2110;
inline constexpr DWORD kCmdDeleteVertex = 2111;
inline constexpr DWORD kCmdInsertColorChange = 2112;
inline constexpr DWORD kCmdDeleteColorChange = 2113;
inline constexpr DWORD kCmdInsertGradientColor = 2114;
inline constexpr DWORD kCmdDeleteGradientColor = 2115;
inline constexpr DWORD kCmdAppendListRow = 5001;
inline constexpr DWORD kCmdOneSubTable = 2050;

// The pictures of the sheet: the list commands, the one-sub-table check,
// the five line styles and the icons of the rows' first column.
inline constexpr DWORD kIconLineSolid = 522;  // to 526, one a style
inline constexpr DWORD kIconInsertVertex = 535;
inline constexpr DWORD kIconDeleteVertex = 536;
inline constexpr DWORD kIconInsertColorChange = 537;
inline constexpr DWORD kIconDeleteColorChange = 538;
inline constexpr DWORD kIconInsertGradientColor = 539;
inline constexpr DWORD kIconDeleteGradientColor = 540;
inline constexpr DWORD kIconRowColor = 641;
inline constexpr DWORD kIconRowGeneric = 642;
inline constexpr DWORD kIconRowPosition = 643;
inline constexpr DWORD kIconRowName = 644;
inline constexpr DWORD kIconRowNumber = 645;
inline constexpr DWORD kIconRowText = 646;
inline constexpr DWORD kIconRowFont = 647;
inline constexpr DWORD kIconRowPattern = 648;
inline constexpr DWORD kIconRowCursor = 649;
inline constexpr DWORD kIconRowLineStyle = 690;
inline constexpr DWORD kIconRowLineWidth = 691;
inline constexpr DWORD kIconOneSubTable = 707;

// The picture of a row's first cell, by its value type, kind and id.
DWORD RowIcon(const CPropertyRow& row);
// The picture of a line style (the solid line's for an unknown style).
DWORD LineStyleIcon(DWORD style);

class CPropertySheet : public sheetlib::CSheetView {
 public:
  vi_cnvso::CDrawObject* Object = nullptr;   // edited, not owned
  vi_cnvso::CDrawObject* Preview = nullptr;  // gets every changed row at once, not owned
  vi_cnvs::CDrawHost* Instrument = nullptr;
  std::unique_ptr<CPropertyTable> Root;
  std::map<DWORD, CPropertyTable*> Tables;  // by sheet handle
  TExpandStates ExpandStates;
  DWORD ErrorTextColor = 0x0000FF;
  DWORD ErrorPaperColor = 0xFFFFFF;
  DWORD PaperColor = 0xFFFFFF;
  DWORD TextColor = 0;
  DWORD ReadOnlyColor = 0x808080;
  DWORD NextHandle = 1;
  bool Changed = false;

  CPropertySheet();
  // The sheet in its rectangle with the expand states kept by earlier runs.
  void Init(const vcore::TRect& rect);
  // Writes the expand states (the current tree's too) for the next run.
  void Done() override;

  // The parameter window's menu bar: the sheet has no menus to add.
  virtual void SetMenuBar(view::CMenuBar*) {}
  void SetObject(vi_cnvso::CDrawObject* object);
  void ClearObject();
  void SetPreviewTarget(vi_cnvso::CDrawObject* target) { Preview = target; }
  bool IsChanged() const { return Changed; }
  bool IsValid() const { return !Root || !Root->HasErrors(); }
  // Column 1 of the first row with an error (depth first) selected, its
  // table expanded when collapsed; false when no row has an error.
  bool SelectFirstError();
  // The options word of column 1 to 3 of the table (0 for an unknown
  // table or another column).
  DWORD GetColumnOptions(DWORD handle, DWORD column) const;
  // Every row into the object; false (the object untouched, changed kept)
  // when a row has an error.
  bool Apply();
  // The n-th visible row (from 1) of the table, or null. The last row found
  // is kept: the same row again, or the next one, is found from there.
  CPropertyRow* FindRow(DWORD handle, DWORD n);
  // Forgets the row FindRow keeps; every change of the tree's structure
  // (rows added, removed, shown or hidden) calls it.
  void ResetRowCache() { CacheNumber = 0; }
  CPropertyTable* FindTable(DWORD handle) const;
  // A row changed: marked, repainted and written to the preview's target.
  void RowChanged(CPropertyRow* row);
  // The entry (from 1) chosen in the combo of a row: a fill mode, a
  // boolean, a line style, a fill kind, a direction or a cursor; a new
  // fill mode or fill kind shows and hides the appearance rows at once.
  // True when the row changed.
  bool StoreComboChoice(CPropertyRow* row, INT position);
  // The node cells described again after rows were shown or hidden.
  void RedescribeNodeCells();
  // A colour chosen for a colour row (the named entry or null): the row
  // takes it; a named colour shows its conditional colours read-only in the
  // row's list, a plain colour after a named one keeps them as editable
  // rows. True when the row changed.
  bool TakeTableColor(CPropertyRow* row, vgr::TColor color, vi_cnvs::CDrawColorEntry* entry);
  // A placeholder given a value becomes an item of its list, which gets a
  // new placeholder.
  void CommitIfPlaceholder(DWORD table, CPropertyRow* row);
  // The list commands in the window's tool box, disabled until a row of
  // their list is selected.
  void SetToolBox(vtool::CToolBox* tools);
  // Enables the list commands the row allows.
  void UpdateCommands(const CPropertyRow* row);
  // The row that owns the table (null for the root and unknown tables).
  CPropertyRow* ParentOf(const CPropertyTable* table) const;
  // Describes the tree anew when a list edit changed its structure (done
  // on the sheet's next event too).
  void Refresh() {
    if (Pending) Redescribe();
  }
  void ReceiveEvent(vcore::TEvent* event) override;
  qk::BOOLEAN DS_AppendRow(qk::DWORD table) override;
  qk::BOOLEAN DS_InsertRowNumber(qk::DWORD table, qk::DWORD row) override;
  qk::BOOLEAN DS_DeleteRowNumber(qk::DWORD table, qk::DWORD row) override;
  vtool::CToolBox* Tools = nullptr;

  void PaintCell(qk::DWORD table, qk::DWORD row, qk::DWORD column, const vcom::CRect& rect,
                 qk::BOOLEAN selected) override;
  void DS_Notify(qk::DWORD kind, qk::DWORD table, qk::DWORD row, qk::DWORD column) override;
  qk::DWORD DS_ReadRowsCount(qk::DWORD table) override;
  qk::BOOLEAN DS_IsTitleRow(qk::DWORD table, qk::DWORD row) override;
  qk::BOOLEAN DS_ReadTitleRow(qk::DWORD table, qk::DWORD row, vgr::TIcon& icon, qk::DWORD textHigh, char* text,
                              vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor,
                              vgr::TColor& paperColor2) override;
  qk::BOOLEAN DS_ReadCellData(qk::DWORD table, qk::DWORD row, qk::DWORD column, qk::DWORD textHigh, char* text,
                              vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                              vgr::TColor& paperColor) override;
  qk::BOOLEAN DS_EditableCell(qk::DWORD table, qk::DWORD row, qk::DWORD column) override;
  qk::BOOLEAN DS_CreateCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column, view::CView*& editor,
                         qk::BOOLEAN discard) override;
  // Stores the open editor's content as closing it would (always true:
  // an invalid entry is kept and shown as an error).
  qk::BOOLEAN DS_CheckCellEditorData(qk::DWORD table, qk::DWORD row, qk::DWORD column, view::CView* editor) override;
  // The content of a cell's editor into its row: a name, a number, an
  // expression (a coordinate's with its "relative" toggle), the boolean
  // and cursor combos; checked, its error told (command 6700), and a
  // change marked and written to the preview. Nothing when cancelled.
  bool StoreCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor, bool cancelled);
  // The error of a cell into its row, and told (command 6700) for columns
  // 1 to 3; an empty text clears it.
  void SetCellError(DWORD table, DWORD row, DWORD column, const std::string& text);

 private:
  void Build();
  // The tree described to the sheet with the remembered open tables.
  void DescribeTree();
  // Describes the tree to the sheet anew (after lists gained or lost
  // sub-tables), keeping what is open.
  void Redescribe();
  bool Pending = false;  // the tree's structure changed inside a sheet call
  // The sheet's tables of a table and of its rows' sub-tables, depth first,
  // deleted and dropped from Tables; their handles become -1.
  void DeleteSubTable(CPropertyTable* table);
  // The row FindRow found last: its table, its number and its index in
  // the table's rows (number 0: none kept).
  DWORD CacheTable = 0;
  DWORD CacheNumber = 0;
  size_t CacheIndex = 0;
  void Reset();
  DWORD NewTableHandle() { return NextHandle++; }
  void DescribeTableContent(DWORD handle, CPropertyTable* table);
  // A sub-table described to the sheet under its owner's table.
  void DescribeSubTable(DWORD handle, DWORD owner, const CPropertyTable* table);
  void DescribeNodeCells(CPropertyTable* table);
  void ReadSheetExpanded(CPropertyTable* table);
  void ApplySheetExpanded(CPropertyTable* table);
  void Send(DWORD command, void* data);
  // The text a cell shows, and whether it shows it as invalid.
  bool CellText(const CPropertyRow& row, DWORD column, std::string& text, bool& invalid) const;
  // One changed row into the target: an appearance value straight into
  // its attribute record, the fill mode, else the row (or the nearest row
  // around it) converted; a change that cannot be written is told in a
  // message box ("ERROR").
  void ApplyRow(CPropertyRow* row, vi_cnvso::CDrawObject* target);
  // The open combo or count box changed: its value is stored at once.
  void EditorChangedAtOnce();
  // A line style, pattern or colour cell as the sheet paints it.
  void PaintOwnCell(const CPropertyRow& row, const vcom::CRect& rect, qk::BOOLEAN selected);
};

}  // namespace vi_cnvsi
