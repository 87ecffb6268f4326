// The cell cursor and the selection of the table view: moving the cursor
// (clamped, the window scrolled by whole columns and rows to keep it in
// sight, never along a locked title axis), reading the cursor cell into the
// edit line and the tool boxes, marking and unmarking areas, the status
// bar's statistic over the marked areas and the commands that follow the
// cursor; the refusal messages of protected cells, blocks, files and
// layers; and the per-layer view parameters swapped when the layer changes.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dv_grid/status.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "rtbase/convert.h"
#include "views/vcont.h"
#include "views/vdlg.h"

namespace dv_grid {

namespace {

constexpr char kDateMask[] = "##.##.####";
constexpr char kTimeMask[] = "##:##:##";
// The high byte of a number format is its category: 0x0300 >> 8 is 3, the date category, and
// 0x0400 >> 8 is 4, the time category. Each pair has to stay in step.
constexpr std::uint32_t kDateFormat = 0x0300;
constexpr std::uint32_t kTimeFormat = 0x0400;
constexpr std::uint32_t kDateCategory = 3;
constexpr std::uint32_t kTimeCategory = 4;
constexpr std::uint32_t kELineNumberHigh = 31;
constexpr std::int32_t kValueDigits = 15;
constexpr std::uint32_t kStyleNameHigh = 32;
constexpr std::uint32_t kStatHigh = 79;

// Calls f on each of the targets that exists.
template <typename F, typename... T>
void CursorForEach(F f, T*... targets) {
  (..., (targets != nullptr ? f(*targets) : void()));
}

}  // namespace

// --- The block ---------------------------------------------------------------------------------------

void CTableView::SetBlock(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) {
  // The block is kept twice: as two one-cell areas for its corners and whole in SelShift. Setting
  // all of them here keeps them in agreement.
  sw_dlg::TTableArea a;
  sw_dlg::MakeTArea(a, row1, col1, row2, col2);
  sw_dlg::MakeTArea(SelFrom, a.firstRow, a.firstCol, a.firstRow, a.firstCol);
  sw_dlg::MakeTArea(SelTo, a.lastRow, a.lastCol, a.lastRow, a.lastCol);
  SelShift = a;
}

sw_dlg::TTableArea CTableView::CurrentBlock() const {
  sw_dlg::TTableArea a;
  // Built from the corners and not from SelShift, whose spans BeginCursorMove sets to zero.
  sw_dlg::MakeTArea(a, SelFrom.firstRow, SelFrom.firstCol, SelTo.firstRow, SelTo.firstCol);
  return a;
}

// --- Reading the cursor cell -------------------------------------------------------------------------

void CTableView::SeekActualItem(bool full) {
  if (PDTA == nullptr) return;
  // The document has to stand on the cursor cell before either read. The full read also updates
  // the font and the tool boxes; the other one only fills the item.
  PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
  if (full) GetElem();
  else PDTA->GetElem();
}

bool CTableView::GetElem() {
  if (PDTA == nullptr) return true;
  // Remembers the style of the cell read before, so that the style box is searched only when the
  // style changes. The variable of the same name in the block below is the font's style and has no
  // part in that comparison.
  const std::uint16_t style = PDTA->item.style;
  PDTA->GetElem();
  SetFont();
  if (PToolBox == nullptr) return true;
  const gr_dta::TItem& item = PDTA->item;
  if (PEditLine != nullptr && PEditLine->Box() != nullptr && PDTA->fontList != nullptr) {
    char face[gr_dta::kFontNameHigh + 1] = {};
    std::uint32_t size = 0, style = 0;
    if (PDTA->fontList->GetNameEx(item.font, face, size, style)) PEditLine->Box()->SetCellFont(face);
  }
  if (item.style != style) SelectStyleInBox(item.style);
  SetButtonsJustify(item.justify & (jwLeft | jwRight | jwCenter | jwLines));
  return true;
}

void CTableView::SelectStyleInBox(std::uint16_t style) {
  if (PStyleCombo == nullptr || PDTA == nullptr || PDTA->styleList == nullptr) return;
  sw_dta::CStyleTreeElem* e = PDTA->styleList->FindIndex(style);
  if (e == nullptr) return;
  // The stored name may fill its field without a terminator, so its length is bounded before the
  // string is made.
  const std::string name(e->style.name, strnlen(e->style.name, kStyleNameHigh));
  // The combo box counts its lines from 1. If no line matches, the selection stays as it was.
  for (std::int32_t i = 1; i <= PStyleCombo->Count(); ++i)
    if (PStyleCombo->GetString(i) == name) {
      PStyleCombo->SetSelIndex(i);
      PStyleCombo->InvalidateView();
      return;
    }
}

void CTableView::ELineText(std::string& text, std::string& mask) {
  text.clear();
  mask.clear();
  if (PDTA == nullptr) return;
  // A reference and not a copy: the default case below changes the item in the document object.
  gr_dta::TItem& item = PDTA->item;
  // A hidden cell leaves both text and mask empty, so its contents do not appear in the edit line.
  if (item.attrib & gr_dta::caHidden) return;
  char buf[kTextHigh + 1] = {};
  switch (item.type) {
    case gr_dta::ctFormat:
      return;
    case gr_dta::ctNumber: {
      const std::uint32_t category = item.numberFormat >> 8;
      const double value = gr_dta::ItemReal(item);
      // Dates and times are written in the one fixed format that fits the input mask, whatever
      // format the cell displays. Other numbers get no mask and 15 digits.
      if ((category == kDateCategory || category == kTimeCategory) && PDTA->numberList != nullptr) {
        mask = category == kDateCategory ? kDateMask : kTimeMask;
        PDTA->numberList->NumberToStr(value, category == kDateCategory ? kDateFormat : kTimeFormat,
                                      kELineNumberHigh, buf);
      } else {
        bool ok = false;
        rtbase::LngRealToStr(kValueDigits, false, value, kELineNumberHigh, buf, ok);
        // A value that can't be converted shows as empty text.
        if (!ok) buf[0] = '\0';
      }
      break;
    }
    case gr_dta::ctText:
      std::snprintf(buf, sizeof buf, "%s", gr_dta::ItemText(item));
      break;
    case gr_dta::ctLogical:
      LogicalValue.GetLogicalString(item.value[0] != 0, kTextHigh, buf);
      break;
    // Formula cells show the formula itself, not its result, whatever type the result has.
    case gr_dta::ctFormulaNumber:
    case gr_dta::ctFormulaLogical:
    case gr_dta::ctFormulaText:
    case gr_dta::ctArrayNumber:
    case gr_dta::ctArrayError:
      Expression.GetFormula(Expression.ElemOfRef(item.exprRef), kTextHigh, buf);
      break;
    default:
      // An unknown type is treated as an empty cell from here on, also by later readers of this
      // item.
      item.type = gr_dta::ctEmpty;
      return;
  }
  text = buf;
}

void CTableView::DisplayELine() {
  if (PEditLine == nullptr) return;
  std::string text, mask;
  ELineText(text, mask);
  // What is being typed there stays until the editing ends.
  if (CEditLineBox* box = PEditLine->Box(); box != nullptr && !box->Editing) box->SetText(text.c_str());
  PEditLine->InvalidateView();
}

// --- Moving the cursor -------------------------------------------------------------------------------

namespace {

// One axis of the scroll that keeps the cursor shown: the new first
// shown element for the target, starting from the current one.
std::int32_t CursorScrollAxis(const sw_dlg::CElemSize& sizes, std::int32_t first, std::int32_t shown,
                        std::int32_t target, std::int32_t targetEdge, std::int32_t extent) {
  // A target at or before the first shown element becomes the first one.
  if (first >= target) return target;
  const std::int32_t last = first + shown;
  auto size = [&](std::int32_t i) { return std::int32_t(sizes.GetSize(std::uint32_t(i))); };
  std::int32_t edge = targetEdge;
  // For a target just before the last shown element, scrolling starts only if its far edge goes
  // past the view, as it can when the title strip or the grid line takes up room.
  if (last == target + 1) {
    if (edge > extent) do {
        edge -= size(first);
        ++first;
      } while (edge > extent && first < target);
  } else if (last == target) {
    // With first 0, shown 5, sizes of 40 and an extent of 210, target 5 ends at 240. Dropping one
    // element brings that to 200, so the view starts at 1. The limit at target keeps the start of
    // an oversized cell in view.
    while (edge > extent && first < target) {
      edge -= size(first);
      ++first;
    }
  } else if (last < target) {
    // A target beyond the last shown element is not approached step by step but becomes the first
    // one.
    first = target;
  }
  return first;
}

}  // namespace

void CTableView::BeginCursorMove() {
  // A selected frame lets go of its handles (and a graph of its area);
  // handles hidden for a layout change come back there by themselves.
  if (PActFrame != nullptr) DonePoints();
  if (PEditLine != nullptr) PEditLine->SetSelect(false);
  // Has to happen before the cursor members change, since the border to be removed belongs to the
  // old block. Cursor moves therefore run in this order: BeginCursorMove, new cell and block,
  // CursorScroll, EndCursorMove.
  PaintViewSelectBorder(false);
  SelShift.colSpan = SelShift.rowSpan = 0;
}

void CTableView::ShowCursorCell() {
  // The cell is read first because DisplayELine takes its text from the item just read.
  SeekActualItem(true);
  if (PToolBox != nullptr && PEditLine != nullptr) {
    DisplayELine();
    PEditLine->InvalidateView();
  }
}

void CTableView::EndCursorMove(bool colChanged, bool rowChanged) {
  if (colChanged && PColHead != nullptr) PColHead->InvalidateView();
  if (rowChanged && PRowHead != nullptr) PRowHead->InvalidateView();
  ShowCursorCell();
  PaintViewSelectBorder(true);
  SetLockItems();
  if (PMenuBar == nullptr) return;
  // No page can end before the first cell, so a break cannot be set there.
  if (ActualCol == 0 && ActualRow == 0) PMenuBar->Disable(cmSetPageBreak);
  else PMenuBar->Enable(cmSetPageBreak);
  // A break is stored on the element before it: with the cursor in column 5, the bit of column 4
  // is tested. The test for > 0 keeps the index from wrapping to a huge unsigned number.
  const bool colBreak = ActualCol > 0 && ColSize.InBS(std::uint32_t(ActualCol - 1), kUserBreakBit);
  const bool rowBreak = ActualRow > 0 && RowSize.InBS(std::uint32_t(ActualRow - 1), kUserBreakBit);
  if (colBreak || rowBreak) PMenuBar->Enable(cmRemovePageBreak);
  else PMenuBar->Disable(cmRemovePageBreak);
}

void CTableView::ShowNewLogPos(const vdata::TLogCoord& old) {
  std::int32_t dx = 0, dy = 0;
  // A changed position with no pixel distance, for instance when only hidden rows were passed,
  // can't be shown by a shift and goes to the full redraw below.
  if (CalcPtDiff(old, LogPos, dx, dy) && (dx != 0 || dy != 0)) {
    ShiftView(dx, dy);
  } else if (old != LogPos) {
    InvalidateView();
    Paint();
  }
}

namespace {

// Scrolls so that the cursor shows, on the axes asked for.
void CursorScroll(CTableView& v, bool cols, bool rows) {
  // A view that is neither registered nor editable keeps its position, even if the cursor leaves
  // the shown part.
  if ((v.Options & opRegistered) == 0 && !v.Editable) return;
  vdata::TLogCoord pos = v.LogPos;
  // A cursor in a locked column is in view already, so that axis stays where it is.
  if (cols && v.ActualCol >= v.TitleCols)
    pos.x = CursorScrollAxis(v.ColSize, pos.x, v.LogSize.x, v.ActualCol,
                             v.GetXPos(v.ActualCol) + v.ColSize.GetSize(std::uint32_t(v.ActualCol)), v.Rect.w);
  if (rows && v.ActualRow >= v.TitleRows)
    pos.y = CursorScrollAxis(v.RowSize, pos.y, v.LogSize.y, v.ActualRow,
                             v.GetYPos(v.ActualRow) + v.RowSize.GetSize(std::uint32_t(v.ActualRow)), v.Rect.h);
  if (pos == v.LogPos) return;
  const vdata::TLogCoord old = v.LogPos;
  v.NewLogPos(pos);
  v.ShowNewLogPos(old);
}

}  // namespace

void CTableView::SetItem(std::int32_t col, std::int32_t row) {
  // On the same cell there is nothing to do, unless a block is spanned, which must still shrink to
  // the cursor.
  if (col == ActualCol && row == ActualRow && SelShift.colSpan == 0 && SelShift.rowSpan == 0) {
    if (PToolBox != nullptr && PEditLine != nullptr) PEditLine->InvalidateView();
    return;
  }
  // The requested cell is compared before clamping, so a request beyond the edge may redraw a head
  // although the cursor stays.
  const bool colChanged = col != ActualCol, rowChanged = row != ActualRow;
  BeginCursorMove();
  ActualCol = std::clamp(col, 0, std::max(Cols - 1, 0));
  ActualRow = std::clamp(row, 0, std::max(Rows - 1, 0));
  SetBlock(ActualRow, ActualCol, ActualRow, ActualCol);
  CursorScroll(*this, true, true);
  EndCursorMove(colChanged, rowChanged);
}

void CTableView::SetYItem(std::int32_t row) {
  // Unlike SetItem, this does not look at the spans: a block spanned from the same row stays as it
  // is.
  if (row == ActualRow) return;
  BeginCursorMove();
  ActualRow = std::clamp(row, 0, std::max(Rows - 1, 0));
  SetBlock(ActualRow, ActualCol, ActualRow, ActualCol);
  CursorScroll(*this, false, true);
  EndCursorMove(false, true);
  SetSelect(true);
}

void CTableView::SetXItem(std::int32_t col) {
  if (col == ActualCol) return;
  BeginCursorMove();
  ActualCol = std::clamp(col, 0, std::max(Cols - 1, 0));
  SetBlock(ActualRow, ActualCol, ActualRow, ActualCol);
  CursorScroll(*this, true, false);
  EndCursorMove(true, false);
  SetSelect(true);
}

void CTableView::SetActualItem(std::int32_t col, std::int32_t row) {
  const std::int32_t oldCol = ActualCol, oldRow = ActualRow;
  SetItem(col, row);
  // Compared after the move, so a request that clamps back to the old cell sends nothing. SetItem
  // alone does not send this event.
  if (oldCol != ActualCol || oldRow != ActualRow) SendEvent(kEvSelection);
}

void CTableView::AutoSetItem() {
  // At the edge of the table the cursor stays and does not wrap into the next row or column.
  if (!AutoMove) return;
  switch (MoveDir) {
    case mdLeft:
      if (ActualCol > 0) SetItem(ActualCol - 1, ActualRow);
      break;
    case mdRight:
      if (ActualCol < Cols - 1) SetItem(ActualCol + 1, ActualRow);
      break;
    case mdUp:
      if (ActualRow > 0) SetItem(ActualCol, ActualRow - 1);
      break;
    case mdDown:
      if (ActualRow < Rows - 1) SetItem(ActualCol, ActualRow + 1);
      break;
    default: break;
  }
}

// --- Marked areas ------------------------------------------------------------------------------------

// The commands that act on a marked block, in the pick menu, the menu bar
// and the tool box.
void CTableView::BlockCommands(bool on) {
  auto set = [on](auto& target, std::uint32_t command) {
    if (on) target.Enable(command);
    else target.Disable(command);
  };
  CursorForEach([&](auto& t) { set(t, cmCut), set(t, cmCopy); }, Menu, PMenuBar, PToolBox);
  if (on && Menu != nullptr) Menu->Enable(cmPickDelete);
  if (PMenuBar != nullptr) set(*PMenuBar, cmSort), set(*PMenuBar, cmSeries);
}

void CTableView::DeselectArea() {
  if (SelectAreas.first != nullptr) {
    PaintViewSelectBorder(false);
    PaintViewPrintBorder();
    // The areas are copied because DisposeList gives up the elements. They are repainted only
    // after the list is empty, so that they no longer count as marked.
    std::vector<sw_dlg::TTableArea> areas;
    for (vlist::CBListElem* p = SelectAreas.first; p != nullptr; p = p->next)
      areas.push_back(static_cast<sw_dlg::CTableAreaListElem*>(p)->area);
    SelectAreas.DisposeList();
    AreaListOn = 0;
    for (const sw_dlg::TTableArea& a : areas) {
      // Cuts the area to what may be on screen, from the first title to the last shown row or
      // column; an area wholly outside is skipped.
      const std::int32_t r1 = std::max(a.firstRow, TitleRow), r2 = std::min(a.lastRow, LogPos.y + LogSize.y);
      const std::int32_t c1 = std::max(a.firstCol, TitleCol), c2 = std::min(a.lastCol, LogPos.x + LogSize.x);
      if (r1 > r2 || c1 > c2) continue;
      PaintViewSelectRegion(r1, c1, r2, c2);
      // The repaint reaches one row up and one column left of the area, but not below index 0.
      PaintViewRegion(std::max(r1 - 1, 0), std::max(c1 - 1, 0), r2, c2);
    }
    SetBlock(ActualRow, ActualCol, ActualRow, ActualCol);
    PaintViewPrintBorder();
    PaintViewSelectBorder(true);
    // Puts the document back on the cursor cell, whatever was read while painting.
    if (PDTA != nullptr) PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
    if (auto* status = dynamic_cast<sw_dlg::CStatus*>(PStatusBar)) status->ClearValue();
  }
  // Runs even if nothing was marked, so the commands and the marking modes always end up off.
  BlockCommands(false);
  State &= ~(stMarkCols | stMarkRows);
  Options &= ~opAddArea;
}

void CTableView::SelectBlock(bool add, std::int32_t layer, std::int32_t row1, std::int32_t col1, std::int32_t row2,
                             std::int32_t col2) {
  // Layer 0 means the current one. The limits are checked first because the number selects a
  // record in LayerParams.
  if (layer == 0) layer = ActualLayer;
  if (layer < 1 || layer > LayerList.GetLastIndex() || layer > std::int32_t(sw_dta::kMaxLayers)) return;
  // Corners off the sheet are taken to its edge.
  auto row = [this](std::int32_t r) { return std::clamp(r, 0, std::max(Rows - 1, 0)); };
  auto col = [this](std::int32_t c) { return std::clamp(c, 0, std::max(Cols - 1, 0)); };
  sw_dlg::TTableArea a;
  sw_dlg::MakeTArea(a, row(row1), col(col1), row(row2), col(col2));
  sw_dlg::TLayerInterval& record = LayerParams.Layer(layer);
  record.selectList.Clear();
  record.selectList.AddArea(a);
  // For another layer the area is only recorded; SetLayerParams copies it into SelectAreas when
  // that layer is loaded.
  if (layer != ActualLayer) return;
  // Has to come before AddArea and AreaListOn, because DeselectArea empties the list and clears
  // the flag.
  if (!add) DeselectArea();
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  AreaListOn = 1;
  SelectAreas.AddArea(a);
  PaintViewSelectRegion(a.firstRow, a.firstCol, a.lastRow, a.lastCol);
  // Only the block takes the new area; the cursor cell stays where it was.
  SetBlock(a.firstRow, a.firstCol, a.lastRow, a.lastCol);
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
  BlockCommands(true);
}

void CTableView::DeselectBlock(std::int32_t layer) {
  if (layer == 0) layer = ActualLayer;
  if (layer < 1 || layer > LayerList.GetLastIndex() || layer > std::int32_t(sw_dta::kMaxLayers)) return;
  sw_dlg::TLayerInterval& record = LayerParams.Layer(layer);
  record.selectList.Clear();
  record.state.block = 0;
  // The saved selection shrinks to the cursor saved for that layer, so loading the layer later
  // brings no block back.
  sw_dlg::MakeTArea(record.state.selection, record.state.curRow, record.state.curCol, record.state.curRow,
                    record.state.curCol);
  if (layer == ActualLayer) DeselectArea();
}

void CTableView::CalcSelectArea() {
  auto* status = dynamic_cast<sw_dlg::CStatus*>(PStatusBar);
  if (SelectAreas.first == nullptr || status == nullptr || (PaintStatus & psStatusBar) == 0) return;
  const std::uint32_t kind = status->Kind;
  // Also guards the table below, which is indexed by kind.
  if (kind == sw_dlg::skNone || kind > sw_dlg::skCount) {
    status->ClearValue();
    return;
  }
  // The order has to follow the status kinds. The average has no function of its own here: it uses
  // SUM and gets its divisor from a second formula with COUNT.
  static constexpr const char* kFunction[] = {"", "=SUM(", "=SUM(", "=MAX(", "=MIN(", "=COUNT("};
  double sum = 0, count = 0, numbers = 0;
  double maximum = std::numeric_limits<double>::lowest(), minimum = std::numeric_limits<double>::max();
  // One statistic formula over an area, compiled and evaluated as a number.
  auto evaluate = [this](const std::string& text, double& out) {
    char msg[kStatHigh + 1] = {};
    // The expression object is shared with the cell formulas, so its options are changed for this
    // one run and then restored, also when parsing fails.
    const std::uint32_t options = Expression.options;
    Expression.options |= sw_expr::kOptProcedureMode;
    sw_expr::TExprTreeRecord* tree = Expression.ParseFormula(text.c_str(), ActualLayer, kStatHigh, msg);
    bool ok = false;
    if (tree != nullptr && Expression.GetExpressionKind(tree) == sw_expr::vtReal) {
      sw_expr::TValue v;
      Expression.EvaluateExpression(tree, sw_expr::vtReal, &v, kStatHigh, msg);
      ok = v.type == sw_expr::vtReal;
      out = v.real;
    }
    Expression.DisposeExpression(tree);
    Expression.options = options;
    return ok;
  };
  for (vlist::CBListElem* p = SelectAreas.first; p != nullptr; p = p->next) {
    const sw_dlg::TTableArea& a = static_cast<sw_dlg::CTableAreaListElem*>(p)->area;
    char from[13] = {}, to[13] = {};
    // Rows are counted from 0 inside and from 1 in cell names, while the column goes in as it is.
    sw_dlg::GetItemName(a.firstRow + 1, a.firstCol, from);
    sw_dlg::GetItemName(a.lastRow + 1, a.lastCol, to);
    const std::string range = std::string(from) + ":" + to + " );";
    double value = 0;
    // An area whose formula does not yield a number is left out of the result.
    if (!evaluate(kFunction[kind] + range, value)) continue;
    sum += value;
    count += value;
    maximum = std::max(maximum, value);
    minimum = std::min(minimum, value);
    // value is reused for the count, which is why the sum is taken first. Areas with sums 10 and
    // 20 and counts 2 and 3 give 30 / 5 = 6. Each area is evaluated by itself, so cells in two
    // areas count twice.
    if (kind == sw_dlg::skAverage && evaluate(kFunction[sw_dlg::skCount] + range, value)) numbers += value;
  }
  switch (kind) {
    case sw_dlg::skSum: status->SetValue(sum); break;
    // With a single number the sum is already the average, and with none this avoids a division by
    // zero.
    case sw_dlg::skAverage: status->SetValue(numbers > 1 ? sum / numbers : sum); break;
    case sw_dlg::skMaximum: status->SetValue(maximum); break;
    case sw_dlg::skMinimum: status->SetValue(minimum); break;
    default: status->SetValue(count); break;
  }
}

void CTableView::SetLockItems() {
  // Rows can't be inserted or deleted while the cursor is in the locked ones: with TitleRows 2,
  // row 1 turns the commands off and row 2 turns them on. Columns follow the same rule.
  const bool rows = !(TitleRows > 0 && ActualRow < TitleRows);
  const bool cols = !(TitleCols > 0 && ActualCol < TitleCols);
  auto set = [](auto* target, bool on, std::uint32_t a, std::uint32_t b) {
    if (target == nullptr) return;
    for (std::uint32_t command : {a, b})
      if (on) target->Enable(command);
      else target->Disable(command);
  };
  set(PMenuBar, rows, cmInsertRow, cmDeleteRow);
  set(PMenuBar, cols, cmInsertCol, cmDeleteCol);
  set(PToolBox, rows, cmToolInsertRow, cmToolDeleteRow);
  set(PToolBox, cols, cmToolInsertCol, cmToolDeleteCol);
}

// --- Refusals ----------------------------------------------------------------------------------------

void CTableView::RO(std::uint32_t kind) {
  const char* text = nullptr;
  switch (kind) {
    case roCell: text = dv_grid_::_CellIsReadOnly; break;
    case roBlock: text = dv_grid_::_ReadOnly2; break;
    case roFile: text = dv_grid_::_ReadOnly3; break;
    case roLayer: text = dv_grid_::_ReadOnly4; break;
    default: break;
  }
  // A read-only file says why it is one.
  const char* reason = nullptr;
  if (kind == roFile)
    reason = (Options & opReadOnlyFile) ? dv_grid_::_ReadOnlyLocked
             : (State & stReadOnlySetting) ? dv_grid_::_ReadOnlySetting
                                            : nullptr;
  if (text != nullptr) vdlg::DoMessageBox(this, dv_grid_::_Warning, text, reason, nullptr, vdlg::mbOK, vdlg::miExclamation);
  // Reads the cursor cell again, so that the item holds what is stored and not what a refused
  // change left in it. This happens for an unknown kind too, which shows no message.
  if (PDTA != nullptr) PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
}

// --- Per-layer parameters ----------------------------------------------------------------------------

bool CTableView::LayerLocked(std::int32_t layer) const {
  // The lock records lie one after another, and a first byte other than 0 means locked. Layer 1 is
  // at kDocRecLocks and layer 3 two record sizes further on. A layer out of range counts as
  // unlocked.
  return PDocRec != nullptr && layer >= 1 && layer <= kMaxLayerIndex &&
         PDocRec[kDocRecLocks + std::size_t(layer - 1) * kLayerLockSize] != 0;
}

void CTableView::SaveLayerParams(std::int32_t layer) {
  if (layer < 1 || layer > std::int32_t(sw_dta::kMaxLayers)) return;
  // The counterpart of SetLayerParams: a setting kept per layer has to be added to both, or it
  // would carry over from one layer to the next.
  sw_dlg::TLayerInterval& l = LayerParams.Layer(layer);
  l.state.curCol = ActualCol;
  l.state.curRow = ActualRow;
  l.state.firstCol = LogPos.x;
  l.state.firstRow = LogPos.y;
  l.state.selection = CurrentBlock();
  l.state.block = AreaListOn;
  l.selectList.CopyList(&SelectAreas);
  l.state.printFlag = PrintAreaSet;
  l.state.printArea = PrintArea;
  l.state.titleFirstCol = TitleCol;
  l.state.titleFirstRow = TitleRow;
  l.state.titleCols = TitleCols;
  l.state.titleRows = TitleRows;
  l.state.titleWidth = TitleWidth;
  l.state.titleHeight = TitleHeight;
  l.state.hGrid = HGrid;
  l.state.vGrid = VGrid;
  ColSize.Pack(l.cols, false);
  RowSize.Pack(l.rows, false);
}

void CTableView::SetLayerParams(std::int32_t layer) {
  if (layer < 1 || layer > std::int32_t(sw_dta::kMaxLayers)) return;
  // When printing, only the print area, the grid and the sizes are loaded. Cursor, selection,
  // titles and menu stay with what is on screen.
  const bool printing = (State & stPrinting) != 0;
  // SetEditable takes the settings, the read-only file and the lock of the
  // current layer away itself.
  if (!printing) SetEditable(true);
  sw_dlg::TLayerInterval& l = LayerParams.Layer(layer);
  if (!printing) {
    // The saved cell is clamped because it may lie beyond the present size of the table.
    ActualCol = std::clamp(l.state.curCol, 0, std::max(Cols - 1, 0));
    ActualRow = std::clamp(l.state.curRow, 0, std::max(Rows - 1, 0));
    const sw_dlg::TTableArea& b = l.state.selection;
    // A layer without a stored selection gets the cursor cell as its block.
    if (b.firstRow == sw_dlg::kAreaUndefined) SetBlock(ActualRow, ActualCol, ActualRow, ActualCol);
    else SetBlock(b.firstRow, b.firstCol, b.lastRow, b.lastCol);
    AreaListOn = l.state.block;
    SelectAreas.CopyList(&l.selectList);
  }
  PrintAreaSet = l.state.printFlag;
  PrintArea = l.state.printArea;
  HGrid = l.state.hGrid;
  VGrid = l.state.vGrid;
  // Must precede the sizes, whose defaults include the grid line.
  HGridWidth = HGrid.shown ? 1 : 0;
  VGridWidth = VGrid.shown ? 1 : 0;
  // Sizes that are missing or can't be unpacked fall back to the default width for all columns;
  // the rows below do the same.
  if (l.cols.sizes.empty() || !ColSize.Unpack(l.cols))
    ColSize.InitSize(std::uint16_t(sw_dlg::kDefaultColumnWidth + VGridWidth));
  if (l.rows.sizes.empty() || !RowSize.Unpack(l.rows))
    RowSize.InitSize(std::uint16_t(sw_dlg::kDefaultRowHeight + HGridWidth));
  if (PMenuBar != nullptr && !printing) {
    if (PrintAreaSet) {
      PMenuBar->Check(cmMarkPrintArea);
      PMenuBar->Uncheck(cmCancelPrintArea);
    } else {
      PMenuBar->Uncheck(cmMarkPrintArea);
      PMenuBar->Check(cmCancelPrintArea);
    }
    // Asks about ActualLayer and not the argument, so the caller has to switch ActualLayer before
    // loading the parameters.
    if (LayerLocked(ActualLayer)) {
      PMenuBar->Enable(cmUnlockLayer);
      PMenuBar->Disable(cmLockLayer);
    } else {
      PMenuBar->Disable(cmUnlockLayer);
      PMenuBar->Enable(cmLockLayer);
    }
  }
  if (!printing) {
    TitleCol = l.state.titleFirstCol;
    TitleRow = l.state.titleFirstRow;
    TitleCols = l.state.titleCols;
    TitleRows = l.state.titleRows;
    // The strip is measured again from the sizes just unpacked, so that a stored width that no
    // longer fits them is not used. Without titles the stored value is taken.
    if (TitleCols > 0)
      l.state.titleWidth = ColSize.GetAbsDist(std::uint32_t(TitleCol), std::uint32_t(TitleCols));
    if (TitleRows > 0)
      l.state.titleHeight = RowSize.GetAbsDist(std::uint32_t(TitleRow), std::uint32_t(TitleRows));
    TitleWidth = l.state.titleWidth;
    TitleHeight = l.state.titleHeight;
  }
  CalcLogDim();
}

}  // namespace dv_grid
