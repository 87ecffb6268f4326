// The table instrument's activation: the cell access its bindings and
// procedures share, the `item_element` and `item_expr` records carried out
// in their order, whole arrays, the error state and the event procedures
// of the table's notifications (vi_gridbox/table_instrument.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "qk_expr/element.h"
#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "rtbase/str.h"
#include "vi_gridbox/table_instrument.h"
#include "vi_gridbox_/icons.h"

namespace vi_gridbox {

namespace {

using qk_def::TValue;
using vi_dvgrid::TCellValue;

// The whole-array block: its element count, and where its elements begin.
constexpr std::size_t kArrayCountOffset = 4;
// TransferArray finds element i at this offset plus i times the element width, so i counts from 0:
// with 4-byte elements, index 3 begins 12 bytes after the first element.
constexpr std::size_t kArrayElementsOffset = qk_def::kValueBufferHeader;
// The text a cell takes at most.
constexpr DWORD kCellTextHigh = dv_grid::kTextHigh;
// Procedure results and arguments of the event procedures.
constexpr DWORD kEventArguments = 3;
constexpr DWORD kEventErrorHigh = 255;

// A real truncated toward zero to a 32-bit integer, read as unsigned (a
// value beyond the integers takes the nearest one).
DWORD TruncatedUnsigned(double value) {
  // NaN is caught first because std::clamp would pass it through, and converting NaN to an integer
  // is undefined.
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  // Clamping before the cast keeps the conversion defined. The sign survives as bits: 2.9 gives 2,
  // while -1.5 gives -1, which reads back as 4294967295. EvaluatePosition then cuts such a number
  // to its limit.
  const double clamped = std::clamp(t, double(INT32_MIN), double(INT32_MAX));
  return DWORD(std::int32_t(clamped));
}

// The width in bytes of one array element. Zero marks a type that is not held as array elements;
// TransferArray must test for it before dividing by the width or calling LoadElement and
// StoreElement, whose default branch touches 8 bytes.
std::size_t ElementWidth(DWORD type) {
  switch (type) {
    case qk_def::vtCard8:
    case qk_def::vtInt8:
      return 1;
    case qk_def::vtCard16:
    case qk_def::vtInt16:
      return 2;
    case qk_def::vtCard32:
    case qk_def::vtInt32:
    case qk_def::vtReal:
      return 4;
    case qk_def::vtLongReal:
      return 8;
    default:
      return 0;
  }
}

// Reads through memcpy because an element's address inside the byte block need not suit its type's
// alignment. Signed types keep their sign: the byte 0xFF gives 255 as vtCard8 and -1 as vtInt8. A
// type not listed is read as an 8-byte real.
double LoadElement(const std::uint8_t* at, DWORD type) {
  switch (type) {
    case qk_def::vtCard8: return at[0];
    case qk_def::vtInt8: return std::int8_t(at[0]);
    case qk_def::vtCard16: { std::uint16_t v; std::memcpy(&v, at, 2); return v; }
    case qk_def::vtInt16: { std::int16_t v; std::memcpy(&v, at, 2); return v; }
    case qk_def::vtCard32: { std::uint32_t v; std::memcpy(&v, at, 4); return v; }
    case qk_def::vtInt32: { std::int32_t v; std::memcpy(&v, at, 4); return v; }
    case qk_def::vtReal: { float v; std::memcpy(&v, at, 4); return v; }
    default: { double v; std::memcpy(&v, at, 8); return v; }
  }
}

// A number into an element of the type: integers truncated toward zero to
// their width, a 32-bit real converted.
void StoreElement(std::uint8_t* at, DWORD type, double value) {
  // NaN becomes 0 for the integer types. The two real types below store the value itself, so there
  // NaN stays NaN and the fraction is kept.
  const double t = std::isnan(value) ? 0.0 : std::trunc(value);
  // The bounds lie just inside the 64-bit integer range, which keeps this cast defined. The
  // narrower casts below then keep the low bits instead of saturating: 300 into an 8-bit element
  // becomes 44, and -1 becomes 255. Signed and unsigned types of one width can share a case, as
  // their bits are the same.
  const auto whole = std::int64_t(std::clamp(t, -9.2e18, 9.2e18));
  switch (type) {
    case qk_def::vtCard8:
    case qk_def::vtInt8: at[0] = std::uint8_t(whole); return;
    case qk_def::vtCard16:
    case qk_def::vtInt16: { const auto v = std::uint16_t(whole); std::memcpy(at, &v, 2); return; }
    case qk_def::vtCard32:
    case qk_def::vtInt32: { const auto v = std::uint32_t(whole); std::memcpy(at, &v, 4); return; }
    case qk_def::vtReal: { const auto v = float(value); std::memcpy(at, &v, 4); return; }
    default: std::memcpy(at, &value, 8); return;
  }
}

// A value's number by its type (unsigned types unsigned, signed with their
// sign); false for a value that is no number of types 3 to 10.
bool NumberOf(const TValue& v, double& out) {
  // On false, out is left as it was. Booleans and strings end up there too, which is why
  // WriteCellValue handles those two types by itself.
  switch (v.Type) {
    case qk_def::vtCard8: out = v.Card8; return true;
    case qk_def::vtCard16: out = v.Card16; return true;
    case qk_def::vtCard32: out = v.Card32; return true;
    case qk_def::vtInt8: out = v.Int8; return true;
    case qk_def::vtInt16: out = v.Int16; return true;
    case qk_def::vtInt32: out = v.Int32; return true;
    case qk_def::vtReal: out = v.Real; return true;
    case qk_def::vtLongReal: out = v.LongReal; return true;
    default: return false;
  }
}

}  // namespace

// --- Cells ----------------------------------------------------------------------------------

bool CTableInstrument::ReadCellValue(DWORD layer, DWORD row, DWORD column, TValue& value, bool useCurrent) {
  // Reads one cell, with row and column counted from 1, or the active cell when useCurrent is set,
  // in which case the position arguments are ignored. False means no view, a position out of range
  // or a cell that holds no number, boolean or text; value is then untouched, and the transfers
  // skip the cell without reporting an error.
  if (TableView == nullptr) return false;
  TCellValue cell;
  const bool read = useCurrent ? TableView->ReadCell(0, TableView->ActualRow, TableView->ActualCol, cell)
                               : row >= 1 && column >= 1 && layer <= kMaxLayer &&
                                     TableView->ReadCell(std::int32_t(layer), std::int32_t(row - 1),
                                                         std::int32_t(column - 1), cell);
  if (!read) return false;
  // Numbers come out as vtLongReal whatever they were written from. The type comparisons in
  // TransferItemElement and TransferArray rest on this.
  switch (cell.Kind) {
    case vi_dvgrid::ckNumber:
      qk_def::SetValueLongReal(&value, cell.Number);
      return true;
    case vi_dvgrid::ckBoolean:
      qk_def::SetValueBoolean(&value, cell.Boolean != 0);
      return true;
    case vi_dvgrid::ckText:
      qk_def::SetValueString(&value, kCellTextHigh, cell.Text);
      return true;
    default:
      return false;
  }
}

// The counterpart of ReadCellValue. The value's type picks the kind of cell, and numeric types of
// every width become one double. A type the cells cannot hold leaves the cell as it was, and a
// refused write is not reported to the caller.
void CTableInstrument::WriteCellValue(DWORD layer, DWORD row, DWORD column, const TValue& value, bool useCurrent) {
  if (TableView == nullptr) return;
  TCellValue cell;
  double number = 0;
  if (value.Type == qk_def::vtBoolean) {
    cell.Kind = vi_dvgrid::ckBoolean;
    cell.Boolean = value.Boolean != 0 ? 1 : 0;
  } else if (NumberOf(value, number)) {
    cell.Kind = vi_dvgrid::ckNumber;
    cell.Number = number;
  } else if (value.Type == qk_def::vtString) {
    cell.Kind = vi_dvgrid::ckText;
    if (!qk_def::GetValueString(value, kCellTextHigh, cell.Text)) cell.Text[0] = '\0';
  } else {
    // Arrays, unknown values and the kinds the cells do not hold.
    return;
  }
  // The active cell comes from the view itself, so it bypasses the range check that follows.
  if (useCurrent) {
    (void)TableView->WriteCell(0, TableView->ActualRow, TableView->ActualCol, cell);
    return;
  }
  // The unsigned row and column must be known to be at least 1 before 1 is taken off, or 0 would
  // wrap round. Layer 0 is let through, since it is the value of an absent layer expression.
  if (layer > kMaxLayer || row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn) return;
  (void)TableView->WriteCell(std::int32_t(layer), std::int32_t(row - 1), std::int32_t(column - 1), cell);
}

// --- Activation ---------------------------------------------------------------------------------

bool CTableInstrument::ConditionHolds(qk_expr::TExprTreeRecord* condition, bool absentHolds) {
  // The caller decides what a missing condition means: item records pass true and so run
  // unconditionally, while saving and printing pass false. A condition that does not evaluate to a
  // boolean counts as not holding.
  if (condition == nullptr) return absentHolds;
  TValue v{};
  EvaluateExpression(condition, qk_def::vtBoolean, v);
  const bool holds = v.Type == qk_def::vtBoolean && v.Boolean != 0;
  qk_def::DoneValue(&v);
  return holds;
}

bool CTableInstrument::EvaluatePosition(const TTableItem& item, TCellPos& pos) {
  // Evaluates one coordinate: an absent expression gives the default, a real is truncated and cut
  // to the limit. With 100 rows, 2.7 gives row 2 and 250 gives row 100; a negative number, read as
  // unsigned, also gives 100. Zero stays 0, and the cell access later refuses it for a row or
  // column.
  const auto one = [this](qk_expr::TExprTreeRecord* tree, DWORD absent, DWORD limit, DWORD& out) {
    if (tree == nullptr) {
      out = absent;
      return true;
    }
    TValue v{};
    EvaluateExpression(tree, qk_def::vtLongReal, v);
    const bool real = v.Type == qk_def::vtLongReal;
    if (real) out = std::min(TruncatedUnsigned(v.LongReal), limit);
    qk_def::DoneValue(&v);
    return real;
  };
  // The chain stops at the first expression that yields no real. The later fields of pos are then
  // not evaluated, so callers must not use pos after false.
  return one(item.Layer, 0, TableLayers, pos.Layer) && one(item.Row, 1, TableRows, pos.Row) &&
         one(item.Column, 1, TableColumns, pos.Column);
}

// Moves on to the cell of the next array element. aaRows runs along a row, so the column grows:
// row 2, column 3 is followed by row 2, column 4. The default runs down a column.
void CTableInstrument::StepCell(TCellPos& pos, DWORD access) {
  switch (access) {
    case aaLayers:
      // Layer 0 has to be turned into a real number before it can be counted on: with layer 2
      // active, the step goes from 0 to 3. The layer stops at TableLayers.
      if (pos.Layer == 0 && TableView != nullptr) pos.Layer = DWORD(TableView->ActualLayer);
      if (pos.Layer < TableLayers) ++pos.Layer;
      return;
    case aaRows:
      ++pos.Column;
      return;
    default:
      ++pos.Row;
      return;
  }
}

void CTableInstrument::Prepare(DWORD reasons) {
  CInstrument::Prepare(reasons);
  for (vlist::CListElem* e = ItemElements.first; e != nullptr; e = e->next) {
    auto& item = *static_cast<TTableItem*>(e);
    const DWORD kind = qk_expr::GetDEKind(item.DataElement);
    // Marks the index ranges of those array elements that Action will send into the table. Records
    // that read from the table, elements that are no arrays and elements without rfRangeInput are
    // passed over.
    if (item.GetData || !(kind & qk_expr::rfArray) || !(kind & rfRangeInput)) continue;
    if (ConditionHolds(item.Condition, true)) (void)MarkRange(item.DataElement, item.IndexFrom, item.IndexTo);
  }
  StateFlags |= qk_vinst::sfPrepared;
}

// Runs in a fixed order: data elements into the table, then expressions, one recalculation, then
// cells back into data elements, then saving and printing. Elements read from the table therefore
// see the results of what this same activation wrote.
void CTableInstrument::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  // While ErrorState is set, activations transfer nothing; ClearError has to be called before work
  // resumes.
  if (TableView == nullptr || TableView->DocumentPrinting() || ErrorState) return;
  written_ = false;
  recalculate_ = false;
  // While the table is editable both groups of writes are skipped, and reading, saving and
  // printing still take place.
  if (!Editable) {
    DWORD count = 0;
    // The count advances for records of both directions, so the number passed on for error reports
    // is the record's place in ItemElements, from 0. The reading loop below counts in the same
    // way.
    for (vlist::CListElem* e = ItemElements.first; e != nullptr; e = e->next, ++count)
      if (!static_cast<TTableItem*>(e)->GetData) TransferItemElement(*static_cast<TTableItem*>(e), count);
    for (vlist::CListElem* e = ItemExpressions.first; e != nullptr; e = e->next) {
      auto& item = *static_cast<TTableItem*>(e);
      // A record without a condition is written on every activation.
      if (!ConditionHolds(item.Condition, true)) continue;
      written_ = true;
      if (item.Recalculate) recalculate_ = true;
      TCellPos pos;
      // A position that cannot be evaluated ends the whole activation, as does an expression
      // without a value below: recalculation, reading, saving and printing are not reached. A
      // record with no expression is merely passed over, though it may already have asked for a
      // recalculation.
      if (!EvaluatePosition(item, pos)) return;
      if (item.Expression == nullptr) continue;
      TValue v{};
      EvaluateExpression(item.Expression, qk_vinst::kAnyType, v);
      const bool evaluated = v.Type != qk_def::vtEmpty && v.Type != qk_def::vtNotAValue;
      if (evaluated) WriteCellValue(pos.Layer, pos.Row, pos.Column, v, false);
      qk_def::DoneValue(&v);
      if (!evaluated) return;
    }
  }
  // Recalculating once after the writes, instead of after each record, spares repeated work and
  // makes the formulas see the complete set of new values.
  if (recalculate_) TableView->Recalculate(true);
  // What was written shows in the layer's graphs and at the active cell.
  if (written_) PaintGraphs();
  DWORD count = 0;
  for (vlist::CListElem* e = ItemElements.first; e != nullptr && !ErrorState; e = e->next, ++count)
    if (static_cast<TTableItem*>(e)->GetData) TransferItemElement(*static_cast<TTableItem*>(e), count);
  if (SaveFileExpr != nullptr && ConditionHolds(SaveFileExpr, false)) (void)SaveTableFile();
  if (PrintExpr != nullptr && ConditionHolds(PrintExpr, false)) StartPrinting();
}

