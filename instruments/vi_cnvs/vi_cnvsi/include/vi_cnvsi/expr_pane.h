// The inspector pane of a draw instrument's named expressions: a sheet of
// "Identifikátor", "Výraz" and "Popis", one row an entry of the
// instrument's expressions section (those that came with a library
// drawing are not shown); rows are appended, inserted, deleted and
// edited; the pane writes the section "expressions" ... "end_expressions;"
// and maps the offsets of compile errors back onto the cells, each row's
// parts being half-open spans of the text it last wrote.
//
// Ownership: the pane owns its rows; the instrument and the sheet are not
// owned. Threads: the GUI thread. Errors: a typed identifier that is no
// identifier is not taken: the cell keeps its identifier and shows the
// error until a valid one is typed (a blank or ";" would break the whole
// section); the expressions are checked when the source is compiled.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qk_sdi/edit_panes.h"

namespace sheetlib {
class CSheetView;
}
namespace vi_cnvs {
class CDraw;
}

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

// Error bits of a row (and the column they mark).
inline constexpr DWORD kErrorIdentifier = 1u << 1;
inline constexpr DWORD kErrorExpression = 1u << 2;
inline constexpr DWORD kErrorDescription = 1u << 3;

// The part (1 to count) of a row written at start with the lengths that
// holds the offset: half-open spans; 0 when none does.
DWORD SpanColumn(DWORD start, const DWORD* lengths, DWORD count, DWORD offset);
// The text of a pane's cell editor (an expression box or an edit box).
std::string PaneEditorText(view::CView* editor);
// Repaints a row of a pane's sheet (none: nothing) from its first cell to
// the sheet's right edge.
void InvalidateSheetRow(sheetlib::CSheetView* sheet, DWORD table, DWORD row);

struct CExpressionRow {
  std::string Identifier;                  // up to 79 characters
  std::optional<std::string> Expression;   // up to 4095
  std::optional<std::string> Description;
  DWORD Start = 0;                         // where the row was last written
  DWORD Lengths[3] = {};                   // identifier, expression, description parts
  DWORD Errors = 0;
  bool Changed = false;
  // The column (1 to 3) holding the offset, 0 when the row's span does not.
  DWORD ColumnAt(DWORD offset) const;
};

class CExpressionsEditPane : public qk_sdi::CSheetEditPane {
 public:
  std::vector<CExpressionRow> Rows;
  DWORD TableHandle = ~DWORD(0);
  sheetlib::CSheetView* Sheet = nullptr;
  vi_cnvs::CDraw* Instrument = nullptr;
  INT RowHeight = 0;
  bool FixedNames = false;  // a library drawing: only the expressions can be edited
  bool Modified = false;

  // The rows of the instrument's section.
  void Init(vi_cnvs::CDraw* instrument);
  void Done() override;
  qk::BOOLEAN IsDefined() override;
  qk::BOOLEAN IsModified() override;
  qk::BOOLEAN Activate(qk_vinst::CInstrument*, DWORD, char*) override { return true; }
  qk::BOOLEAN Deactivate(DWORD high, char* message) override;
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void SetHeight(int height) override { RowHeight = height; }
  void ClearErrors() override;
  void AddError(DWORD position, qk::BOOLEAN warning) override;
  void GetErrorCell(DWORD position, DWORD& table, DWORD& row, DWORD& column) override;
  void DescribeSheet(view::CView* sheet) override;
  DWORD DS_ReadRowsCount(DWORD) override { return DWORD(Rows.size()); }
  qk::BOOLEAN DS_IsTitleRow(DWORD, DWORD) override { return false; }
  qk::BOOLEAN DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text, vgr::TIcon& icon,
                              vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) override;
  qk::BOOLEAN DS_AppendRow(DWORD table) override;
  qk::BOOLEAN DS_InsertRowNumber(DWORD table, DWORD row) override;
  qk::BOOLEAN DS_DeleteRowNumber(DWORD table, DWORD row) override;
  qk::BOOLEAN DS_EditableCell(DWORD table, DWORD row, DWORD column) override;
  qk::BOOLEAN DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, qk::BOOLEAN cancel) override;
  qk::BOOLEAN DS_CheckCellEditorData(DWORD, DWORD, DWORD, view::CView*) override { return true; }
  // A cell's new text as an editor gives it: true when the row changed.
  bool StoreCell(DWORD row, DWORD column, const std::string& text);
  // Repaints the row from its first cell to the sheet's right edge.
  virtual void InvalidateRow(DWORD table, DWORD row) { InvalidateSheetRow(Sheet, table, row); }
};

// The pane of the instrument's expressions for its inspector (Init done);
// the inspector owns it.
CExpressionsEditPane* MakeExpressionsPane(vi_cnvs::CDraw* instrument);

}  // namespace vi_cnvsi
