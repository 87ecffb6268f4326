// The table view's value, clear and option commands: today's date and the
// time into the cursor cell, clearing the cursor cell or the marked areas
// (everything or the values only), series over the marked areas, the
// print area, and the table-wide options (automatic cursor move, units,
// recalculation, the words of logical values, the grid lines), and the
// "Vlastnosti" sheet over all of them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "cellcmd_walk.h"
#include "dv_grid/dlg_sheets.h"
#include "dv_grid/status.h"
#include "rtbase/case.h"
#include "utilkit/checksum.h"
#include "views/vdate.h"
#include "views/vstream.h"
#include "view_input.h"

namespace dv_grid {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr std::uint32_t kPropertiesChecksumKind = 3;
// The sheet shows the undo limit in steps of 1000000, so an entry of 3 becomes a limit of 3000000.
constexpr std::uint32_t kUndoSizeUnit = 1000000;
// The parts of PaintStatus that the properties sheet shows.
constexpr std::uint32_t kSheetParts = psStatusBar | psToolBox | psColHead | psRowHead | psLayerBar;
// The longest word kept for a logical value. The buffers have one place more, for the terminator.
constexpr std::uint32_t kLogicalHigh = 80;

// An area step over the common rectangle of the areas, taken as it is now.
void SnapshotStep(CTableView& v, const std::vector<sw_dlg::TTableArea>& areas, std::uint32_t kind) {
  // The smallest rectangle around the areas: rows 2..4 in column 1 and rows 8..9 in columns 5..6
  // give rows 2..9, columns 1..6, so cells between the areas are covered too. An empty list would
  // leave the start values, with the first row far behind the last; callers must pass at least one
  // area.
  std::int32_t r1 = std::numeric_limits<std::int32_t>::max(), c1 = r1, r2 = 0, c2 = 0;
  for (const sw_dlg::TTableArea& a : areas) {
    r1 = std::min(r1, a.firstRow), c1 = std::min(c1, a.firstCol);
    r2 = std::max(r2, a.lastRow), c2 = std::max(c2, a.lastCol);
  }
  v.PDTA->SeekLayer(v.ActualLayer);
  // The step holds the cells as they are at this moment, so it must be complete before the caller
  // changes the first of them.
  v.PDTA->UndoStart(v.ActualLayer, v.ActualRow, v.ActualCol, r1, c1, r2, c2, kind, 0, &v.Expression);
  v.PDTA->AppendElem(0, &v.Expression);
  v.PDTA->UndoFinish();
}

// A cleared row's marks of overflowing text: the shown cells whose text
// came from the column (owner), or the shown cells of the columns c1 .. c2,
// are free again.
void FreeOverwrite(CTableView& v, std::int32_t row, std::int32_t owner, std::int32_t c1, std::int32_t c2) {
  // The marks exist just for the rows and columns in view and are indexed from its corner: with
  // LogPos.y at 10, row 12 has index 2. A row out of view has no marks to free.
  if (row < v.LogPos.y || row > v.LogPos.y + v.LogSize.y) return;
  for (std::int32_t c = v.LogPos.x; c <= v.LogPos.x + v.LogSize.x; ++c) {
    // The two ways of calling exclude each other: an owner of 0 or more selects by the mark's
    // value and ignores c1 and c2, while a negative owner selects by column range and ignores
    // whose text it was.
    const bool named = owner >= 0 && v.Overwrite.GetValue(row - v.LogPos.y, c - v.LogPos.x) == std::uint32_t(owner);
    if (named || (owner < 0 && c >= c1 && c <= c2))
      v.Overwrite.SetValue(row - v.LogPos.y, c - v.LogPos.x, sw_dlg::COverwrite::kFree);
  }
}

// The cursor cell becomes the number with the number format.
void PutNow(CTableView& v, double value, std::uint16_t format) {
  if (v.PDTA == nullptr) return;
  // The cursor cell by itself, whatever is marked.
  v.PDTA->ReadLayerElem(v.ActualLayer, v.ActualRow, v.ActualCol);
  // The refusal comes before UndoStart, so a protected cell leaves no undo step behind.
  if (v.PDTA->item.attrib & kWriteProtected) {
    v.RO(roCell);
    return;
  }
  // A step of one cell, closed before the item is touched, so that it records the old content. The
  // cell is then read again, because the code below works on PDTA->item and needs it to be the
  // cursor cell.
  v.PDTA->UndoStart(v.ActualLayer, v.ActualRow, v.ActualCol, v.ActualRow, v.ActualCol, v.ActualRow, v.ActualCol,
                    sw_dta::ukArea, 0, &v.Expression);
  v.PDTA->AppendElem(0, &v.Expression);
  v.PDTA->UndoFinish();
  v.PDTA->ReadLayerElem(v.ActualLayer, v.ActualRow, v.ActualCol);
  // An old formula has to be released while the type still says that there is one; after the type
  // becomes ctNumber this test could no longer find it.
  if (gr_dta::IsExpression(v.PDTA->item.type)) v.Expression.DisposeExprList();
  gr_dta::TItem& item = v.PDTA->item;
  item.exprRef = 0;
  item.type = gr_dta::ctNumber;
  gr_dta::SetItemReal(item, value);
  sw_dta::CStyleTreeElem* st = StyleOfItem(v, item);
  // When the cell's style governs the number format, the format is changed in the style, through a
  // copy given to ChangeStyle. Otherwise it goes into the item itself, and the bit in privateParts
  // marks it as the cell's own.
  if (st != nullptr && (st->style.mask & gr_dta::ppNumberFormat)) {
    sw_dta::TStyle changed = st->style;
    changed.numberFormat = format;
    v.PDTA->styleList->ChangeStyle(changed);
  } else {
    item.numberFormat = format;
    item.privateParts |= gr_dta::ppNumberFormat;
  }
  // The position is sought again before the write, since the style lookup and change come between
  // the read and PutElem.
  v.PDTA->SeekLayerElem(v.ActualLayer, v.ActualRow, v.ActualCol);
  v.PDTA->PutElem();
  // Recalculation comes before the painting, so that the cell and the edit line show values that
  // are up to date; SeekActualItem then returns to the cursor cell.
  if (v.AutoCalc) v.Recalculate(true);
  v.SeekActualItem(true);
  v.PaintViewSelectBorder(false);
  v.PaintViewItem();
  v.PaintViewSelectBorder(true);
  v.DisplayELine();
  v.PaintModified(true);
}

}  // namespace

