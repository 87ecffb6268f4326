// The table instrument's procedures on rectangles of cells (copy, move,
// fill, delete, select, the print area), on rows and columns (insert,
// delete, widths and depths) and on layers (append, delete, rename)
// (vi_gridbox/table_procedures.h).
#include <algorithm>
#include <cstring>
#include <memory>

#include "dv_grid/areas.h"
#include "dv_grid/items.h"
#include "dv_grid/texts.h"
#include "qk_expr/convert.h"
#include "rtbase/str.h"
#include "vi_gridbox/table_formats.h"
#include "vi_gridbox/table_instrument.h"
#include "vi_gridbox/table_procedures.h"
#include "vi_gridbox_/icons.h"

namespace vi_gridbox {

namespace {

using qk_def::TValue;
using vi_dvgrid::CInstrumentTableView;

// The capacity of a layer name argument.
constexpr DWORD kLayerNameHigh = 63;
// The step of a fill that makes a series.
constexpr double kFillStep = 1.0;
// The modes of the view's row and column operations: insert (else
// delete), as a new action recorded for undo.
constexpr std::uint32_t kStructureInsert = 1u << 0;
constexpr std::uint32_t kStructureRecord = 1u << 3;

// The area cut to the table; false when it holds no cell (a first row or
// column 0, or a last one before the first).
bool InsideArea(TCellArea& a) {
  // Only the far corner is cut. An area that starts beyond the table then has its first row or
  // column after its last and is refused. After true, 1 can be taken off each coordinate without
  // wrapping; the layer is not looked at here.
  a.Row2 = std::min(a.Row2, kMaxRow);
  a.Col2 = std::min(a.Col2, kMaxColumn);
  return a.Row1 >= 1 && a.Col1 >= 1 && a.Row1 <= a.Row2 && a.Col1 <= a.Col2;
}

bool LayerExists(const CInstrumentTableView& v, DWORD layer) {
  // Layers count from 1, so a layer argument of 0 has to go through LayerOf before this test.
  return layer >= 1 && layer <= DWORD(v.LayerList.GetLastIndex());
}

// The data model's change events off for a scope.
class CEventsOff {
 public:
  // Remembers the former setting instead of assuming events were on, so scopes can be nested: the
  // inner one leaves them off for the outer one. The table must outlive the object, which holds a
  // reference.
  explicit CEventsOff(sw_dta::CDataTable& t) : t_(t), saved_(t.sendWriteEvents) { t.sendWriteEvents = 0; }
  ~CEventsOff() { t_.sendWriteEvents = saved_; }
  CEventsOff(const CEventsOff&) = delete;
  CEventsOff& operator=(const CEventsOff&) = delete;

 private:
  sw_dta::CDataTable& t_;
  std::uint8_t saved_;
};

// A table without automatic recalculation that holds a copied rectangle.
struct TScratchTable {
  std::unique_ptr<dv_grid::CTableView> view = std::make_unique<dv_grid::CTableView>();
  TScratchTable(std::int32_t rows, std::int32_t cols, const vdata::TRect& rect) {
    view->Options |= dv_grid::opNoClipRecalc;
    view->AutoCalc = 0;
    view->Init(rows, cols, rect);
    // Set again so that the setting holds whatever Init leaves in it; the scratch copy must not
    // recalculate the formulas it carries.
    view->AutoCalc = 0;
  }
  // Done runs while the view still exists, since the unique_ptr member is destroyed after this
  // body.
  ~TScratchTable() { view->Done(); }
  TScratchTable(const TScratchTable&) = delete;
  TScratchTable& operator=(const TScratchTable&) = delete;
};

// The size list of a layer's columns or rows: the view's own for the
// current layer, else one unpacked from the layer's parameters and packed
// back after a change.
class CLayerSizes {
 public:
  // The choice between the view's list and own_ is made afresh by Current() on every call, here,
  // in Store and in the destructor. The view's active layer must therefore stay the same for the
  // lifetime of the object, or own_ would be used without Init or left without Done.
  CLayerSizes(CInstrumentTableView& v, DWORD layer, bool columns) : v_(v), layer_(layer), columns_(columns) {
    if (Current()) return;
    sw_dlg::TLayerInterval& l = v.LayerParams.Layer(std::int32_t(layer));
    const sw_dlg::TElemRec& rec = columns ? l.cols : l.rows;
    own_.Init(columns ? dv_grid::kMaxCols : dv_grid::kMaxRows,
              std::uint16_t(columns ? sw_dlg::kDefaultColumnWidth + v.VGridWidth : sw_dlg::kDefaultRowHeight + v.HGridWidth),
              columns ? sw_dlg::kAxisColumns : sw_dlg::kAxisRows);
    // A layer with no packed sizes keeps the defaults from Init, which are the default width or
    // height plus the grid line.
    if (!rec.sizes.empty()) own_.Unpack(rec);
  }
  ~CLayerSizes() {
    if (!Current()) own_.Done();
  }
  CLayerSizes(const CLayerSizes&) = delete;
  CLayerSizes& operator=(const CLayerSizes&) = delete;

