// The table instrument, vi_gridbox::CTableInstrument: a spreadsheet of the
// table DataView shown inside the instrument's rectangle, whose section
// binds expressions and data elements to cells. Every activation writes
// the `item_element` records without `get_data` and the `item_expr`
// records into their cells, recalculates, then reads the `get_data`
// records back into their elements; a cell whose value does not fit its
// element puts the instrument into its error state, reported through the
// `errors` block's elements and receivers. A user's entry in a cell calls
// the application's OnCellDataEntered, every change OnCellDataChanged.
// The table is saved and printed on the application's request.
//
// The class's operations live in three files: instrument.cpp (life cycle,
// events, the inspector's description), section.cpp (the section) and
// activation.cpp (cells, bindings, errors); the embedded view, the document
// and the files in document.cpp.
//
// Ownership: the instrument owns its item records and their expressions,
// its expressions, its receivers list, the icon it loaded, the frame view
// and the embedded table view (frame first, then the view, both ended by
// ResetTable). Threads: the GUI thread only. Errors: reading answers false
// with the message in the caller's buffer; a failed evaluation is reported
// by the base; a cell that cannot be read into its element is the error
// state (or, without receivers, a run-time error); writes outside the
// table write nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_dvgrid/table_view.h"

namespace vi_gridbox {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The class name, its flags word and the system event and method sets.
inline constexpr char kClassName[] = "table";
inline constexpr DWORD kClassFlags = 0x3000703;
inline constexpr DWORD kSystemEvents = 0xFFFF1;
inline constexpr DWORD kSystemMethods = 0x1E05;
// Field capacities (highest index).
inline constexpr DWORD kFileNameHigh = 259;
// The instrument's size after a reset.
inline constexpr INT kResetWidth = 200;
inline constexpr INT kResetHeight = 100;
// The table's limits: layers 0 (the current one) to 64, rows and columns
// counted from 1.
inline constexpr DWORD kMaxLayer = 64;
inline constexpr DWORD kMaxRow = 8192;
inline constexpr DWORD kMaxColumn = 256;
// `arrays_access`.
enum : DWORD { aaLayers = 1, aaRows = 2, aaColumns = 3 };
// The index of a scalar record's error report.
inline constexpr DWORD kScalarIndex = 0xFFFFFFFF;
// The table type of a value read from a number cell.
inline constexpr DWORD kNumberCellType = 10;
// The reference flag of an array element whose range the instrument marks
// for the coming input.
inline constexpr DWORD rfRangeInput = 1u << 29;
// The inspector's groups.
inline constexpr DWORD kTopPart = 16;
inline constexpr DWORD kDescriptionPart = 17;
inline constexpr DWORD kItemExprPart = 18;
inline constexpr DWORD kItemElementPart = 19;
inline constexpr DWORD kErrorsPart = 20;
// The notifications the embedded view sends, as the instrument hears them.
inline constexpr DWORD kEvCellEntered = 4000;
inline constexpr DWORD kEvCellChanged = 4001;
inline constexpr DWORD kEvSelection = 4002;
// The event procedures.
inline constexpr char kOnCellDataEntered[] = "OnCellDataEntered#CCC";
inline constexpr char kOnCellDataChanged[] = "OnCellDataChanged#CCC";
// The file a save without `save_file_name` writes, and the extension added
// to a name without one.
inline constexpr char kDumpFile[] = "TBL_DUMP.TBW";
inline constexpr char kTableExtension[] = "TBW";
inline constexpr char kTableMask[] = "*.TBW";
// GetInstrumentInfo: the kind and the items it answers, and the cut.
inline constexpr DWORD kInfoFiles = 0;
inline constexpr DWORD kInfoIconFile = 0;
inline constexpr DWORD kInfoTemplateFile = 1;
inline constexpr DWORD kInfoMask = 2;
inline constexpr DWORD kInfoTextHigh = 79;
// The error elements, in the order they are written.
enum : DWORD { eeLayer, eeRow, eeColumn, eeQkType, eeTableType, eeItem, eeIndex, kErrorElements };

// One `item_expr` or `item_element` record.
class TTableItem : public vlist::CListElem {
 public:
  BYTE GetData = 0;
  DWORD GetDataConst = qk_vinst::kLiteralConst;
  qk_expr::TExprTreeRecord* Condition = nullptr;
  qk_expr::TExprTreeRecord* Layer = nullptr;
  qk_expr::TExprTreeRecord* Row = nullptr;
  qk_expr::TExprTreeRecord* Column = nullptr;
  BYTE Recalculate = 1;
  DWORD RecalculateConst = qk_vinst::kLiteralConst;
  qk_expr::TExprTreeRecord* Expression = nullptr;
  DWORD ArraysAccess = aaColumns;
  qk_expr::TExprTreeRecord* IndexFrom = nullptr;
  qk_expr::TExprTreeRecord* IndexTo = nullptr;
  qk_expr::TDELongHandle DataElement = qk_expr::kEmptyReference;
  DWORD ValueType = 0;