void CTableView::InsertDate() {
  std::int32_t year = 0, month = 0, day = 0, weekDay = 0, hour = 0, minute = 0, second = 0, ms = 0;
  vcore::GetDate(year, month, day, weekDay);
  vcore::GetTime(hour, minute, second, ms);
  // The time is turned into a part of a day and shifted back by half a day. At 18:00:00 that is
  // 64800 / 86400 = 0.75, less 0.5, so 0.25 is added to the day's number; at 06:00:00 it is -0.25.
  const double value = vdate::DMYtoDate(day, month, year) + vdate::HMStoTime(hour, minute, second) / kSecondsPerDay - 0.5;
  PutNow(*this, value, kDateNow);
}

void CTableView::InsertTime() {
  std::int32_t hour = 0, minute = 0, second = 0, ms = 0;
  vcore::GetTime(hour, minute, second, ms);
  // Here the value stays in seconds, unlike in InsertDate, where the time is a fraction of a day.
  PutNow(*this, vdate::HMStoTime(hour, minute, second), kTimeNow);
}

void CTableView::DeleteContents() {
  // A selected frame takes the command for itself: when DeleteSelectedFrame reports true, neither
  // the dialog nor the cells are reached.
  if (PDTA == nullptr || DeleteSelectedFrame()) return;
  TCellDialogRequest r;
  r.which = TCellDialog::Clear;
  r.mode = ClearMode;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  // The choice is kept in the view, so the next call opens the dialog with it. A cancelled dialog
  // leaves the old one.
  ClearMode = r.mode;
  const bool all = (ClearMode & clAll) != 0;
  std::vector<sw_dlg::TTableArea> areas;
  vgr::SetStockMouse(kWaitMouse);
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  // Undoes the two border calls and the wait cursor set above. Each way out after this point has
  // to run it, the refusals included, and before their message is shown.
  auto finish = [this] {
    PaintViewPrintBorder();
    PaintViewSelectBorder(true);
    vgr::SetStockMouse(kNormalMouse);
  };
  if (SelectAreas.first == nullptr) {
    PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
    if (PDTA->item.attrib & kWriteProtected) {
      finish();
      RO(roCell);
      return;
    }
    PDTA->UndoStart(ActualLayer, ActualRow, ActualCol, ActualRow, ActualCol, ActualRow, ActualCol,
                    (ClearMode & clValue) ? sw_dta::ukValues : sw_dta::ukArea, 0, &Expression);
    PDTA->AppendElem(0, &Expression);
    PDTA->UndoFinish();
    std::int32_t first = ActualCol, last = ActualCol;
    // The columns to repaint are worked out before the clearing, while the cell still has the text
    // that may reach over its neighbours.
    CalcPaintInterval(ActualCol, ActualCol, 0, kMaxCols - 1, first, last);
    PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
    // The formulas are told first, then the cell is read again, so that ClearElem or ClearData
    // works on the cursor cell. In this branch ClearData is followed by PutElem to store the item;
    // ClearElem is not.
    Expression.ClearArea(ActualLayer, ActualRow, ActualCol, ActualRow, ActualCol);
    PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
    if (all) {
      PDTA->ClearElem();
    } else {
      PDTA->ClearData();
      PDTA->PutElem();
    }
    OnCell();
    areas.emplace_back();
    sw_dlg::MakeTArea(areas.back(), ActualRow, ActualCol, ActualRow, ActualCol);
    // Owner form: the range 0 .. -1 is empty, so the marks freed are those naming the cursor's
    // column, wherever in the row its text had spread.
    FreeOverwrite(*this, ActualRow, ActualCol, 0, -1);
    PaintViewLineRegion(ActualRow, first, last);
  } else {
    if (Options & opReadOnlyFile) {
      finish();
      RO(roFile);
      return;
    }
    bool skipped = false;
    WritableAreas(*this, areas, skipped);
    // One step covers all the areas, and it is skipped when none is writable, because SnapshotStep
    // needs at least one.
    if (!areas.empty()) SnapshotStep(*this, areas, (ClearMode & clValue) ? sw_dta::ukAreaValues : sw_dta::ukArea);
    PDTA->SeekLayer(ActualLayer);
    for (const sw_dlg::TTableArea& a : areas) {
      Expression.ClearArea(ActualLayer, a.firstRow, a.firstCol, a.lastRow, a.lastCol);
      // The call takes counts, not end positions: rows 3 to 7 are 7 - 3 + 1 = 5 rows.
      PDTA->ClearArea(a.firstRow, a.firstCol, a.lastRow - a.firstRow + 1, a.lastCol - a.firstCol + 1, all ? 3 : 1);
      for (std::int32_t r = a.firstRow; r <= a.lastRow; ++r) FreeOverwrite(*this, r, -1, a.firstCol, a.lastCol);
    }
    // The borders are put back before the marking is dropped, and hidden again after the repaint
    // below, so that the finish() shared by both branches finds them in the state it expects.
    finish();
    DeselectArea();
    for (const sw_dlg::TTableArea& a : areas) {
      std::int32_t first = a.firstCol, last = a.lastCol;
      CalcPaintInterval(a.firstCol, a.lastCol, 0, kMaxCols - 1, first, last);
      PaintViewRegion(a.firstRow, first, a.lastRow, last);
    }
    if (skipped) RO(roBlock);
    PaintViewSelectBorder(false);
    PaintViewPrintBorder();
  }
  PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  DisplayELine();
  PaintModified(true);
  finish();
  if (AutoCalc) Recalculate(true);
  DisplayUpdateGraph(areas);
  SeekActualItem(true);
  // The edit line is shown a second time because the recalculation may have changed what the
  // cursor cell displays.
  DisplayELine();
}

