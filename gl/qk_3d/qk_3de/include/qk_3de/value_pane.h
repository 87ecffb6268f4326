// The inspector's view of one transformation component of a group item:
// DescribeAxisValue (and CValueObject::Describe) hand the inspector a row
// with a CValueEditPane, and hand the source writer the component's
// written form. The pane is a small sheet in which the user chooses the
// evaluation mode (expression, limit interpolator, value interpolator)
// and edits the source expression, the two limit pairs or the table of
// keys and values; it writes the entry back in the chosen form.
//
// Table layout (columns "Parametr", "Hodnota", in modes 1 and 2 a second
// "Hodnota", "Popis"):
//   row 1  the mode;  row 2  "source";
//   mode 1: rows 3, 4 "lowmap", "highmap" (in, out);
//   mode 2: rows 3 ... "map (n)" (key, value).
//
// Ownership: the pane owns its texts and rows; the instrument and the
// sheet view are borrowed. Once described, the inspector owns the pane.
// Threads: the GUI thread.
// Errors: none of its own; compile errors of the written text are mapped
// back onto the cells through the spans WriteSelf keeps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qk_3de/values.h"
#include "qk_sdi/edit_panes.h"
#include "views/vcont.h"

namespace sheetlib {
class CSheetView;
}

namespace qk_3de {

// Evaluation modes of the pane (its Mode).
inline constexpr DWORD pmExpression = 0;
inline constexpr DWORD pmLimitInterpolator = 1;
inline constexpr DWORD pmValueInterpolator = 2;
// The message the pane posts itself to rebuild its table after the mode
// changed in the open combo box.
inline constexpr qk::UINT kRebuildMessage = 0x800;
// The rows before the first map row, and the first limit row.
inline constexpr DWORD kModeRow = 1;
inline constexpr DWORD kSourceRow = 2;
inline constexpr DWORD kFirstMapRow = 3;
inline constexpr DWORD kLowMapRow = 3;
inline constexpr DWORD kHighMapRow = 4;
// Longest entry name, and the longest expression text a cell keeps.
inline constexpr DWORD kEntryNameHigh = 127;
inline constexpr DWORD kPaneTextHigh = 4095;

struct CMapRowElem {
  double Key = 0;
  double Value = 0;
  bool Modified = false;  // appended, inserted or changed
};

// Where WriteSelf put one text in the generated source (with its separator).
// The span ends before the next text, so an error placed at the start of
// that text belongs to it.
struct TSpan {
  DWORD Offset = 0;
  DWORD Length = 0;
  bool Contains(DWORD position) const { return Offset <= position && position < Offset + Length; }
};

class CValueEditPane : public qk_sdi::CSheetEditPane {
 public:
  // The texts and rows of the object (nothing for a null object).
  void Load(CValueObject* object, qk_vinst::CInstrument* instrument);
  void SetEntryName(DWORD high, const char* name);

  void Done() override;
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void ReceiveEvent(vcore::TEvent* event) override;
  qk::BOOLEAN IsDefined() override;
  qk::BOOLEAN IsModified() override { return Modified; }
  qk::BOOLEAN Activate(qk_vinst::CInstrument*, DWORD, char*) override { return true; }
  qk::BOOLEAN Deactivate(DWORD, char*) override { return true; }
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void ClearErrors() override;
  void AddError(DWORD position, qk::BOOLEAN warning) override;
  void GetErrorCell(DWORD position, DWORD& table, DWORD& row, DWORD& column) override;
  void DescribeSheet(view::CView* sheet) override;
  void DS_Notify(DWORD, DWORD, DWORD, DWORD) override {}
  DWORD DS_ReadRowsCount(DWORD table) override;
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

  // --- Operations added ---------------------------------------------------------------------
  // Takes the editor's content into the cell. A cancelled edit leaves the
  // cell as it was.
  virtual qk::BOOLEAN StoreCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor,
                                          qk::BOOLEAN cancel);
  // Invalidates the row from its first cell to the view's right edge.
  virtual void RepaintRow(DWORD table, DWORD row);

  // The rows and columns of the current mode.
  DWORD RowCount() const;
  DWORD LastColumn() const { return Mode == pmExpression ? 3 : 4; }
  // The table after a mode change: columns described again.
  void BuildTable();

  qk_vinst::CInstrument* Instrument = nullptr;
  sheetlib::CSheetView* SheetView = nullptr;
  std::string EntryName;
  DWORD TableHandle = qk_sdi::kNoTableHandle;
  DWORD Mode = pmExpression;
  // Absent texts are distinct from empty ones (a value table with an
  // empty source is still defined).
  std::optional<std::string> SourceText, LowInText, HighInText, LowOutText, HighOutText;
  std::vector<CMapRowElem> MapRows;
  TSpan SourceSpan, LowInSpan, HighInSpan, LowOutSpan, HighOutSpan;
  bool ModeModified = false, SourceModified = false, LowInModified = false, HighInModified = false,
       LowOutModified = false, HighOutModified = false;
  bool SourceError = false, LowInError = false, HighInError = false, LowOutError = false, HighOutError = false;
  bool Modified = false;

 private:
  // The text, its modified flag and its error flag of an expression cell
  // (null when the cell holds no expression in the current mode).
  struct TTextCell {
    std::optional<std::string>* Text;
    bool* Changed;
    bool* Error;
  };
  TTextCell TextCell(DWORD row, DWORD column);
  // The map row shown in a table row, or null.
  CMapRowElem* MapRowAt(DWORD row);
  void WriteSpannedText(const std::optional<std::string>& text, const char* separator, TSpan& span);
};

// The row of an axis entry: nothing without an instrument; a null value
// is described as an empty expression value.
void DescribeAxisValue(qk_desc::CPropertiesEnumerator* out, DWORD nameHigh, const char* name, DWORD hintHigh,
                       const char* hint, qk_vinst::CInstrument* instrument, CValueObject* value);

}  // namespace qk_3de