  // An array record: an element of a whole-array type or one read
  // element-wise.
  bool IsArray() const {
    return ValueType == qk_def::vtBuffer || (qk_expr::GetDEKind(DataElement) & qk_expr::rfArray) != 0;
  }
};

// A position in the table: layer (0 the current one), row and column from 1.
struct TCellPos {
  DWORD Layer = 0;
  DWORD Row = 1;
  DWORD Column = 1;
};

// A rectangle a procedure names: layer (0 the current one), first and last
// row and column from 1.
struct TCellArea {
  DWORD Layer = 0;
  DWORD Row1 = 1, Col1 = 1, Row2 = 1, Col2 = 1;
};

class CTableInstrument : public qk_vinst::CInstrument {
 public:
  CTableInstrument();
  ~CTableInstrument() override;

  // --- Overrides, in slot order --------------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitInstrument() override;
  bool NeedsTiming() override;
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void PushStackFrame(bool activate) override;
  void PopStackFrame() override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                              bool& sorted, bool& second, DWORD& form) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD item, DWORD high, BYTE& out) override;
  // The class's own operation after the base's: the embedded view and its
  // document (from the template file when one is given).
  virtual bool OpenTableDocument(DWORD high, char* err);

  // --- Fields, in their order -----------------------------------------------------------------
  vlist::CList ItemExpressions;  // of TTableItem
  vlist::CList ItemElements;     // of TTableItem
  char TemplateFile[kFileNameHigh + 1] = {};
  DWORD TemplateConst = qk_vinst::kLiteralConst;
  vgr::TIconObj* Icon = nullptr;
  char IconFile[kFileNameHigh + 1] = {};
  DWORD IconConst = qk_vinst::kLiteralConst;
  qk_expr::TExprTreeRecord* SaveFileName = nullptr;
  qk_expr::TExprTreeRecord* PrintExpr = nullptr;
  qk_expr::TExprTreeRecord* SaveFileExpr = nullptr;
  qk_expr::TDELongHandle Printing = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* PrintingIndex = nullptr;
  qk_expr::TDELongHandle ErrorElements[kErrorElements];
  qk_expr::TExprTreeRecord* ErrorIndexes[kErrorElements] = {};
  vlist::CList Receivers;
  BYTE Editable = 0;
  DWORD EditableConst = qk_vinst::kLiteralConst;
  BYTE ErrorState = 0;
  BYTE SavedEditable = 0;
  vi_dvgrid::CInstrumentTableView* TableView = nullptr;
  vi_dvgrid::CTableFrameView* FrameView = nullptr;
  DWORD TableLayers = 0, TableRows = 0, TableColumns = 0;
  DWORD TableLook = 0;
  BYTE DocumentOpen = 0;
  INT OnCellDataEnteredId = qk_vinst::kNoEventProcedure;
  INT OnCellDataChangedId = qk_vinst::kNoEventProcedure;

  // --- Own operations -----------------------------------------------------------------------------
  // Every field back to its default; the views, expressions and records freed.
  void ResetTable();
  // Frees a record with its expressions.
  void DisposeItem(TTableItem* item);
  // Cells (activation.cpp). Layer 0 is the current layer; rows and
  // columns from 1. useCurrent: the table's current cell instead.
  bool ReadCellValue(DWORD layer, DWORD row, DWORD column, qk_def::TValue& value, bool useCurrent);
  void WriteCellValue(DWORD layer, DWORD row, DWORD column, const qk_def::TValue& value, bool useCurrent);
  // The error state: the record's values to the error elements and the
  // receivers activated; without receivers a run-time error.
  void ReportReadError(DWORD layer, DWORD row, DWORD column, DWORD elementType, DWORD tableType, DWORD count,
                       DWORD index);
  void ClearError();
  // Calls OnCellDataEntered (code 4000) or OnCellDataChanged (4001) with
  // the current cell.
  void FireCellEvent(DWORD code);
  // Procedures (procedures.cpp): the arguments that name a layer (a
  // number or a name), a row, a column (a number or a name) and the three
  // of a position; false with the table engine's message when rejected.
  bool ArgumentLayer(const qk_def::TValue& v, DWORD& layer, DWORD errHigh, char* errText);
  bool ArgumentRow(const qk_def::TValue& v, DWORD& row, DWORD errHigh, char* errText);
  bool ArgumentColumn(const qk_def::TValue& v, DWORD& column, DWORD errHigh, char* errText);
  bool ArgumentPosition(const qk_def::TValue* arguments, TCellPos& pos, DWORD errHigh, char* errText);
  // Layer, Row1, Col1, Row2, Col2.
  bool ArgumentArea(const qk_def::TValue* arguments, TCellArea& area, DWORD errHigh, char* errText);
  // The layer a layer argument names: 0 the view's current one.
  DWORD LayerOf(DWORD layer) const;
  // Formats (formats.cpp): every cell of the area, cut to the table (its
  // first cell in it), read, changed and stored, an empty cell turned into
  // a formatted one; the area repainted. False when nothing was stored.
  bool FormatCells(const TCellArea& area, const std::function<void(gr_dta::TItem&, DWORD row, DWORD col)>& change);
  // The graphs of the current layer repainted.
  void PaintGraphs();
  // The view's print setup for a print request (with or without a setup).
  void PreparePrint(bool setup);
  // The view (document.cpp). A table file opened or saved with a part left
  // out (rows past the table, numbers too wide for a dBase field) is logged,
  // and so is a save that fails (once while it fails the same way).
  void SetViewEditable(bool editable);
  bool SaveTable(const char* path);
  bool SaveTableFile();
  bool OpenTable(const char* path);
  void StartPrinting();
  void ShowTable();
  void HideTable();

 private:
  // Section readers (section.cpp).
  bool ReadEntry(DWORD high, char* err, const char* word);
  bool ReadTableDescription(DWORD high, char* err);
  bool ReadTableLook(DWORD high, char* err);
  bool ReadItem(DWORD high, char* err, bool element);
  bool ReadItemEntry(DWORD high, char* err, TTableItem& item, bool element, const char* word);
  bool ReadErrors(DWORD high, char* err);
  // Activation (activation.cpp).
  bool EvaluatePosition(const TTableItem& item, TCellPos& pos);
  bool ConditionHolds(qk_expr::TExprTreeRecord* condition, bool absentHolds);
  void TransferItemElement(TTableItem& item, DWORD count);
  void TransferArray(const TCellPos& pos, DWORD access, bool getData, qk_def::TValue& array, DWORD from, DWORD to,
                     DWORD count);
  // The position of the next cell of a run, the table's current cell moved there.
  void StepCell(TCellPos& pos, DWORD access);
  void SetEditCommands(bool enabled);
  // The procedures by their areas: cells and state (procedures.cpp), the
  // active cell and formats (formats.cpp), areas, sizes and layers
  // (areas.cpp), graphs (graphs.cpp); each hands an id it does not run to
  // the next.
  bool RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh, char* errText);
  // The error log's lines: "table NAME : text", a procedure's refusal as
  // "table NAME : PROCEDURE : message".
  void LogError(const std::string& text);
  void LogRefusal(DWORD id, const char* message);
  bool RunMoveProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh, char* errText);
  bool RunFormatProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh, char* errText);
  bool RunAreaProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh, char* errText);
  bool RunGraphProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh, char* errText);
  bool SetGrid(DWORD layer, const std::function<void(sw_dlg::TGrid&)>& change, bool repaintAlways);
  void DescribeEvents(DWORD flags, qk_desc::CProcedureEnumerator* e);
  void DescribeItem(DWORD part, qk_desc::CPropertiesEnumerator* e);
  void DisposeViews();
  void FreeOwnExpressions();

  bool written_ = false;
  bool recalculate_ = false;
  // The error log's line of the last save, while saves keep failing.
  std::string saveFailure_;
  vdata::CDataContainer* container_ = nullptr;
  vgr::TGContext ownContext_{};
};

// Run-once initialiser of the instrument's modules.
void Init_();

}  // namespace vi_gridbox