void CTableView::DoSeriesFill() {
  if (PDTA == nullptr) return;
  TCellDialogRequest r;
  r.which = TCellDialog::Series;
  r.mode = sw_dta::kSeriesDefault;
  sw_dlg::TTableArea first;
  // Filling along the rows makes no sense in a single column, so the dialog then opens without
  // that flag. The first area alone decides this; the user can still choose otherwise.
  if (SelectAreas.GetFirstArea(first) && first.firstCol == first.lastCol) r.mode &= ~sw_dta::sfAlongRows;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  if (!WritableAreas(*this, areas, skipped)) return;
  if (!areas.empty()) {
    // One step for the command: the areas as they are, then each filled
    // without a step of its own.
    SnapshotStep(*this, areas, sw_dta::ukFill);
    // The old value is saved and put back, not set to 1, so that undo which was off stays off. The
    // snapshot has to be taken before this, while steps are still recorded.
    const std::uint8_t undo = PDTA->undoEnabled;
    PDTA->undoEnabled = 0;
    PDTA->SeekLayer(ActualLayer);
    for (const sw_dlg::TTableArea& a : areas)
      PDTA->SeriesFill(a.firstRow, a.firstCol, a.lastRow, a.lastCol, r.mode, r.step, r.end, &Expression);
    PDTA->undoEnabled = undo;
    PaintModified(true);
  }
  if (AutoCalc) Recalculate(true);
  DisplayUpdateGraph(areas);
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  for (const sw_dlg::TTableArea& a : areas) PaintViewRegion(a.firstRow, a.firstCol, a.lastRow, a.lastCol);
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
  PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  if (skipped) RO(roBlock);
}