  bool Current() const { return std::int32_t(layer_) == v_.ActualLayer; }
  sw_dlg::CElemSize& Sizes() { return Current() ? (columns_ ? v_.ColSize : v_.RowSize) : own_; }
  // Changes to a layer that is not the current one are lost unless this is called, as the
  // destructor does not pack them. For the current layer the view's own list was changed directly
  // and nothing is left to do.
  void Store() {
    if (Current()) return;
    sw_dlg::TLayerInterval& l = v_.LayerParams.Layer(std::int32_t(layer_));
    own_.Pack(columns_ ? l.cols : l.rows, false);
  }

 private:
  CInstrumentTableView& v_;
  DWORD layer_;
  bool columns_;
  sw_dlg::CElemSize own_;
};

// The view laid out again after its sizes changed.
void Relayout(CInstrumentTableView& v) {
  // Page breaks, logical size and frames all depend on the column widths and row heights, so they
  // are worked out anew before the view is redrawn. The view must already be on the layer whose
  // sizes count.
  v.CalcColPageBreaks(v.ActualLayer);
  v.CalcRowPageBreaks(v.ActualLayer);
  vdata::TLogCoord logSize{};
  v.CalcLogSize(v.Rect.w, v.Rect.h, logSize);
  v.NewLogSize(logSize);
  v.RecalcFrames(v.FrameList, v.LogPos, false);
  v.InvalidateView();
}

}  // namespace

// Returning false makes the call fail, as with arguments of the wrong kind. Returning true does
// not mean that something was done: an area outside the table or a layer that does not exist is
// quietly passed over. Procedures with a yes or no outcome give it through answer.
bool CTableInstrument::RunAreaProcedure(DWORD id, TValue* a, TValue& result, DWORD errHigh, char* errText) {
  const auto answer = [&result](bool value) { qk_def::SetValueBoolean(&result, value); };
  CInstrumentTableView* v = TableView;
  // A non-null t implies a non-null v, so the cases below can test t alone before they use the
  // view.
  sw_dta::CDataTable* t = v != nullptr ? v->PDTA : nullptr;
  switch (id) {
    case prDeleteArea:
    case prDeleteAreaFlags:
    case prDeleteCell:
    case prDeleteCellFlags: {
      // A single cell is handled as an area whose two corners coincide, so both forms share the
      // code below.
      const bool cell = id == prDeleteCell || id == prDeleteCellFlags;
      TCellArea area;
      if (cell) {
        TCellPos pos;
        if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
        area = {pos.Layer, pos.Row, pos.Column, pos.Row, pos.Column};
      } else if (!ArgumentArea(a, area, errHigh, errText)) {
        return false;
      }
      std::uint32_t what = dv_grid::pmValues;
      if (id == prDeleteAreaFlags || id == prDeleteCellFlags) {
        // The flags follow the position, which takes 3 arguments for a cell and 5 for an area.
        // With both flags false, what is 0 and nothing is deleted.
        const TValue* flags = a + (cell ? 3 : 5);
        what = (qk_expr::ValueToBooleanEx(flags[0], this) ? DWORD(dv_grid::pmValues) : 0) |
               (qk_expr::ValueToBooleanEx(flags[1], this) ? DWORD(dv_grid::pmAttributes) : 0);
      }
      const DWORD layer = LayerOf(area.Layer);
      if (t == nullptr || what == 0 || !InsideArea(area) || !LayerExists(*v, layer)) return true;
      // Procedure arguments count from 1, the data model from 0, and the model wants sizes instead
      // of a last row: rows 2 to 4 become r1 = 1, r2 = 3 and a height of 3.
      const std::int32_t r1 = std::int32_t(area.Row1 - 1), c1 = std::int32_t(area.Col1 - 1);
      const std::int32_t r2 = std::int32_t(area.Row2 - 1), c2 = std::int32_t(area.Col2 - 1);
      {
        CEventsOff off(*t);
        // ClearArea of the data model has no layer argument and works on the layer sought last.
        t->SeekLayer(std::int32_t(layer));
        t->ClearArea(r1, c1, r2 - r1 + 1, c2 - c1 + 1, what);
        // Formulas belong to the values: deleting just the attributes leaves them in place.
        if (what & dv_grid::pmValues) v->Expression.ClearArea(std::int32_t(layer), r1, c1, r2, c2);
        v->Recalculate(true);
      }
      // The data model has to return to the layer the view shows, or later accesses without a
      // layer would go to the wrong one.
      t->SeekLayer(v->ActualLayer);
      if (std::int32_t(layer) == v->ActualLayer) v->SetToolBar();
      v->InvalidateView();
      return true;
    }
    case prFillArea: {
      // The direction comes first, so the area takes a[1] to a[5] and the two flags are a[6] and
      // a[7].
      const DWORD direction = FillOrientationArgument(a[0]);
      TCellArea area;
      if (!ArgumentArea(a + 1, area, errHigh, errText)) return false;
      const DWORD layer = LayerOf(area.Layer);
      if (t == nullptr || direction == foNone || !InsideArea(area) || !LayerExists(*v, layer)) return true;
      const std::int32_t r1 = std::int32_t(area.Row1 - 1), c1 = std::int32_t(area.Col1 - 1);
      const std::int32_t r2 = std::int32_t(area.Row2 - 1), c2 = std::int32_t(area.Col2 - 1);
      t->SeekLayer(std::int32_t(layer));
      // The area is checked as a whole before anything is written. If it is read-only or touches
      // an array formula, no cell is filled and the call still succeeds. IsRO has no layer
      // argument and relies on the SeekLayer above.
      const bool refused = t->IsRO(r1, c1, r2 - r1 + 1, c2 - c1 + 1) ||
                           v->Expression.AreaInPMatrix(std::int32_t(layer), r1, c1, r2, c2);
      if (!refused) {
        CEventsOff off(*t);
        // `left` fills from the left column rightwards, `right` leftwards,
        // `down` from the top row downwards, `up` upwards: the data model's
        // directions.
        t->FillArea(std::int32_t(layer), r1, c1, r2, c2, direction, qk_expr::ValueToBooleanEx(a[6], this) ? 1 : 0,
                    qk_expr::ValueToBooleanEx(a[7], this) ? sw_dta::fmWhole : sw_dta::fmValues, kFillStep,
                    &v->Expression);
        // Follows the table's automatic calculation setting, whereas deleting an area recalculates
        // regardless of it.
        if (v->AutoCalc) v->Recalculate(false);
      }
      t->SeekLayer(v->ActualLayer);
      if (!refused && std::int32_t(layer) == v->ActualLayer) v->InvalidateItemsRect(std::int32_t(layer), r1, c1, r2, c2);
      return true;
    }
    case prCopyArea:
    case prMoveArea: {
      TCellArea area;
      TCellPos to;
      if (!ArgumentArea(a, area, errHigh, errText) || !ArgumentPosition(a + 5, to, errHigh, errText)) return false;
      // A move takes values and attributes together and leaves the sizes alone; the flags at a[8]
      // to a[10] exist for a copy.
      std::uint32_t what = dv_grid::pmValues | dv_grid::pmAttributes;
      bool sizes = false;
      if (id == prCopyArea) {
        what = (qk_expr::ValueToBooleanEx(a[8], this) ? DWORD(dv_grid::pmValues) : 0) |
               (qk_expr::ValueToBooleanEx(a[9], this) ? DWORD(dv_grid::pmAttributes) : 0);
        sizes = qk_expr::ValueToBooleanEx(a[10], this);
      }
      const DWORD from = LayerOf(area.Layer), into = LayerOf(to.Layer);
      if (t == nullptr || t->DataEmpty() || !InsideArea(area) || to.Row < 1 || to.Column < 1 ||
          !LayerExists(*v, from) || !LayerExists(*v, into) || (what == 0 && !sizes))
        return true;
      // The rectangle is shortened to what fits at the destination: 10 rows sent to a start 3 rows
      // above the last one become 4. The same size is used for the source, so a move clears just
      // the cells that really travel.
      const std::int32_t rows = std::int32_t(std::min(area.Row2 - area.Row1 + 1, kMaxRow - to.Row + 1));
      const std::int32_t cols = std::int32_t(std::min(area.Col2 - area.Col1 + 1, kMaxColumn - to.Column + 1));
      const std::int32_t r1 = std::int32_t(area.Row1 - 1), c1 = std::int32_t(area.Col1 - 1);
      const std::int32_t dr = std::int32_t(to.Row - 1), dc = std::int32_t(to.Column - 1);
      t->SeekLayer(std::int32_t(into));
      // Tested before anything is changed, so a read-only destination leaves both areas as they
      // were.
      if (t->IsRO(dr, dc, rows, cols)) {
        t->SeekLayer(v->ActualLayer);
        return true;
      }
      const std::int32_t current = v->ActualLayer;
      // Going through a scratch table lets the two areas overlap. When rows 1 to 3 go to rows 2 to
      // 4, clearing or writing row 2 would otherwise destroy source cells not yet copied.
      TScratchTable scratch(rows, cols, v->Rect);
      // The source with its sizes, which the view holds for its current layer.
      v->ChangedLayer(std::int32_t(from));
      // Everything is taken into the scratch table; what selects the parts when they are pasted.
      // The corners are given column before row, unlike in the ClearArea calls.
      scratch.view->CopyCutData(std::int32_t(from), c1, r1, c1 + cols - 1, r1 + rows - 1, 0, 0, v,
                                dv_grid::pmAll);
      {
        CEventsOff off(*t);
        // The source is emptied before the paste. In the other order, a move onto an overlapping
        // area would wipe cells that had just arrived.
        if (id == prMoveArea) {
          t->SeekLayer(std::int32_t(from));
          t->ClearArea(r1, c1, rows, cols, what);
          v->Expression.ClearArea(std::int32_t(from), r1, c1, r1 + rows - 1, c1 + cols - 1);
        }
        // ColSize and RowSize belong to the view's active layer, so the view must be on the
        // destination layer before the sizes are set below.
        v->ChangedLayer(std::int32_t(into));
        t->SeekLayer(std::int32_t(into));
        if (what != 0) {
          t->ClearArea(dr, dc, rows, cols, what);
          // Old formulas of the destination are removed together with its values, or they would
          // remain beside the pasted ones.
          if (what & dv_grid::pmValues) v->Expression.ClearArea(std::int32_t(into), dr, dc, dr + rows - 1, dc + cols - 1);
          v->CopyCutData(0, 0, 0, cols - 1, rows - 1, dc, dr, scratch.view.get(), what | dv_grid::pmPaste);
          if (what & dv_grid::pmValues) v->Expression.SortExprList();
        }
        // Scratch sizes count from 0 at the corner of the rectangle, hence the shift: with dc = 4,
        // scratch column 0 sets the width of column index 4.
        if (sizes) {
          for (std::int32_t c = 0; c < cols; ++c)
            v->ColSize.SetSize(std::uint32_t(dc + c), scratch.view->ColSize.GetSize(std::uint32_t(c)));
          for (std::int32_t r = 0; r < rows; ++r)
            v->RowSize.SetSize(std::uint32_t(dr + r), scratch.view->RowSize.GetSize(std::uint32_t(r)));
        }
      }
      v->SetToolBar();
      if (v->AutoCalc) v->Recalculate(false);
      // The view goes back to the layer it showed before Relayout, which works on the active
      // layer.
      v->ChangedLayer(current);
      t->SeekLayer(current);
      Relayout(*v);
      return true;
    }
    case prSelectArea: {
      TCellArea area;
      if (!ArgumentArea(a, area, errHigh, errText)) return false;
      if (v != nullptr && InsideArea(area))
        v->SelectBlock(false, std::int32_t(LayerOf(area.Layer)), std::int32_t(area.Row1 - 1), std::int32_t(area.Col1 - 1),
                       std::int32_t(area.Row2 - 1), std::int32_t(area.Col2 - 1));
      return true;
    }
    case prDeselectArea:
    case prDeselectAreaLayer: {
      DWORD layer = 0;
      if (id == prDeselectAreaLayer && !ArgumentLayer(a[0], layer, errHigh, errText)) return false;
      if (v != nullptr) v->DeselectBlock(std::int32_t(LayerOf(layer)));
      return true;
    }
    case prSetPrintArea:
    case prClearPrintArea: {
      TCellArea area;
      // Setting reads a whole area, clearing just a layer, which is put into area.Layer so that
      // both continue alike.
      if (id == prSetPrintArea ? !ArgumentArea(a, area, errHigh, errText)
                               : !ArgumentLayer(a[0], area.Layer, errHigh, errText))
        return false;
      const DWORD layer = LayerOf(area.Layer);
      if (v == nullptr || !LayerExists(*v, layer) || (id == prSetPrintArea && !InsideArea(area))) return true;
      const bool set = id == prSetPrintArea;
      sw_dlg::TTableArea print{};
      if (set)
        sw_dlg::MakeTArea(print, std::int32_t(area.Row1 - 1), std::int32_t(area.Col1 - 1), std::int32_t(area.Row2 - 1),
                          std::int32_t(area.Col2 - 1));
      sw_dlg::TLayerState& state = v->LayerParams.Layer(std::int32_t(layer)).state;
      // Clearing resets the flag and leaves the stored rectangle; it is the flag that tells
      // whether the rectangle counts.
      state.printFlag = set ? 1 : 0;
      if (set) state.printArea = print;
      // The view holds its own copy of the print area for the active layer. It has to change along
      // with the layer's stored state, or the two would disagree.
      if (std::int32_t(layer) == v->ActualLayer) {
        v->PrintAreaSet = set ? 1 : 0;
        if (set) v->PrintArea = print;
        if (v->PMenuBar != nullptr) {
          // The two menu entries exclude each other, so one is checked whenever the other is
          // unchecked.
          if (set) {
            v->PMenuBar->Check(dv_grid::cmMarkPrintArea);
            v->PMenuBar->Uncheck(dv_grid::cmCancelPrintArea);
          } else {
            v->PMenuBar->Uncheck(dv_grid::cmMarkPrintArea);
            v->PMenuBar->Check(dv_grid::cmCancelPrintArea);
          }
        }
        v->InvalidateView();
      }
      return true;
    }
    case prGetWidth:
    case prGetDepth:
      qk_def::SetValueCard32(&result, v == nullptr ? 0u
                                      : id == prGetWidth ? v->ColSize.GetSize(std::uint32_t(v->ActualCol))
                                                         : v->RowSize.GetSize(std::uint32_t(v->ActualRow)));
      return true;
    case prGetWidthOf:
    case prGetDepthOf: {
      const bool columns = id == prGetWidthOf;
      DWORD layer = 0, index = 0;
      if (!ArgumentLayer(a[0], layer, errHigh, errText) ||
          !(columns ? ArgumentColumn(a[1], index, errHigh, errText) : ArgumentRow(a[1], index, errHigh, errText)))
        return false;
      if (v == nullptr) return false;
      // Index 0 stands for the active column or row. The view counts from 0, so 1 is added here
      // and taken off again when the size is looked up.
      if (index == 0) index = DWORD(columns ? v->ActualCol : v->ActualRow) + 1;
      CLayerSizes sizes(*v, LayerOf(layer), columns);
      // The size goes into the third argument, while the result merely says that the call
      // succeeded.
      qk_expr::AssignValueCard32Ex(&a[2], sizes.Sizes().GetSize(index - 1), this);
      answer(true);
      return true;
    }
    case prSetWidth:
    case prSetWidthRange:
    case prSetDepth:
    case prSetDepthRange: {
      const bool columns = id == prSetWidth || id == prSetWidthRange;
      const bool range = id == prSetWidthRange || id == prSetDepthRange;
      DWORD layer = 0, first = 0, last = 0, size = 0;
      const auto index = [&](const TValue& x, DWORD& out) {
        return columns ? ArgumentColumn(x, out, errHigh, errText) : ArgumentRow(x, out, errHigh, errText);
      };
      if (!ArgumentLayer(a[0], layer, errHigh, errText) || !index(a[1], first) ||
          (range && !index(a[2], last)))
        return false;
      // Unlike in the queries above, 0 does not stand for the active column or row here. It is
      // refused, and the loop's first - 1 can therefore not wrap round.
      if (first == 0) return RejectArgument(errHigh, errText, columns ? dv_grid_::_BadCol : dv_grid_::_BadRow);
      if (!range) last = first;
      ArgumentNumber(a[range ? 3 : 2], size);
      if (v == nullptr) return true;
      const DWORD l = LayerOf(layer);
      // Sizes have 16 bits. Cutting first turns 70000 into 65535, where a bare cast would give
      // 4464.
      const std::uint16_t newSize = std::uint16_t(std::min<DWORD>(size, 0xFFFF));
      CLayerSizes sizes(*v, l, columns);
      sw_dlg::CElemSize& s = sizes.Sizes();
      // Runs over indexes from 0: first 3 and last 5 handle 2, 3 and 4. A last before first
      // changes nothing.
      for (DWORD i = first - 1; i < last; ++i) {
        // The difference must be taken before SetSize overwrites the old size. The frames are
        // shifted by it: going from 20 to 32 passes 12, and shrinking passes a negative number.
        const std::int32_t d = std::int32_t(newSize) - std::int32_t(s.GetSize(i));
        s.SetSize(i, newSize);
        if (d == 0) continue;
        if (columns) v->FrameList.IncXElem(s, l, i, d);
        else v->FrameList.IncYElem(s, l, i, d);
      }
      // Writes the sizes back for a layer that is not shown; for the shown one this does nothing
      // and the layout is renewed instead.
      sizes.Store();
      if (sizes.Current()) Relayout(*v);
      return true;
    }
    case prGetTextCols: {
      TCellPos pos;
      if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
      std::int32_t first = std::int32_t(pos.Column), last = first;
      if (v != nullptr && pos.Row >= 1 && pos.Column >= 1 &&
          v->CalcTextCols(std::int32_t(LayerOf(pos.Layer)), std::int32_t(pos.Row - 1), std::int32_t(pos.Column - 1),
                          first, last)) {
        // CalcTextCols was given a column counted from 0 and answers in the same way, so both ends
        // are shifted back to counting from 1. If it fails, the answer is the given column alone.
        ++first;
        ++last;
      } else {
        first = last = std::int32_t(pos.Column);
      }
      qk_expr::AssignValueCard32Ex(&a[3], DWORD(first), this);
      qk_expr::AssignValueCard32Ex(&a[4], DWORD(last), this);
      return true;
    }
    case prExistLayer: {
      char name[kLayerNameHigh + 1] = "";
      qk_expr::ValueToStringEx(a[0], kLayerNameHigh, name, this);
      std::int32_t index = 0;
      bool flag = false;
      // An empty name, a name not found and an index below 1 all give false, without making the
      // call fail.
      answer(v != nullptr && name[0] != '\0' && v->LayerList.GetPageIndex(kLayerNameHigh, name, index, flag) &&
             index >= 1);
      return true;
    }
    case prRenameLayer: {
      DWORD layer = 0;
      if (!ArgumentLayer(a[0], layer, errHigh, errText)) return false;
      char name[kLayerNameHigh + 1] = "";
      qk_expr::ValueToStringEx(a[1], kLayerNameHigh, name, this);
      rtbase::StrTrim(kLayerNameHigh, name);
      const std::int32_t l = std::int32_t(LayerOf(layer));
      // The tests run before anything is changed. An unsuitable name gives the answer false and
      // the call itself succeeds, in contrast to a bad layer argument.
      if (v == nullptr || !LayerExists(*v, DWORD(l)) || !v->LayerList.ValidateName(kLayerNameHigh, name) ||
          v->LayerList.ExistLayer(kLayerNameHigh, name) || v->Expression.CheckIdConflict(kLayerNameHigh, name)) {
        answer(false);
        return true;
      }
      char old[kLayerNameHigh + 1] = "";
      // The old name must be fetched before SetName replaces it, because the formulas are updated
      // by a change from the old name to the new one.
      v->LayerList.GetUsrName(l, kLayerNameHigh, old);
      const bool renamed = v->LayerList.SetName(l, kLayerNameHigh, name);
      if (renamed) {
        v->Expression.RenameLayer(kLayerNameHigh, old, kLayerNameHigh, name);
        v->InvalidateView();
        if (v->PLayerBar != nullptr) v->PLayerBar->InvalidateView();
      }
      answer(renamed);
      return true;
    }
    case prInsertRow:
    case prInsertRowAt:
    case prInsertRowCount:
    case prInsertRowLayer:
    case prDeleteRow:
    case prDeleteRowAt:
    case prDeleteRowCount:
    case prDeleteRowLayer:
    case prInsertCol:
    case prInsertColAt:
    case prInsertColCount:
    case prInsertColLayer:
    case prDeleteCol:
    case prDeleteColAt:
    case prDeleteColCount:
    case prDeleteColLayer: {
      // Rests on the order of the procedure numbers: deletions lie below prInsertCol, and the row
      // insertions come after the column insertions. Renumbering them would mix up rows with
      // columns or inserting with deleting.
      const bool rows = id >= prInsertRow || (id >= prDeleteRow && id <= prDeleteRowLayer);
      const bool insert = id >= prInsertCol;
      const DWORD first = rows ? (insert ? prInsertRow : prDeleteRow) : (insert ? prInsertCol : prDeleteCol);
      // The four forms of an operation must have consecutive numbers, in the order none, position,
      // count, layer.
      const DWORD form = id - first;  // 0 none, 1 the position, 2 and a count, 3 a layer before them
      DWORD layer = 0, at = 0, count = 1;
      // p moves past each argument as it is read, so the position and count are found at the right
      // place whether or not a layer precedes them.
      const TValue* p = a;
      if (form == 3 && !ArgumentLayer(*p++, layer, errHigh, errText)) return false;
      if (form >= 1 && !(rows ? ArgumentRow(*p++, at, errHigh, errText) : ArgumentColumn(*p++, at, errHigh, errText)))
        return false;
      if (form >= 2) {
        // The count is checked before the view is touched: one larger than the table is refused
        // with an error, and 0 succeeds without doing anything.
        if (!ArgumentNumber(*p, count)) return RejectArgument(errHigh, errText, vi_gridbox_::_WrongArgumentType);
        if (count > (rows ? kMaxRow : kMaxColumn))
          return RejectArgument(errHigh, errText, rows ? dv_grid_::_BadRow : dv_grid_::_BadCol);
        if (count == 0) return true;
      }
      if (v == nullptr || t == nullptr) return true;
      const std::int32_t current = v->ActualLayer;
      // The row and column operations work on the view's active layer, so another layer is made
      // active for the time being and the former one restored at the end.
      if (layer != 0) v->ChangedLayer(std::int32_t(layer));
      // Without a position the active row or column; a position 0 the same
      // for an insertion, the data model's current one for a deletion.
      std::int32_t position = std::int32_t(at);  // from 1
      if (form == 0 || (at == 0 && insert)) position = (rows ? v->ActualRow : v->ActualCol) + 1;
      else if (at == 0) position = (rows ? t->GetActualRow() : t->GetActualCol()) + 1;
      t->SeekLayer(v->ActualLayer);
      // A new action of the table's own (its undo record), refused with
      // the view's warning where it would cut an array formula.
      const std::uint32_t mode = kStructureRecord | (insert ? kStructureInsert : 0);
      if (rows) v->InsertRows(mode, position, std::int32_t(count));
      else v->InsertCols(mode, position - 1, std::int32_t(count));
      v->ChangedLayer(current);
      return true;
    }
    case prAppendLayer:
    case prAppendLayerNamed: {
      if (v == nullptr) {
        answer(false);
        return true;
      }
      // The new layer goes behind the last one: with 3 layers it becomes number 4.
      const std::int32_t layer = v->LayerList.GetLastIndex() + 1;
      char name[kLayerNameHigh + 1] = "";
      if (id == prAppendLayerNamed) {
        qk_expr::ValueToStringEx(a[0], kLayerNameHigh, name, this);
        rtbase::StrTrim(kLayerNameHigh, name);
      }
      // A name no layer has and the table takes: the one given, or one the
      // table makes.
      if (name[0] == '\0' || !v->LayerList.ValidateName(kLayerNameHigh, name) ||
          v->Expression.CheckIdConflict(kLayerNameHigh, name))
        v->LayerList.MakeLayerName(kLayerNameHigh, name);
      // Tested before the table is changed, so a full table, or one for which no name could be
      // made, stays as it was and the answer is false.
      if (layer > std::int32_t(kMaxLayer) || name[0] == '\0') {
        answer(false);
        return true;
      }
      v->InsertLayer(layer);
      const bool added = v->LayerList.InsertLayer(layer, kLayerNameHigh, name);
      // The formulas are told of the new layer after the layer list has accepted it.
      if (added) v->Expression.InsertLayer(layer);
      if (v->PLayerBar != nullptr) v->PLayerBar->InvalidateView();
      // Gives the caller the name really used, which may be the trimmed one or one made by the
      // table in place of an unsuitable name.
      if (id == prAppendLayerNamed) qk_expr::AssignValueStringEx(&a[0], kLayerNameHigh, name, this);
      answer(added);
      return true;
    }
    case prDeleteLayer: {
      DWORD layer = 0;
      if (!ArgumentLayer(a[0], layer, errHigh, errText)) return false;
      // The only layer is never deleted: the call fails.
      const std::int32_t l = std::int32_t(LayerOf(layer));
      if (v == nullptr || v->LayerList.GetLastIndex() <= 1 || !LayerExists(*v, DWORD(l))) return false;
      v->DeleteLayer(l);
      if (v->PLayerBar != nullptr) v->PLayerBar->InvalidateView();
      return true;
    }
    default:
      // Numbers not handled here are passed on, and that procedure's return value becomes this
      // one's.
      return RunGraphProcedure(id, a, result, errHigh, errText);
  }
}

}  // namespace vi_gridbox