// Carries out one record in one of three shapes: a single value, a whole array handled in its
// memory block by TransferArray, or an array taken element by element through the data element
// interface.
void CTableInstrument::TransferItemElement(TTableItem& item, DWORD count) {
  if (!ConditionHolds(item.Condition, true)) return;
  if (!item.GetData) {
    written_ = true;
    if (item.Recalculate) recalculate_ = true;
  }
  TCellPos pos;
  if (!EvaluatePosition(item, pos)) return;
  if (item.DataElement == qk_expr::kEmptyReference) return;
  const bool wholeArray = item.ValueType == qk_def::vtBuffer;
  const bool elementWise = !wholeArray && (qk_expr::GetDEKind(item.DataElement) & qk_expr::rfArray) != 0;
  if (!wholeArray && !elementWise) {
    TValue element{};
    if (item.GetData) {
      TValue cell{};
      if (ReadCellValue(pos.Layer, pos.Row, pos.Column, cell, false)) {
        // The element is fetched here for its type. A cell of another type is not converted: the
        // element keeps its value and the mismatch is reported.
        GetDataElementIndex(item.DataElement, qk_expr::kWholeElement, &element);
        if (element.Type == cell.Type)
          SetDataElementIndex(item.DataElement, qk_expr::kWholeElement, cell);
        else
          ReportReadError(pos.Layer, pos.Row, pos.Column, element.Type, cell.Type, count, kScalarIndex);
      }
      qk_def::DoneValue(&cell);
    } else {
      GetDataElementIndex(item.DataElement, qk_expr::kWholeElement, &element);
      WriteCellValue(pos.Layer, pos.Row, pos.Column, element, false);
    }
    qk_def::DoneValue(&element);
    return;
  }
  const auto index = [this](qk_expr::TExprTreeRecord* tree, DWORD& out) {
    TValue v{};
    EvaluateExpression(tree, qk_def::vtLongReal, v);
    const bool real = v.Type == qk_def::vtLongReal;
    if (real) out = DWORD(std::int32_t(std::clamp(std::trunc(v.LongReal), double(INT32_MIN), double(INT32_MAX))));
    qk_def::DoneValue(&v);
    return real;
  };
  DWORD from = 0, to = 0;
  if (item.IndexFrom == nullptr || item.IndexTo == nullptr || !index(item.IndexFrom, from) || !index(item.IndexTo, to))
    return;
  if (wholeArray) {
    TValue array{};
    GetDataElementIndex(item.DataElement, qk_expr::kWholeElement, &array);
    if (array.Type == qk_def::vtBuffer) {
      // A buffer value is copied without its block: the block read is the
      // element's own, read and written in place, and never released here.
      TransferArray(pos, item.ArraysAccess, item.GetData != 0, array, from, to, count);
      if (item.GetData) SetDataElementIndex(item.DataElement, qk_expr::kWholeElement, array);
      return;
    }
    qk_def::DoneValue(&array);
    return;
  }
  // Element-wise: the indexes the element has, of the range asked for.
  INT low = 0, high = -1;
  // The starting range 0 to -1 is empty, so when no element is found, no index passes the test in
  // the loop.
  if (qk_expr::CDataElement* e = qk_expr::GetDEElem(item.DataElement); e != nullptr) e->GetArrayRange(low, high);
  if (from > to) return;
  // The loop has no end condition in its head because i is unsigned and to may be the highest
  // value, where i <= to would hold for ever. It leaves after handling to.
  for (DWORD i = from;; ++i) {
    if (INT(i) >= low && INT(i) <= high) {
      if (item.GetData) {
        TValue cell{}, element{};
        const bool read = ReadCellValue(pos.Layer, pos.Row, pos.Column, cell, false);
        if (read) GetDataElementIndex(item.DataElement, INT(i), &element);
        const bool fits = read && element.Type == cell.Type;
        if (fits) SetDataElementIndex(item.DataElement, INT(i), cell);
        else if (read) ReportReadError(pos.Layer, pos.Row, pos.Column, element.Type, cell.Type, count, i);
        qk_def::DoneValue(&cell);
        qk_def::DoneValue(&element);
        // ReportReadError sets ErrorState when there are receivers; the elements not yet read then
        // keep their old values.
        if (ErrorState) return;
      } else {
        TValue element{};
        GetDataElementIndex(item.DataElement, INT(i), &element);
        WriteCellValue(pos.Layer, pos.Row, pos.Column, element, false);
        qk_def::DoneValue(&element);
      }
    }
    // The cell moves on for skipped indexes too, so an index keeps its place in the table. For a
    // range 0 to 5 going down from row 1 and an element with indexes 1 to 3, index 1 belongs to
    // row 2 and row 1 is left alone.
    StepCell(pos, item.ArraysAccess);
    if (i == to) break;
  }
}