void CTableView::MarkPrintArea() {
  const sw_dlg::TTableArea block = CurrentBlock();
  auto same = [&] {
    return PrintArea.firstRow == block.firstRow && PrintArea.firstCol == block.firstCol &&
           PrintArea.lastRow == block.lastRow && PrintArea.lastCol == block.lastCol;
  };
  if (!PrintAreaSet || !same()) {
    // The border is painted for the old rectangle first; this must happen before PrintArea is
    // overwritten, or the old position is lost.
    if (PrintAreaSet) PaintViewPrintBorder();
    // The two menu items act as a pair, and their marks change just on the way from no print area
    // to one. Moving an existing area leaves them alone.
    if (!PrintAreaSet && PMenuBar != nullptr) {
      PMenuBar->Uncheck(cmCancelPrintArea);
      PMenuBar->Check(cmMarkPrintArea);
    }
    PrintArea = block;
    PrintAreaSet = 1;
    PaintViewPrintBorder();
    PaintModified(true);
  }
  sw_dlg::TLayerInterval& l = LayerParams.Layer(ActualLayer);
  // The layer keeps its own copy, written even when the block was already the print area.
  l.state.printFlag = PrintAreaSet;
  l.state.printArea = PrintArea;
}

void CTableView::CancelPrintArea() {
  if (PrintAreaSet) {
    // The flag holds for this one paint, done while PrintAreaSet is still on, and is cleared at
    // once so that later borders are drawn normally.
    State |= stNoPrintBorder;
    PaintViewPrintBorder();
    State &= ~stNoPrintBorder;
    if (PMenuBar != nullptr) {
      PMenuBar->Check(cmCancelPrintArea);
      PMenuBar->Uncheck(cmMarkPrintArea);
    }
    PrintAreaSet = 0;
    PaintModified(true);
  }
  // The layer's flag alone is cleared; its stored rectangle stays as it was.
  LayerParams.Layer(ActualLayer).state.printFlag = PrintAreaSet;
}

