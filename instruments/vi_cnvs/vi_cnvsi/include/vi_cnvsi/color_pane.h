// The inspector pane of a draw instrument's named colours: a sheet of
// "Identifikátor", "Barva" and "Popis", one row a colour of the
// instrument's colour table (those that came with a library drawing are
// not shown), each opening a sub-table of its colour changes ("Výraz",
// "Barva"); the pane writes the section "colors" ... "end_colors;" with a
// "change_color" block for every colour that has changes, and maps the
// offsets of compile errors back onto the cells.
//
// Ownership: the pane owns its rows; the instrument and the sheet are not
// owned. Threads: the GUI thread. Errors: a typed identifier that is no
// identifier is not taken (the cell shows the error); expressions are
// checked when the source is compiled.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qk_sdi/edit_panes.h"

namespace sheetlib {
class CSheetView;
}
namespace vi_cnvs {
class CDraw;
class CDrawHost;
}  // namespace vi_cnvs

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

// The colour of a new row.
inline constexpr DWORD kNewColor = 0xFFFFFF;

struct CColorChangeRow {
  std::optional<std::string> Expression;
  DWORD Color = kNewColor;
  DWORD Start = 0;
  DWORD Lengths[2] = {};  // the expression with ", ", the colour with ";"
  DWORD Errors = 0;       // bit 1 the expression, bit 2 the colour
  bool Changed = false;
};

struct CColorRow {
  std::string Identifier;
  DWORD Color = kNewColor;
  std::optional<std::string> Description;
  std::vector<CColorChangeRow> Changes;
  DWORD ChangesHandle = ~DWORD(0);  // the sub-table of the changes
  DWORD Start = 0;
  DWORD Lengths[3] = {};  // identifier, colour, description parts
  DWORD Errors = 0;       // bits 1, 2, 3
  bool Changed = false;
};

class CColorsEditPane : public qk_sdi::CSheetEditPane {
 public:
  std::vector<CColorRow> Rows;
  bool HasRows = false;  // the root list exists (after Init)
  DWORD RootHandle = ~DWORD(0);
  sheetlib::CSheetView* Sheet = nullptr;
  vi_cnvs::CDrawHost* Instrument = nullptr;
  INT RowHeight = 0;
  bool FixedNames = false;
  bool Modified = false;

  void Init(vi_cnvs::CDrawHost* instrument, bool fixedNames);
  void Done() override;
  qk::BOOLEAN IsDefined() override { return HasRows && !Rows.empty(); }
  qk::BOOLEAN IsModified() override { return Modified; }
  qk::BOOLEAN Activate(qk_vinst::CInstrument*, DWORD, char*) override { return true; }
  qk::BOOLEAN Deactivate(DWORD high, char* message) override;
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void SetHeight(int height) override { RowHeight = height; }
  void ClearErrors() override;
  void AddError(DWORD position, qk::BOOLEAN warning) override;
  void GetErrorCell(DWORD position, DWORD& table, DWORD& row, DWORD& column) override;
  void DescribeSheet(view::CView* sheet) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  qk::BOOLEAN DS_IsTitleRow(DWORD, DWORD) override { return false; }
  qk::BOOLEAN DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text, vgr::TIcon& icon,
                              vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) override;
  qk::BOOLEAN DS_PaintCell(DWORD table, DWORD row, DWORD column, const vcore::TRect& rect,
                           qk::BOOLEAN selected) override;
  qk::BOOLEAN DS_AppendRow(DWORD table) override;
  qk::BOOLEAN DS_InsertRowNumber(DWORD table, DWORD row) override;
  qk::BOOLEAN DS_DeleteRowNumber(DWORD table, DWORD row) override;
  qk::BOOLEAN DS_EditableCell(DWORD table, DWORD row, DWORD column) override;
  qk::BOOLEAN DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, qk::BOOLEAN cancel) override;
  qk::BOOLEAN DS_CheckCellEditorData(DWORD, DWORD, DWORD, view::CView*) override { return true; }
  // A cell's new text: true when the row changed.
  bool StoreCell(DWORD table, DWORD row, DWORD column, const std::string& text);
  // Repaints the row from its first cell to the sheet's right edge.
  virtual void InvalidateRow(DWORD table, DWORD row);
  // A colour chosen for a colour cell: true when it differs.
  bool StoreColor(DWORD table, DWORD row, DWORD color);

 private:
  // The colour row whose change list the handle shows (null: the root or none).
  CColorRow* ChangesOf(DWORD table);
  void DescribeChanges(CColorRow& row, DWORD number);
  // The swatch and the colour's text of a colour cell, on the paper and in
  // the text colour of the current graphics context.
  void PaintColorCell(DWORD color, const vcore::TRect& rect);
};

// The pane of the instrument's colours for its inspector (Init done, the
// names fixed for a library drawing); the inspector owns it.
CColorsEditPane* MakeColorsPane(vi_cnvs::CDraw* instrument);

}  // namespace vi_cnvsi
