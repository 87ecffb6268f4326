// Inserting and deleting whole rows and columns of the current layer, and
// shifting the cells of one column (row): the refusal over array
// formulas, the undo step, the data table, the formulas, the sizes with
// their flag bytes, the frames and the graph ranges in one pass; and the
// menu and tool commands that work out where and how many, asking in the
// insert or delete box when the mode says so.
#include <algorithm>

#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "dv_grid/undo.h"
#include "view_input.h"
#include "views/vdlg.h"
#include "views/vgr.h"

namespace dv_grid {

namespace {

// Bits of the mode.
constexpr std::uint32_t kmInsert = 1u << 0;
// Set, only the cells of one column (row) move; clear, the whole rows (columns) do, with their
// sizes, frames and graph ranges.
constexpr std::uint32_t kmCells = 1u << 1;
// Read by RowCommand and ColCommand alone; InsertRows and InsertCols ignore it.
constexpr std::uint32_t kmAsk = 1u << 2;
// Set, the edit writes a new undo step; clear, with undo on, it is a replay and its count comes
// from the step already in the ring, not from the caller.
constexpr std::uint32_t kmRecord = 1u << 3;
// Keeps the message box away; the refusal is still returned as the result.
constexpr std::uint32_t kmSilent = 1u << 31;
// Results.
constexpr std::uint32_t kDone = 0, kRefusedWhole = 1, kRefusedCells = 2;
// Default sizes above the grid line.
constexpr std::int32_t kRowAboveGrid = 16, kColAboveGrid = 55;

// The handles away and the hourglass while an edit runs; both back at the
// end, whichever way it ends.
class CStructureEdit {
 public:
  // Lives on the stack of InsertRows and InsertCols, so every return after it, the refusals
  // included, runs the destructor.
  explicit CStructureEdit(CTableView& v) : v_(v) {
    v_.HidePoints();
    vgr::SetStockMouse(kWaitMouse);
  }
  ~CStructureEdit() {
    v_.ShowPoints();
    vgr::SetStockMouse(kNormalMouse);
  }
  CStructureEdit(const CStructureEdit&) = delete;
  CStructureEdit& operator=(const CStructureEdit&) = delete;