void CTableView::ToggleAutoMove() {
  AutoMove = AutoMove ? 0 : 1;
  if (PMenuBar == nullptr) return;
  if (AutoMove) PMenuBar->Check(cmAutoMove);
  else PMenuBar->Uncheck(cmAutoMove);
}

void CTableView::DoUnitsDialog() {
  TCellDialogRequest r;
  r.which = TCellDialog::Units;
  r.mode = Units;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  Units = r.mode;
  // With no status bar, or one of another class, the cast gives null and just the view's own
  // setting changes.
  if (auto* status = dynamic_cast<sw_dlg::CStatus*>(PStatusBar)) status->SetUnitsType(Units);
}

void CTableView::DoCalculateDialog() {
  TCellDialogRequest r;
  r.which = TCellDialog::Calculate;
  r.autoCalc = AutoCalc;
  r.iterate = Calculate.iterate;
  r.maxIterations = Calculate.maxIterations;
  r.maxDeviation = Calculate.maxDeviation;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  AutoCalc = r.autoCalc;
  Calculate.iterate = r.iterate;
  Calculate.maxIterations = r.maxIterations;
  Calculate.maxDeviation = r.maxDeviation;
}

void CTableView::DoLogicalFormat() {
  TCellDialogRequest r;
  r.which = TCellDialog::LogicalFormat;
  r.mode = LogicalValue.format;
  r.trueText = LogicalValue.trueText;
  r.falseText = LogicalValue.falseText;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  LogicalValue.format = r.mode;
  auto copy = [](const std::string& text, char (&out)[kLogicalHigh + 1], char (&upper)[kLogicalHigh + 1]) {
    // A longer word is cut to 80 bytes and always terminated. The capitals are made from the cut
    // text, so both forms have the same length limit.
    std::snprintf(out, sizeof out, "%s", text.c_str());
    std::memcpy(upper, out, sizeof upper);
    rtbase::StrUpper(kLogicalHigh, upper);
  };
  copy(r.trueText, LogicalValue.trueText, LogicalValue.trueUpper);
  copy(r.falseText, LogicalValue.falseText, LogicalValue.falseUpper);
  InvalidateView();
  Paint();
  PaintModified(true);
}

void CTableView::DoGridDialog() {
  TCellDialogRequest r;
  r.which = TCellDialog::Grid;
  r.hGrid = HGrid;
  r.vGrid = VGrid;
  // The paper is handed over for the dialog's use and not read back; this command changes the grid
  // lines alone.
  if (PDTA != nullptr && PDTA->styleList != nullptr && PDTA->styleList->standardElem != nullptr)
    r.paper = PDTA->styleList->standardElem->style.paper;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  HGrid = r.hGrid;
  VGrid = r.vGrid;
  sw_dlg::TLayerInterval& l = LayerParams.Layer(ActualLayer);
  l.state.hGrid = HGrid;
  l.state.vGrid = VGrid;
  // A hidden grid gets width 0, so the widths have to be set again whenever the shown flags may
  // have changed.
  HGridWidth = HGrid.shown ? 1 : 0;
  VGridWidth = VGrid.shown ? 1 : 0;
  InvalidateView();
  Paint();
  PaintModified(true);
}

