// The table view's cell commands: the dispatch of their ids, the one
// place that opens their dialogs (the built-in runner opening each
// kind's box), the areas they
// walk with the write
// protection they honour, and the walk that changes cells or their styles
// inside one undo step.
#include <algorithm>
#include <cstring>
#include <limits>

#include "cellcmd_walk.h"
#include "dv_grid/dlg_constants.h"
#include "dv_grid/dlg_layers.h"

namespace dv_grid {

// --- Dialogs --------------------------------------------------------------------------------------

namespace {

// The atoms editor and the layer settings work on the view's own lists;
// every other kind opens its box through OpenTableDialog.
std::uint32_t BuiltInCellDialog(CTableView& view, TCellDialogRequest& request) {
  // The atoms box serves two lists through one editor. A mode equal to maConstants picks the
  // constants of the view's own frame, and any other mode falls to the macros. The cursor cell is
  // passed twice, as first and last corner, so the editor gets a one-cell block.
  if (request.which == TCellDialog::Atoms) {
    const bool constants = request.mode == std::uint32_t(maConstants);
    return sw_dlg2::DoAtomsEditor(&view, &view, constants ? &view.Expression.ownFrame.consts : &view.Expression.macros,
                                  &view.Expression, constants ? sw_dlg2::amConstants : sw_dlg2::amMacros,
                                  view.ActualLayer, view.ActualCol, view.ActualRow, view.ActualCol, view.ActualRow);
  }
  if (request.which == TCellDialog::LayerNames)
    return sw_dlg2::DoLayerNames(&view, &view.LayerList, &view.Expression, &request.layer);
  return OpenTableDialog(view, request);
}

// One runner serves all views. It starts as the built-in one and, as long as it is set through
// SetCellDialogRunner, is never null, so RunCellDialog can call it unchecked.
TCellDialogRunner cellDialogRunner = &BuiltInCellDialog;

}  // namespace

// Returns the runner that was in force, so a caller can put it back later. Passing null restores
// the built-in runner instead of leaving no runner at all.
TCellDialogRunner SetCellDialogRunner(TCellDialogRunner runner) {
  const TCellDialogRunner old = cellDialogRunner;
  cellDialogRunner = runner != nullptr ? runner : &BuiltInCellDialog;
  return old;
}

// The request goes by reference because a dialog may write its answer into it, as the layer names
// box does through the address of request.layer.
std::uint32_t RunCellDialog(CTableView& view, TCellDialogRequest& request) { return cellDialogRunner(view, request); }

// Turns a preset number into the six border lines. An index outside the presets returns false and
// leaves out as it was.
bool BorderPreset(std::uint32_t index, sw_dlg::TBorder2& out) {
  if (index >= kBorderPresets) return false;
  // Every line starts as BorderUnchanged, so a preset states only the sides it sets. Preset 12,
  // for example, makes the top thin and the bottom thick, while left, right and both inner lines
  // keep BorderUnchanged.
  for (gr_dta::TItemBorder& line : out.side) line = BorderUnchanged;
  auto outer = [&out](const gr_dta::TItemBorder& line) {
    for (std::uint32_t s : {b2Top, b2Bottom, b2Left, b2Right}) out.side[s] = line;
  };
  auto inner = [&out](const gr_dta::TItemBorder& line) { out.side[b2InnerV] = out.side[b2InnerH] = line; };
  switch (index) {
    case 0: outer(BorderEmpty), inner(BorderNoneInner); break;
    case 1: out.side[b2Bottom] = BorderThin; break;
    case 2: out.side[b2Top] = BorderThin; break;
    case 3: out.side[b2Left] = BorderThin; break;
    case 4: out.side[b2Right] = BorderThin; break;
    case 5: out.side[b2InnerH] = BorderThinInner; break;
    case 6: out.side[b2InnerV] = BorderThinInner; break;
    case 7: inner(BorderThinInner); break;
    case 8: outer(BorderThin); break;
    case 9: outer(BorderThin), inner(BorderThinInner); break;
    case 10: out.side[b2Bottom] = BorderThick; break;
    case 11: outer(BorderThick); break;
    case 12: out.side[b2Top] = BorderThin, out.side[b2Bottom] = BorderThick; break;
    case 13: out.side[b2Top] = BorderThin, out.side[b2Bottom] = BorderDouble; break;
    case 14: out.side[b2Bottom] = BorderDouble; break;
    // Takes whatever index is left below kBorderPresets, so a preset added to the table needs its
    // own case above or it becomes a double outline.
    default: outer(BorderDouble); break;
  }
  return true;
}

// --- Dispatch -------------------------------------------------------------------------------------

bool CTableView::ReceiveCellCommand(vcore::TEvent* event) {
  switch (event->Code) {
    case cmNumberFormat: DoNumberFormat(); break;
    case cmFontDialog: DoFontDialog(); break;
    // The four colour commands share one dialog, and the command code is handed on so that
    // DoColorDialog can tell which of them asked.
    case cmColorsDialog: case cmTextColorDialog: case cmPaperColorDialog: case cmPatternDialog:
      DoColorDialog(event->Code);
      break;
    case cmJustifyDialog: DoJustifyDialog(); break;
    case cmJustifyLeft: QuickJustify(1); break;
    case cmJustifyCenter: QuickJustify(2); break;
    case cmJustifyRight: QuickJustify(3); break;
    case cmTableColors: DoTableColors(); break;
    case cmCellFormat: DoCellFormatDialog(); break;
    case cmBorderDialog: DoBorderDialog(); break;
    // The border button's preset comes in the command's Info. The pop-up
    // buttons run their panels themselves (sw_dlg2) and send only the
    // choice: the view keeps no pointer to an open panel or to the button
    // that opened it, so a panel can never outlive its button or be left
    // open when another button asks for one.
    case cmBorderButton: ApplyBorderButton(event->Info); break;
    case cmOutline: OutlineBlock(); break;
    // The colour buttons' colour comes in the command's Info.
    case cmTextColorButton: ApplyColors(cmTextColorDialog, event->Info, gr_dta::TPaper{}); break;
    case cmBackColorButton: {
      // Only the paper colour is filled in, the rest of the paper record stays at its defaults.
      // The text colour argument is 0 here because the command code names the paper as the part to
      // change.
      gr_dta::TPaper paper{};
      paper.paperColor = event->Info;
      ApplyColors(cmPaperColorDialog, 0, paper);
      break;
    }
    case cmUnderlineBlock: UnderlineBlock(); break;
    case cmMakeTable: MakeTable(); break;
    case cmBold: FontStyleCommand(cmBold, 0); break;
    case cmItalic: FontStyleCommand(cmItalic, 1); break;
    case cmUnderline: FontStyleCommand(cmUnderline, 2); break;
    case cmStrike: FontStyleCommand(cmStrike, 3); break;
    case cmFontUp: FontSizeCommand(fsGrow); break;
    case cmFontDown: FontSizeCommand(fsShrink); break;
    case cmFontBox: FontBoxCommand(event); break;
    case cmConstants: EditConstants(); break;
    case cmMacros: EditMacros(); break;
    case cmApplyAtoms:
      // The editor's list box sends its lines.
      if (const auto* list = static_cast<const vcont::CListBox*>(event->Data))
        ApplyAtoms(MacroArg, sw_dlg2::AtomLines(*list));
      // Without a list box in Data nothing is applied, yet the command still counts as handled.
      break;
    case cmDate: InsertDate(); break;
    case cmTime: InsertTime(); break;
    case cmDelete: case cmPickDelete: case cmFrameDelete: DeleteContents(); break;
    case cmFrameBorder: DoFrameBorder(); break;
    case cmFrameProperties: DoFrameProperties(); break;
    case cmSeries: DoSeriesFill(); break;
    case cmMarkPrintArea: MarkPrintArea(); break;
    case cmCancelPrintArea: CancelPrintArea(); break;
    case cmAutoMove: ToggleAutoMove(); break;
    case cmUnitsDialog: DoUnitsDialog(); break;
    case cmCalculateDialog: DoCalculateDialog(); break;
    case cmLogicalFormat: DoLogicalFormat(); break;
    case cmGridDialog: DoGridDialog(); break;
    case cmMarkBlock: MarkBlockDialog(); break;
    case cmCellAttrib: CellAttrib(); break;
    case cmStyleBox: DoStyleDialog(); break;
    case cmEditItem: EditItemCommand(); break;
    case cmMarkByKeys: MarkBlockByKeys(event->Info); break;
    case cmSum: AutoFormula(5, "=SUM("); break;
    case cmAverage: AutoFormula(5, "=AVG("); break;
    // False tells the caller that the code is not a cell command. Every code listed above yields
    // true, even if its handler found nothing to change.
    default: return false;
  }
  return true;
}

// --- Areas and protection -------------------------------------------------------------------------

namespace {

// A cell and a style name their format fields alike.
template <class T>
TFormat FormatOfRecord(const T& r) {
  // The six fields here and in StoreFormatRecord must stay in step: a field missing in one of them
  // would be lost on the way from record to TFormat and back.
  TFormat f;
  f.font = r.font;
  f.justify = r.justify;
  f.borders = r.borders;
  f.paper = r.paper;
  f.textColor = r.textColor;
  f.numberFormat = r.numberFormat;
  return f;
}

template <class T>
void StoreFormatRecord(const TFormat& f, T& r) {
  r.font = f.font;
  r.justify = f.justify;
  r.borders = f.borders;
  r.paper = f.paper;
  r.textColor = f.textColor;
  r.numberFormat = f.numberFormat;
}

}  // namespace

TFormat FormatOf(const gr_dta::TItem& item) { return FormatOfRecord(item); }
TFormat FormatOf(const sw_dta::TStyle& style) { return FormatOfRecord(style); }
void StoreFormat(const TFormat& f, gr_dta::TItem& item) { StoreFormatRecord(f, item); }
void StoreFormat(const TFormat& f, sw_dta::TStyle& style) { StoreFormatRecord(f, style); }

sw_dlg::TTableArea CommandBlock(const CTableView& v) {
  sw_dlg::TTableArea block = v.CurrentBlock();
  // A block never set is the cursor cell.
  if (block.firstRow == sw_dlg::kAreaUndefined || block.firstCol == sw_dlg::kAreaUndefined)
    sw_dlg::MakeTArea(block, v.ActualRow, v.ActualCol, v.ActualRow, v.ActualCol);
  return block;
}

// The result is never empty: the selected areas in list order, or the single block from
// CommandBlock when nothing is selected.
std::vector<sw_dlg::TTableArea> CommandAreas(const CTableView& v) {
  std::vector<sw_dlg::TTableArea> out;
  for (vlist::CBListElem* p = v.SelectAreas.first; p != nullptr; p = p->next)
    out.push_back(static_cast<sw_dlg::CTableAreaListElem*>(p)->area);
  if (out.empty()) out.push_back(CommandBlock(v));
  return out;
}

bool WritableAreas(CTableView& v, std::vector<sw_dlg::TTableArea>& out, bool& skipped, bool lockProtects) {
  return WritableAreas(v, CommandAreas(v), out, skipped, lockProtects);
}

// False means the command must stop: there is no table, no area, or the lone cursor cell is
// protected. True can still come with an empty out, when every area was dropped. The two vectors
// must be different objects, because out is cleared before areas is read.
bool WritableAreas(CTableView& v, const std::vector<sw_dlg::TTableArea>& areas, std::vector<sw_dlg::TTableArea>& out,
                   bool& skipped, bool lockProtects) {
  out.clear();
  skipped = false;
  if (v.PDTA == nullptr || areas.empty()) return false;
  const bool cursorOnly = v.SelectAreas.first == nullptr && areas.front().firstRow == areas.front().lastRow &&
                          areas.front().firstCol == areas.front().lastCol;
  if (cursorOnly) {
    v.PDTA->ReadLayerElem(v.ActualLayer, areas.front().firstRow, areas.front().firstCol);
    // With lockProtects off, only membership in an array still blocks the cell.
    const std::uint8_t guarding = lockProtects ? kWriteProtected : std::uint8_t(gr_dta::caArrayMember);
    if (v.PDTA->item.attrib & guarding) {
      // A lone protected cell is reported at once and skipped stays false. Dropped areas are
      // reported later, by CCellWalk::Finish.
      v.RO(roCell);
      return false;
    }
    out = areas;
    return true;
  }
  v.PDTA->SeekLayer(v.ActualLayer);
  for (const sw_dlg::TTableArea& a : areas) {
    // An area is kept or dropped as a whole. IsRO takes counts, not last cells, hence the + 1:
    // rows 2 to 4 give 3.
    if (v.PDTA->IsRO(a.firstRow, a.firstCol, a.lastRow - a.firstRow + 1, a.lastCol - a.firstCol + 1, lockProtects))
      skipped = true;
    else out.push_back(a);
  }
  // Brings the table back to the cursor cell after the checks.
  v.PDTA->ReadLayerElem(v.ActualLayer, v.ActualRow, v.ActualCol);
  return true;
}

sw_dta::CStyleTreeElem* StyleOfItem(CTableView& v, const gr_dta::TItem& item) {
  return v.PDTA != nullptr && v.PDTA->styleList != nullptr ? v.PDTA->styleList->FindIndex(item.style) : nullptr;
}

// --- The walk -------------------------------------------------------------------------------------

CCellWalk::CCellWalk(CTableView& v, std::vector<sw_dlg::TTableArea> areas, bool skipped, std::uint32_t undoKind,
                     std::uint32_t subKind, bool zeroArea, TWalkSteps steps)
    : v_(v), areas_(std::move(areas)), skipped_(skipped), steps_(steps), undoKind_(undoKind), subKind_(subKind) {
  // The selection border is taken off before cells change and comes back in Finish, so each walk
  // needs its Finish call.
  v_.PaintViewSelectBorder(false);
  v_.PaintViewPrintBorder();
  // With no areas there is no undo step to open. In PerArea mode Cells opens one step for each
  // area instead.
  if (areas_.empty() || steps_ == TWalkSteps::PerArea) return;
  std::int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (!zeroArea) {
    // The undo step covers the smallest rectangle around all areas. Rows 2-4, columns 1-3 together
    // with row 7, columns 0-5 give rows 2-7, columns 0-5. With zeroArea all four bounds stay 0.
    r1 = c1 = std::numeric_limits<std::int32_t>::max();
    for (const sw_dlg::TTableArea& a : areas_) {
      r1 = std::min(r1, a.firstRow), c1 = std::min(c1, a.firstCol);
      r2 = std::max(r2, a.lastRow), c2 = std::max(c2, a.lastCol);
    }
  }
  v_.PDTA->SeekLayer(v_.ActualLayer);
  v_.PDTA->UndoStart(v_.ActualLayer, v_.ActualRow, v_.ActualCol, r1, c1, r2, c2, undoKind, subKind, &v_.Expression);
  // In Snapshot mode the step is closed here, before any cell is visited, with a single appended
  // element.
  if (steps_ == TWalkSteps::Snapshot) {
    v_.PDTA->AppendElem(0, &v_.Expression);
    v_.PDTA->UndoFinish();
  }
}

// Loads one cell, runs f on it and writes it back only if f marked it dirty. SetUndoItem has to
// come after the load and before f, while the item is still unchanged.
void CCellWalk::Cell(std::int32_t row, std::int32_t col, const std::function<void()>& f) {
  sw_dta::CDataTable& t = *v_.PDTA;
  t.SeekElem(row, col);
  t.GetElem();
  t.SetUndoItem();
  cellRecorded_ = cellDirty_ = false;
  f();
  if (cellDirty_) {
    // Seeks again because f may have moved the table's position, and the item must go back to the
    // cell it came from.
    t.SeekElem(row, col);
    t.PutElem();
  }
}

void CCellWalk::Cells(const std::function<void(std::int32_t row, std::int32_t col)>& f) {
  const bool perArea = steps_ == TWalkSteps::PerArea;
  for (const sw_dlg::TTableArea& a : areas_) {
    if (perArea) {
      v_.PDTA->SeekLayer(v_.ActualLayer);
      v_.PDTA->UndoStart(v_.ActualLayer, v_.ActualRow, v_.ActualCol, a.firstRow, a.firstCol, a.lastRow, a.lastCol,
                         undoKind_, subKind_, &v_.Expression);
      // Each step records the styles it changes.
      recordedStyles_.clear();
    }
    for (std::int32_t r = a.firstRow; r <= a.lastRow; ++r)
      for (std::int32_t c = a.firstCol; c <= a.lastCol; ++c) Cell(r, c, [&] { f(r, c); });
    if (perArea) v_.PDTA->UndoFinish();
  }
}

// Appends the cell to the undo step at most once per visit, so a callback that changes font and
// then paper leaves one record. Call it before touching the item.
void CCellWalk::RecordCell() {
  if (cellRecorded_) return;
  v_.PDTA->AppendElem(0, &v_.Expression);
  cellRecorded_ = true;
}

// Changes one format part where it is defined: in the cell's style if the style's mask covers the
// part, otherwise in the cell itself. When change returns false, nothing is recorded or stored.
void CCellWalk::SetAttribute(std::uint8_t part, const std::function<bool(TFormat&)>& change) {
  sw_dta::CDataTable& t = *v_.PDTA;
  gr_dta::TItem& item = t.item;
  sw_dta::CStyleTreeElem* st = StyleOfItem(v_, item);
  if (st != nullptr && (st->style.mask & part)) {
    TFormat f = FormatOf(st->style);
    if (!change(f)) return;
    // The insert succeeds only the first time a style is met, so a style shared by many cells is
    // recorded once per undo step.
    if (recordedStyles_.insert(std::uint16_t(st->handle)).second) {
      t.styleList->SetStyleIndex(st->handle);
      t.AppendElem(1, &v_.Expression);
    }
    sw_dta::TStyle changed = st->style;
    StoreFormat(f, changed);
    t.styleList->ChangeStyle(changed);
    // The cell itself is not marked dirty on this path. Cells outside the areas may use the same
    // style, so Finish repaints the whole view.
    styleChanged = true;
    return;
  }
  TFormat f = FormatOf(item);
  if (!change(f)) return;
  RecordCell();
  StoreFormat(f, item);
  // Marks the part as the cell's own. An empty cell also becomes a format cell, so that it can
  // carry a format without content.
  item.privateParts |= part;
  if (item.type == gr_dta::ctEmpty) item.type = gr_dta::ctFormat;
  cellDirty_ = true;
}

// Unlike SetAttribute, this has no way to decline: the cell is always recorded and written back.
void CCellWalk::ChangeItem(const std::function<void(gr_dta::TItem&)>& change) {
  RecordCell();
  change(v_.PDTA->item);
  cellDirty_ = true;
}

void CCellWalk::Finish(bool overflow) {
  sw_dta::CDataTable& t = *v_.PDTA;
  t.UndoFinish();
  // The option is on only while the areas are repainted, and it is cleared afterwards whatever its
  // state was before.
  if (overflow) v_.Options |= opAreaCommand;
  if (styleChanged) {
    v_.InvalidateView();
  } else {
    for (const sw_dlg::TTableArea& a : areas_) v_.PaintViewRegion(a.firstRow, a.firstCol, a.lastRow, a.lastCol);
  }
  v_.Options &= ~opAreaCommand;
  // The walk leaves the table on the last cell visited, so the cursor cell is read again before
  // the view takes it over.
  t.ReadLayerElem(v_.ActualLayer, v_.ActualRow, v_.ActualCol);
  v_.GetElem();
  v_.PaintViewPrintBorder();
  v_.PaintViewSelectBorder(true);
  // If every area was dropped, the document is not marked as modified, but the message about the
  // skipped areas still appears.
  if (!areas_.empty()) v_.PaintModified(true);
  if (skipped_) v_.RO(roBlock);
}

}  // namespace dv_grid