 private:
  CTableView& v_;
};

// Returns the result it is given, so a caller can refuse in one statement. It is called before
// anything is recorded or moved, which leaves the table as it was.
std::uint32_t Refuse(CTableView& v, std::uint32_t mode, std::uint32_t result) {
  if ((mode & kmSilent) == 0)
    vdlg::DoMessageBox(&v, dv_grid_::_Warning, dv_grid_::_DoNotChangeArea, nullptr, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
  return result;
}

// The undo step of the edit (a new action), or the count of the record
// being redone.
void RecordOrReplay(CTableView& v, std::uint32_t mode, std::int32_t layer, std::int32_t cursorRow,
                    std::int32_t cursorCol, std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2,
                    std::uint32_t kind, bool rows, std::int32_t& count) {
  // With undo off there is no record to write or read, and count stays as the caller set it.
  if ((v.Options & opUndo) == 0) return;
  sw_dta::CDataTable& t = *v.PDTA;
  if (mode & kmRecord) {
    t.UndoStart(layer, cursorRow, cursorCol, r1, c1, r2, c2, kind, 0, &v.Expression);
    t.AppendElem(0, &v.Expression);
    t.UndoFinish();
    return;
  }
  const sw_dta::TUndoRoot& g = t.undoRing[t.undoTop];
  // The recorded range is inclusive: firstRow 4 and lastRow 6 give 6 - 4 + 1 = 3 rows. Since the
  // recording branch was handed r + count - 1 as its last row, the replay gets the same count
  // back.
  count = rows ? g.lastRow - g.firstRow + 1 : g.lastCol - g.firstCol + 1;
}

// The frame whose handles the edit hid is forgotten when the deletion
// takes it away with its rows (columns).
void ForgetDeletedFrame(CTableView& v, std::int32_t layer, bool rows, std::int32_t at, std::int32_t count) {
  for (auto& f : v.FrameList.Elements()) {
    const std::int32_t first = rows ? f->firstRow : f->firstCol, last = rows ? f->lastRow : f->lastCol;
    if (f.get() == v.PHiddenFrame && f->layer == std::uint32_t(layer) && first >= at && last <= at + count)
      v.PHiddenFrame = nullptr;
  }
}

// What follows whole rows (columns) inserted or deleted: the logical size,
// the recalculation, the graph ranges, the frames of inserted lines, the
// layer's packed sizes and the frames on the screen.
void AfterWholeLines(CTableView& v, bool rows, std::int32_t layer, std::int32_t at, std::int32_t count,
                     bool insert) {
  // An edit that starts beyond the shown end leaves the logical size alone; one that starts at or
  // before it changes what fits in the view, so the size is worked out again from the row (column)
  // sizes already edited.
  const std::int32_t shownEnd = rows ? v.LogPos.y + v.LogSize.y : v.LogPos.x + v.LogSize.x;
  if (shownEnd >= at) {
    vdata::TLogCoord size;
    v.CalcLogSize(v.Rect.w, v.Rect.h, size);
    v.NewLogSize(size);
  }
  if (v.AutoCalc) v.Recalculate(false);
  // The graph ranges take a signed shift: inserting 3 lines passes 3, deleting 3 passes -3, on the
  // row or the column pair of arguments.
  const std::int32_t delta = insert ? count : -count;
  if (rows) v.ResizeGraphArea(layer, 0, at, 0, delta);
  else v.ResizeGraphArea(layer, at, 0, delta, 0);
  sw_dlg::CElemSize& sizes = rows ? v.RowSize : v.ColSize;
  // Frames of inserted lines are moved here, after InsertElems has put the new lines into the
  // sizes. For a deletion the caller has already done the frames, so nothing is called for it.
  if (insert && rows) v.FrameList.InsertRows(sizes, std::uint32_t(layer), std::uint32_t(at), std::uint32_t(count));
  if (insert && !rows) v.FrameList.InsertCols(sizes, std::uint32_t(layer), std::uint32_t(at), std::uint32_t(count));
  sw_dlg::TElemRec& packed = rows ? v.LayerParams.Layer(v.ActualLayer).rows : v.LayerParams.Layer(v.ActualLayer).cols;
  // The layer keeps its own packed copy of the sizes and flags. The old content is emptied before
  // Pack fills it from the edited sizes.
  packed.sizes.clear();
  packed.flags.clear();
  sizes.Pack(packed, false);
  v.RecalcFrames(v.FrameList, v.LogPos, false);
}

// The common end: the marks gone, the header and the view repainted, the
// cursor cell read again and the document modified.
void EndEdit(CTableView& v, std::int32_t layer, view::CView* header) {
  v.DeselectArea();
  v.PDTA->SeekLayerElem(layer, v.ActualRow, v.ActualCol);
  if (header != nullptr) header->InvalidateView();
  v.Overwrite.InitData();
  v.InvalidateView();
  v.Paint();
  // The position is set a second time because painting comes in between; GetElem must load the
  // cursor cell whatever position the painting left.
  v.PDTA->SeekLayerElem(layer, v.ActualRow, v.ActualCol);
  v.GetElem();
  v.PaintModified(true);
  if (v.PToolBox != nullptr) v.DisplayELine();
}

}  // namespace

// Takes the row counted from 1, unlike InsertCols, whose column counts from 0. The order is fixed:
// refusal first, then the undo step, then the edit, then the common end. Returns kDone also when
// there is no data table.
std::uint32_t CTableView::InsertRows(std::uint32_t mode, std::int32_t row, std::int32_t count) {
  if (PDTA == nullptr) return kDone;
  CStructureEdit edit(*this);
  const std::int32_t layer = PDTA->GetActualLayer();
  // Row 5 becomes index 4; a row of 0 or less ends at index 0, and one past the end at kMaxRows -
  // 1.
  const std::int32_t r = std::clamp(row - 1, 0, kMaxRows - 1);
  const bool whole = (mode & kmCells) == 0, insert = (mode & kmInsert) != 0;
  // A redo replays the column it recorded.
  const std::int32_t col = (mode & kmRecord) ? ActualCol : PDTA->GetActualCol();
  if (whole && Expression.RowInPMatrix(layer, r)) return Refuse(*this, mode, kRefusedWhole);
  // A shift moves everything in the column from r down to the last row, so an array formula
  // anywhere below refuses it, not just one at the row itself.
  if (!whole && Expression.AreaInPMatrix(layer, r, col, kMaxRows - 1, col)) return Refuse(*this, mode, kRefusedCells);
  PDTA->SeekRow(r);
  const std::uint32_t kind = whole ? (insert ? sw_dta::ukInsertRows : sw_dta::ukDeleteRows)
                                   : (insert ? sw_dta::ukInsertCellsDown : sw_dta::ukDeleteCellsUp);
  // Clamped before the undo step, so that the recorded last row r + count - 1 stays inside the
  // table.
  count = std::clamp(count, 1, kMaxRows - r);
  RecordOrReplay(*this, mode, layer, r, whole ? PDTA->GetActualCol() : col, r, whole ? 0 : col,
                 r + count - 1, whole ? kMaxCols - 1 : col, kind, true, count);
  // Clamped again because a replay has just replaced count with the one from the undo ring.
  count = std::clamp(count, 1, kMaxRows - r);
  const auto defaultHeight = std::uint16_t(HGridWidth + kRowAboveGrid);
  if (whole) {
    if (insert) {
      PDTA->InsertLineSeries(r, count);
      Expression.InsertRows(layer, r, count);
      Expression.ChangeExpression(layer, r, ActualCol, count, 0);
      RowSize.InsertElems(std::uint32_t(r), std::uint32_t(count), defaultHeight);
    } else {
      // Deletion goes the other way round from insertion: the formulas are dealt with while the
      // data table still holds the rows. The range is inclusive, so r 4 and count 3 delete rows 4
      // to 6.
      Expression.DeleteRows(layer, r, r + count - 1);
      Expression.ChangeExpression(layer, r, ActualCol, -count, 0);
      PDTA->DeleteLineSeries(r, count);
      // Must run before FrameList.DeleteRows, since it finds the hidden frame by walking the list;
      // afterwards the frame would no longer be there to match and PHiddenFrame would keep
      // pointing at it.
      ForgetDeletedFrame(*this, layer, true, r, count);
      // Called while RowSize still has the deleted rows; DeleteElems takes them out on the next
      // line.
      FrameList.DeleteRows(RowSize, std::uint32_t(layer), std::uint32_t(r), std::uint32_t(count));
      RowSize.DeleteElems(std::uint32_t(r), std::uint32_t(count), defaultHeight);
    }
    AfterWholeLines(*this, true, layer, r, count, insert);
  } else if (insert) {
    PDTA->ShiftColDown(r, count, col);
    // The trailing 0 in this call and the next goes with a shift along a column; InsertCols passes
    // 1 for a shift along a row.
    Expression.InsertXArea(layer, r, col, count, 1, 0);
    Expression.ChangeExpressionXArea(layer, r, col, col, count, 0);
    // No painting is asked for, because EndEdit repaints the whole view. The whole-row branch
    // recalculates inside AfterWholeLines instead.
    if (AutoCalc) Recalculate(false);
  } else {
    PDTA->ShiftColUp(r, count, col);
    Expression.DeleteVArea(layer, r, col, count, 1);
    Expression.ChangeExpressionXArea(layer, r, col, col, -count, 0);
    if (AutoCalc) Recalculate(false);
  }
  EndEdit(*this, layer, PRowHead);
  return kDone;
}

std::uint32_t CTableView::InsertCols(std::uint32_t mode, std::int32_t col, std::int32_t count) {
  if (PDTA == nullptr) return kDone;
  CStructureEdit edit(*this);
  const std::int32_t layer = PDTA->GetActualLayer();
  const std::int32_t c = std::clamp(col, 0, kMaxCols - 1);
  const bool whole = (mode & kmCells) == 0, insert = (mode & kmInsert) != 0;
  const std::int32_t row = PDTA->GetActualRow();
  if (whole && Expression.ColInPMatrix(layer, c)) return Refuse(*this, mode, kRefusedWhole);
  // Checks the row from c to its last column, the stretch that the shift moves.
  if (!whole && Expression.AreaInPMatrix(layer, row, c, row, kMaxCols - 1)) return Refuse(*this, mode, kRefusedCells);
  const std::uint32_t kind = whole ? (insert ? sw_dta::ukInsertCols : sw_dta::ukDeleteCols)
                                   : (insert ? sw_dta::ukInsertCellsRight : sw_dta::ukDeleteCellsLeft);
  count = std::clamp(count, 1, kMaxCols - c);
  RecordOrReplay(*this, mode, layer, row, c, whole ? 0 : row, c, whole ? kMaxRows - 1 : row, c + count - 1, kind,
                 false, count);
  count = std::clamp(count, 1, kMaxCols - c);
  const auto defaultWidth = std::uint16_t(VGridWidth + kColAboveGrid);
  if (whole) {
    if (insert) {
      PDTA->InsertColumnSeries(c, count);
      Expression.InsertCols(layer, c, count);
      Expression.ChangeExpression(layer, row, c, 0, count);
      ColSize.InsertElems(std::uint32_t(c), std::uint32_t(count), defaultWidth);
    } else {
      Expression.DeleteCols(layer, c, c + count - 1);
      Expression.ChangeExpression(layer, row, c, 0, -count);
      PDTA->DeleteColumnSeries(c, count);
      ForgetDeletedFrame(*this, layer, false, c, count);
      FrameList.DeleteCols(ColSize, std::uint32_t(layer), std::uint32_t(c), std::uint32_t(count));
      ColSize.DeleteElems(std::uint32_t(c), std::uint32_t(count), defaultWidth);
    }
    AfterWholeLines(*this, false, layer, c, count, insert);
  } else if (insert) {
    // Covers the last count cells of the row, which the shift to the right pushes off the end:
    // with count 2, columns kMaxCols - 2 and kMaxCols - 1. It has to come before the shift, while
    // those cells are still in place.
    PDTA->DecFontArea(row, kMaxCols - count, row, kMaxCols - 1);
    PDTA->SeekRow(row);
    PDTA->ShiftRowRight(c, count);
    // The shift can change which column is the last one used, so it is set again after the cells
    // have moved.
    PDTA->SetLastCol();
    Expression.InsertXArea(layer, row, c, 1, count, 1);
    Expression.ChangeExpressionXArea(layer, c, row, row, count, 1);
    if (AutoCalc) Recalculate(false);
  } else {
    // Here the cells that disappear are the deleted ones themselves, c to c + count - 1, again
    // handled before the shift overwrites them.
    PDTA->DecFontArea(row, c, row, c + count - 1);
    PDTA->SeekRow(row);
    PDTA->ShiftRowLeft(c, count);
    PDTA->SetLastCol();
    Expression.DeleteHArea(layer, row, c, 1, count);
    Expression.ChangeExpressionXArea(layer, c, row, row, -count, 1);
    if (AutoCalc) Recalculate(false);
  }
  EndEdit(*this, layer, PColHead);
  return kDone;
}

// --- The commands --------------------------------------------------------------------------------------

void CTableView::RowCommand(std::uint32_t mode) {
  if (PDTA == nullptr) return;
  std::int32_t count = 1;
  if ((mode & kmAsk) == 0) {
    // The cursor row counts from 0 and InsertRows expects it from 1, hence the + 1. Without the
    // box it is one row at a time.
    InsertRows(mode, PDTA->GetActualRow() + 1, count);
    return;
  }
  // With the cursor in the title rows the box proposes the first row of the scrolled part instead,
  // as the titles are outside the range it accepts.
  std::int32_t row = (TitleRows != 0 && ActualRow < TitleRows) ? LogPos.y + 1 : ActualRow + 1;
  sw_dlg::TTableArea first{};
  // Only a deletion takes its proposal from the marks, and only from the first marked area: rows 2
  // to 5 marked (from 0) propose position 3 and count 4.
  if ((mode & kmInsert) == 0 && SelectAreas.GetFirstArea(first)) {
    row = first.firstRow + 1;
    count = first.lastRow - first.firstRow + 1;
  }
  TCellDialogRequest r;
  r.which = TCellDialog::InsertLine;
  r.add = (mode & kmInsert) != 0;
  r.position = row;
  r.count = count;
  r.lowest = TitleRows + 1;
  r.highest = Rows;
  r.mode = mode;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  // The upper bound is raised to the lower one when the table has no rows beyond its titles;
  // std::clamp needs bounds in order.
  const std::int32_t at = std::clamp(r.position, r.lowest, std::max(r.highest, r.lowest));
  // The mode comes back from the request, with the insert bit of the command put in again. The
  // position counts from 1, so at kMaxRows one row is still allowed.
  InsertRows(r.mode | (mode & kmInsert), at, std::clamp(r.count, 1, kMaxRows - at + 1));
}

void CTableView::ColCommand(std::uint32_t mode) {
  if (PDTA == nullptr) return;
  std::int32_t count = 1;
  if ((mode & kmAsk) == 0) {
    InsertCols(mode, PDTA->GetActualCol(), count);
    return;
  }
  std::int32_t col = (TitleCols != 0 && ActualCol < TitleCols) ? LogPos.x : ActualCol;
  sw_dlg::TTableArea first{};
  if ((mode & kmInsert) == 0 && SelectAreas.GetFirstArea(first)) {
    col = first.firstCol;
    count = first.lastCol - first.firstCol + 1;
  }
  TCellDialogRequest r;
  r.which = TCellDialog::InsertColumn;
  r.add = (mode & kmInsert) != 0;
  r.position = col;
  r.count = count;
  // Column positions count from 0, so the first column after the titles is TitleCols itself and
  // the last is Cols - 1.
  r.lowest = TitleCols;
  r.highest = Cols - 1;
  r.mode = mode;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  const std::int32_t at = std::clamp(r.position, r.lowest, std::max(r.highest, r.lowest));
  // With the position counted from 0, kMaxCols - at columns remain; the row command needs one more
  // because it counts from 1.
  InsertCols(r.mode | (mode & kmInsert), at, std::clamp(r.count, 1, kMaxCols - at));
}

}  // namespace dv_grid