void CTableInstrument::TransferArray(const TCellPos& start, DWORD access, bool getData, TValue& array, DWORD from,
                                     DWORD to, DWORD count) {
  auto* block = static_cast<std::uint8_t*>(array.BufBlock);
  if (block == nullptr) return;
  const DWORD type = array.BufInfo.ElemType;
  const std::size_t width = ElementWidth(type);
  std::uint32_t elements = 0;
  std::memcpy(&elements, block + kArrayCountOffset, sizeof elements);
  // The block holds at most its area's elements, whatever the count says.
  if (width == 0) return;
  elements = std::min<std::uint32_t>(elements, std::uint32_t(array.BufInfo.Size) * 256u / std::uint32_t(width));
  // A range that does not fit is refused as a whole, not cut: with 10 elements, 0 to 9 is
  // transferred and 0 to 10 moves nothing.
  if (from >= elements || to >= elements || to < from) return;
  TCellPos pos = start;
  for (DWORD i = from;; ++i) {
    std::uint8_t* at = block + kArrayElementsOffset + std::size_t(i) * width;
    if (getData) {
      TValue cell{};
      // A cell without a readable value leaves the array element as it was. Text and booleans are
      // reported as errors, since the block holds numbers.
      if (ReadCellValue(pos.Layer, pos.Row, pos.Column, cell, false)) {
        if (cell.Type == qk_def::vtLongReal) StoreElement(at, type, cell.LongReal);
        else ReportReadError(pos.Layer, pos.Row, pos.Column, kNumberCellType, cell.Type, count, i);
      }
      qk_def::DoneValue(&cell);
      if (ErrorState) return;
    } else {
      TValue number{};
      qk_def::SetValueLongReal(&number, LoadElement(at, type));
      WriteCellValue(pos.Layer, pos.Row, pos.Column, number, false);
    }
    StepCell(pos, access);
    if (i == to) break;
  }
}