// PropertiesCommand compares this sum from before and after the sheet to see whether the document
// changed. The undo settings are not part of it, so changing those alone does not mark the
// document as modified. A new setting of the sheet has to be added here to count as a change.
std::uint32_t CTableView::PropertiesChecksum() const {
  // The fields in their stored widths, in the sheet's order.
  vstream::CMemoryStream s;
  s.Init(nullptr, 0);
  s.WrCard8(AutoMove);
  s.WrCard8(AutoCalc);
  s.WrCard8(Calculate.iterate);
  s.WrInt32(Calculate.maxIterations);
  s.WrLngReal(Calculate.maxDeviation);
  const sw_dta::CStyleTreeElem* standard =
      PDTA != nullptr && PDTA->styleList != nullptr ? PDTA->styleList->standardElem : nullptr;
  const sw_dta::TStyle style = standard != nullptr ? standard->style : sw_dta::CDefaultStyle;
  s.WrCard32(style.textColor);
  s.WrCard32(style.paper.styleWord1);
  s.WrCard32(style.paper.paperColor);
  s.WrCard32(style.paper.patternColor);
  s.WrBin(8, style.paper.pattern, 8);
  s.WrCard16(style.paper.styleWord2[0]);
  s.WrCard16(style.paper.styleWord2[1]);
  for (const sw_dlg::TGrid* g : {&HGrid, &VGrid}) {
    s.WrCard32(g->color);
    s.WrCard32(g->second);
    s.WrCard8(g->shown);
  }
  s.WrCard32(Units);
  s.WrCard32(PaintStatus);
  s.WrCard32(LogicalValue.format);
  for (const char* text : {LogicalValue.trueText, LogicalValue.falseText})
    s.WrBin(kLogicalHigh + 1, text, std::uint32_t(strnlen(text, kLogicalHigh)));
  for (std::uint32_t c : UserColors) s.WrCard32(c);
  return utilkit::ChecksumUpdate(kPropertiesChecksumKind, s.Data(), s.Size(), 0);
}