// --- The error state --------------------------------------------------------------------------

void CTableInstrument::ReportReadError(DWORD layer, DWORD row, DWORD column, DWORD elementType, DWORD tableType,
                                       DWORD count, DWORD index) {
  // Without receivers the error is just logged at run time and the transfer goes on with the next
  // element. With receivers the instrument enters the error state, which stops further transfers
  // until ClearError.
  if (Receivers.first == nullptr) {
    qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text,
                          rtbase::StrLength(0xFFFF, vi_gridbox_::_ReadError), vi_gridbox_::_ReadError);
  } else {
    ErrorState = 1;
    // The old setting must be saved before Editable is cleared, because ClearError restores it
    // from here.
    SavedEditable = Editable;
    Editable = 0;
    SetViewEditable(false);
    SetEditCommands(false);
    // The order has to match the error element indexes and kErrorKeywords: the value at place 0
    // goes to the element named by error_layer, the one at place 6 to index.
    const DWORD values[kErrorElements] = {layer, row, column, elementType, tableType, count, index};
    for (DWORD i = 0; i < kErrorElements; ++i) {
      if (ErrorElements[i] == qk_expr::kEmptyReference) continue;
      TValue v{};
      qk_def::SetValueLongReal(&v, double(values[i]));
      SetDataElement(ErrorElements[i], ErrorIndexes[i], v);
      qk_def::DoneValue(&v);
    }
  }
  // Comes last so that the receivers find the error elements already filled.
  MultipleInstrumentsException(Receivers, 0);
}

// Undoes what ReportReadError did in its receivers branch. SavedEditable has a meaning only after
// that branch has run.
void CTableInstrument::ClearError() {
  ErrorState = 0;
  Editable = SavedEditable;
  SetViewEditable(Editable != 0);
  SetEditCommands(Editable != 0);
}

void CTableInstrument::SetEditCommands(bool enabled) {
  if (TableView == nullptr) return;
  // A generic lambda, as the menu bar and the tool box are separate targets and either one may be
  // absent.
  const auto apply = [enabled](auto* target) {
    if (target == nullptr) return;
    for (const std::uint32_t command : {vi_dvgrid::kCmEditOpen, vi_dvgrid::kCmEditDelete}) {
      if (enabled) target->Enable(command);
      else target->Disable(command);
    }
  };
  apply(TableView->PMenuBar);
  apply(TableView->PToolBox);
}

// --- Notifications ------------------------------------------------------------------------------

void CTableInstrument::FireCellEvent(DWORD code) {
  // A code other than kEvCellEntered is treated as a change of cell data.
  const INT id = code == kEvCellEntered ? OnCellDataEnteredId : OnCellDataChangedId;
  if (id == qk_vinst::kNoEventProcedure || TableView == nullptr) return;
  TValue arguments[kEventArguments] = {};
  // The procedure gets layer, row and column, the latter two counted from 1 while the view counts
  // from 0: active row 0 is passed as 1.
  qk_def::SetValueCard32(&arguments[0], DWORD(TableView->ActualLayer));
  qk_def::SetValueCard32(&arguments[1], DWORD(TableView->ActualRow + 1));
  qk_def::SetValueCard32(&arguments[2], DWORD(TableView->ActualCol + 1));
  TValue result{};
  char text[kEventErrorHigh + 1] = {};
  // When the call fails, text holds the message that is reported; result and arguments are
  // released either way.
  if (!Invoke(DWORD(id), arguments, result, kEventErrorHigh, text))
    qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kEventErrorHigh, text), text);
  qk_def::DoneValue(&result);
  for (TValue& a : arguments) qk_def::DoneValue(&a);
}

}  // namespace vi_gridbox