void CTableView::PropertiesCommand() {
  // Kept because the sheet writes straight into PaintStatus; the old value is needed to restore
  // the bits it does not show and to find the bars that changed.
  const std::uint32_t paintStatus = PaintStatus;
  const bool editor = (Options & opEditor) != 0;
  if (editor) {
    Common.undo = (Options & opUndo) != 0;
    // Whole units are shown: a limit of 2500000 appears as 2. As the size is later compared with
    // this same 2, an untouched entry leaves the limit at 2500000.
    if (PDTA != nullptr) Common.undoSizeMB = std::int32_t(PDTA->undoLimit / kUndoSizeUnit);
  }
  const std::int32_t undoSize = Common.undoSizeMB;
  const std::uint32_t before = PropertiesChecksum();
  sw_dta::CStyleTreeElem* standard =
      PDTA != nullptr && PDTA->styleList != nullptr ? PDTA->styleList->standardElem : nullptr;
  sw_dta::TStyle style = standard != nullptr ? standard->style : sw_dta::CDefaultStyle;
  // The style record is packed: the sheet edits aligned copies.
  std::uint32_t textColor = style.textColor;
  vgr::TPaper paper = sw_dlg::ToViewPaper(style.paper);
  sw_dlg::TUserColors colors;
  std::copy(std::begin(UserColors), std::end(UserColors), colors.color);
  sw_dlg::TPropertyRecords r;
  // Without opEditor the sheet gets no common record, and the undo part below is skipped as well.
  r.common = editor ? &Common : nullptr;
  r.enterMove = &AutoMove;
  r.autoCalc = &AutoCalc;
  r.calc = &Calculate;
  r.color = &textColor;
  r.paper = &paper;
  r.hGrid = &HGrid;
  r.vGrid = &VGrid;
  r.units = &Units;
  r.representation = &PaintStatus;
  r.logical = &LogicalValue.format;
  r.trueText = &LogicalValue.trueText;
  r.falseText = &LogicalValue.falseText;
  r.userColors = &colors;
  if (!sw_dlg::DoProperties(this, r)) return;
  // The sheet sets only the parts it shows; the other bits (bit 4 of a new
  // view) stay, so an unchanged sheet changes nothing.
  PaintStatus = (PaintStatus & kSheetParts) | (paintStatus & ~kSheetParts);
  // The copies go back to the default style only now, after OK. Without such a style, the sheet
  // worked on the built-in defaults and there is nothing to store them in.
  if (standard != nullptr) {
    standard->style.textColor = textColor;
    gr_dta::TPaper chosen{};
    sw_dlg::FromViewPaper(paper, chosen);
    standard->style.paper = chosen;
  }
  std::copy(std::begin(colors.color), std::end(colors.color), UserColors);
  // The capitals follow the words the sheet wrote.
  const std::string yes = LogicalValue.trueText, no = LogicalValue.falseText;
  LogicalValue.SetCustom(yes.c_str(), no.c_str());
  // Taken after the hidden PaintStatus bits, the style and the user colours are back in place; any
  // earlier, the sum would not describe the final state.
  const std::uint32_t after = PropertiesChecksum();
  if (editor && PDTA != nullptr) {
    const bool undoOn = (Options & opUndo) != 0;
    auto disableUndo = [this] {
      auto off = [](auto* bar) {
        if (bar == nullptr) return;
        bar->Disable(cmUndo);
        bar->Disable(cmRedo);
      };
      off(PMenuBar);
      off(PToolBox);
    };
    // Three cases that exclude each other: undo switched on, switched off, or left on with another
    // size. The last closes undo and starts it again with the new limit, at least one unit, and
    // the undo and redo commands are disabled as when it is switched off.
    if (Common.undo && !undoOn) {
      Options |= opUndo;
      PDTA->UndoInit();
    } else if (!Common.undo && undoOn) {
      Options &= ~opUndo;
      PDTA->UndoDone();
      disableUndo();
    } else if (Common.undo && Common.undoSizeMB != undoSize) {
      PDTA->UndoDone();
      PDTA->undoLimit = std::uint32_t(std::max(Common.undoSizeMB, 1)) * kUndoSizeUnit;
      PDTA->UndoInit();
      disableUndo();
    }
  }
  sw_dlg::TLayerInterval& l = LayerParams.Layer(ActualLayer);
  l.state.hGrid = HGrid;
  l.state.vGrid = VGrid;
  HGridWidth = HGrid.shown ? 1 : 0;
  VGridWidth = VGrid.shown ? 1 : 0;
  if (auto* status = dynamic_cast<sw_dlg::CStatus*>(PStatusBar)) status->SetUnitsType(Units);
  if (PaintStatus != paintStatus) {
    CheckPaintStatus();
    // The window of the document shows or hides its bars as the sheet
    // says; a bar already as wanted is left alone.
    auto tell = [this, paintStatus](std::uint32_t bit, std::uint32_t code, const view::CView* bar) {
      // The event is a toggle, so sending it to a bar that is already as wanted would turn it the
      // wrong way. It goes out when the bit changed and the bar's visibility still differs from
      // it.
      if (((PaintStatus ^ paintStatus) & bit) == 0 || bar == nullptr || bar->IsVisible() == ((PaintStatus & bit) != 0))
        return;
      vcore::TEvent e;
      e.Kind = evBroadcast;
      e.Code = code;
      e.Data = this;
      DataWindow->ReceiveEvent(&e);
    };
    if (DataWindow != nullptr) {
      tell(psStatusBar, vdata::cmToggleStatusBar, DataWindow->StatusBar);
      tell(psToolBox, vdata::cmToggleToolBox, DataWindow->ToolBox);
    }
    // The headers and the layer bar of the window's own table follow.
    LayoutWindowFriends();
  }
  InvalidateView();
  Paint();
  // The view is repainted after each OK, but the document counts as modified just when the two
  // sums differ.
  if (before != after) PaintModified(true);
}

}  // namespace dv_grid
