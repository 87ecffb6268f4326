// The table's shortcut keys: F1 to F9 apply the quick styles, Alt+P turns
// the multi-line format on or off as the "Více řádků" button shows, Alt+U
// and Alt+D change the case of unlocked text cells. Each works on every
// marked area, else on the cursor cell (the multi-line change on the
// current block), as one undo step (dv_grid/tableview.h); the multi-line
// change goes into the current style when the style list says so.
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "dv_grid/styles.h"
#include "dv_grid/tableview.h"
#include "rtbase/case.h"

namespace dv_grid {

namespace {

constexpr std::uint32_t kFirstQuickKey = vcore::VK_F1;
constexpr std::uint32_t kLastQuickKey = vcore::VK_F1 + 8;  // F9
constexpr std::uint32_t kKeyLower = vcore::MakeKeyCode('D', 0, vcore::kcAlt);
constexpr std::uint32_t kKeyLines = vcore::MakeKeyCode('P', 0, vcore::kcAlt);
constexpr std::uint32_t kKeyUpper = vcore::MakeKeyCode('U', 0, vcore::kcAlt);
constexpr std::uint32_t kStyleSubKind = 10;
// The bit of TextAttr that keeps "Více řádků" pressed.
constexpr std::uint32_t kLinesPressed = 1u << 7;
constexpr std::uint32_t kModifiers = vcore::kcShift | vcore::kcCtrl | vcore::kcAlt;

// The areas an operation walks: the marked ones, else the one given.
std::vector<sw_dlg::TTableArea> WalkedAreas(const CTableView& v, const sw_dlg::TTableArea& alone) {
  // The areas are copied out of the list, so callers walk their own vector.
  std::vector<sw_dlg::TTableArea> out;
  for (vlist::CBListElem* p = v.SelectAreas.first; p != nullptr; p = p->next)
    out.push_back(static_cast<sw_dlg::CTableAreaListElem*>(p)->area);
  // The result always holds at least one area, so callers need no case for nothing marked.
  if (out.empty()) out.push_back(alone);
  return out;
}

}  // namespace

void CTableView::ReceiveFunctionKey(vcore::TEvent* event) {
  const std::uint32_t code = vcore::FoldShift(event->Code);
  const std::uint32_t key = vcore::KeyVirtual(code);
  const std::uint32_t mods = code & kModifiers;
  const bool down = (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) != 0;
  // Key releases go to the base class untouched. A repeat from a held key counts as a press, so
  // holding Alt+P keeps switching the format.
  if (!down) {
    vdata::CDataView::ReceiveEvent(event);
    return;
  }
  if (mods == 0 && key >= kFirstQuickKey && key <= kLastQuickKey) {
    // The slot counts from 1: F1 gives 1, F3 gives 2 + 1 = 3. Any modifier held rules the quick
    // styles out.
    ApplyQuickStyle(std::int32_t(key - kFirstQuickKey) + 1);
  } else if (mods == vcore::kcAlt && (code & ~0xFFu) == kKeyLower) {
    ChangeTextCase(false);
  } else if (mods == vcore::kcAlt && (code & ~0xFFu) == kKeyLines) {
    ToggleParagraph((TextAttr & kLinesPressed) == 0);
  } else if (mods == vcore::kcAlt && (code & ~0xFFu) == kKeyUpper) {
    ChangeTextCase(true);
  } else {
    vdata::CDataView::ReceiveEvent(event);
    return;
  }
  // Reached only by a key handled here; the others have returned through the base class, which
  // gets the event still running.
  StopEvent(event);
}

void CTableView::ApplyQuickStyle(std::int32_t slot) {
  if (PDTA == nullptr || PDTA->styleList == nullptr || slot < 1 || slot > std::int32_t(sw_dta::kHotKeys)) return;
  // Slots count from 1 and the array from 0. A slot without a style, or whose style is no longer
  // in the list, does nothing and opens no undo step.
  const std::uint32_t style = PDTA->styleList->hotKeys[slot - 1];
  if (style == sw_dta::kNoStyle || PDTA->styleList->FindIndex(style) == nullptr) return;
  ApplyStyle(style);
}

void CTableView::ApplyStyle(std::uint32_t style) {
  if (PDTA == nullptr || PDTA->styleList == nullptr) return;
  sw_dta::CDataTable& t = *PDTA;
  sw_dta::CStyleTreeElem* found = t.styleList->FindIndex(style);
  if (found == nullptr) return;
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  Options |= opAreaCommand;
  // The step is opened on the cursor cell alone; the cells really changed are added one by one by
  // AppendElem.
  t.UndoStart(ActualLayer, ActualRow, ActualCol, ActualRow, ActualCol, ActualRow, ActualCol, sw_dta::ukStyle,
              kStyleSubKind, &Expression);
  auto apply = [&](std::int32_t row, std::int32_t col) {
    t.SeekLayerElem(ActualLayer, row, col);
    t.GetElem();
    // A cell that already has the style is neither recorded nor written. This also covers
    // overlapping marked areas: the second visit finds the style set and leaves the cell alone.
    if (t.item.style == style) return false;
    // Runs while t.item still holds the old cell, so the undo step gets the content from before
    // the change.
    t.AppendElem(0, &Expression);
    // An empty cell becomes a format cell, so that it can carry a style without any content.
    if (t.item.type == gr_dta::ctEmpty) t.item.type = gr_dta::ctFormat;
    t.item.style = std::uint16_t(style);
    t.SeekLayerElem(ActualLayer, row, col);
    return t.PutElem();
  };
  const bool marked = SelectAreas.first != nullptr;
  if (!marked) {
    apply(ActualRow, ActualCol);
  } else {
    for (const sw_dlg::TTableArea& a : WalkedAreas(*this, CurrentBlock()))
      for (std::int32_t row = a.firstRow; row <= a.lastRow; ++row)
        for (std::int32_t col = a.firstCol; col <= a.lastCol; ++col) apply(row, col);
    InvalidateView();
  }
  t.UndoFinish();
  Options &= ~opAreaCommand;
  PaintModified(true);
  // The walk leaves the data table on the last cell visited, so it goes back to the cursor before
  // the cell is painted.
  SeekActualItem(true);
  PaintViewItem();
  // The style box follows only a change of the cursor cell. The name is cut at kStyleNameHigh in
  // case it fills its array without a closing zero, and the box's strings are counted from 1.
  if (!marked && PToolBox != nullptr && PStyleCombo != nullptr) {
    const std::string name(found->style.name, strnlen(found->style.name, sw_dta::kStyleNameHigh));
    for (std::int32_t i = 1; i <= PStyleCombo->Count(); ++i)
      if (PStyleCombo->GetString(i) == name) {
        PStyleCombo->SetSelIndex(i);
        PStyleCombo->InvalidateView();
        break;
      }
  }
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
}

void CTableView::ToggleParagraph(bool set) {
  if (PDTA == nullptr) return;
  sw_dta::CDataTable& t = *PDTA;
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  t.UndoStart(ActualLayer, ActualRow, ActualCol, ActualRow, ActualCol, ActualRow, ActualCol, sw_dta::ukJustify, 0,
              &Expression);
  // Touches the one bit only; the other justification bits of the word stay as they are.
  auto lines = [set](std::uint32_t word) { return set ? word | jwLines : word & ~jwLines; };
  // Taken once, since the same areas are walked for the change and again for the repaint.
  const std::vector<sw_dlg::TTableArea> areas = WalkedAreas(*this, CurrentBlock());
  // Each cell of the areas read, then changed.
  auto eachCell = [&](const std::function<void(std::int32_t row, std::int32_t col)>& change) {
    for (const sw_dlg::TTableArea& a : areas)
      for (std::int32_t row = a.firstRow; row <= a.lastRow; ++row)
        for (std::int32_t col = a.firstCol; col <= a.lastCol; ++col) {
          t.SeekLayerElem(ActualLayer, row, col);
          t.GetElem();
          change(row, col);
        }
  };
  sw_dta::CStyleList* styles = t.styleList;
  bool styleChanged = false;
  if (styles != nullptr && (styles->state & sw_dta::ssLinesIntoStyle) != 0) {
    // Each cell read makes its style the list's current one, which takes
    // the change (recorded once), and with it every cell of that style.
    std::set<std::uint32_t> recorded;
    eachCell([&](std::int32_t, std::int32_t) {
      if (styles->currentElem == nullptr) return;
      // AppendElem gets 1 here for a style and 0 below for a cell. Three cells of one style and
      // one of another leave two records, though ChangeStyle runs for all four, repeating the same
      // value.
      if (recorded.insert(styles->currentHandle).second) t.AppendElem(1, &Expression);
      sw_dta::TStyle changed = styles->current;
      changed.justify = lines(changed.justify);
      styles->ChangeStyle(changed);
      styles->current = changed;
      styleChanged = true;
    });
  } else {
    eachCell([&](std::int32_t row, std::int32_t col) {
      t.AppendElem(0, &Expression);
      // Marks the justification as the cell's own, so that the changed word belongs to the cell
      // and not to its style.
      t.item.privateParts |= gr_dta::ppJustify;
      t.item.justify = lines(t.item.justify);
      if (t.item.type == gr_dta::ctEmpty) t.item.type = gr_dta::ctFormat;
      t.SeekLayerElem(ActualLayer, row, col);
      t.PutElem();
    });
  }
  t.UndoFinish();
  Options |= opAreaCommand;
  // A changed style may also be used by cells outside the areas, so the whole view is repainted;
  // otherwise the areas are enough.
  if (styleChanged) InvalidateView();
  else
    for (const sw_dlg::TTableArea& a : areas) PaintViewRegion(a.firstRow, a.firstCol, a.lastRow, a.lastCol);
  Options &= ~opAreaCommand;
  // The buttons must show the cursor cell, while t.item still holds the last cell walked.
  t.ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  SetButtonsJustify(t.item.justify);
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
  PaintModified(true);
  // An edit under way in the edit line is ended, with Editing already false when Leave runs.
  if (PEditLine != nullptr && PEditLine->Box() != nullptr && PEditLine->Box()->Editing) {
    PEditLine->Box()->Editing = false;
    PEditLine->Leave();
  }
}

void CTableView::ChangeTextCase(bool upper) {
  if (PDTA == nullptr) return;
  sw_dta::CDataTable& t = *PDTA;
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  sw_dlg::TTableArea cursor;
  // Without marks only the cursor cell is changed, not the current block that ToggleParagraph
  // takes.
  sw_dlg::MakeTArea(cursor, ActualRow, ActualCol, ActualRow, ActualCol);
  bool changed = false;
  for (const sw_dlg::TTableArea& a : WalkedAreas(*this, cursor))
    for (std::int32_t row = a.firstRow; row <= a.lastRow; ++row) {
      for (std::int32_t col = a.firstCol; col <= a.lastCol; ++col) {
        if (!t.ReadLayerElem(ActualLayer, row, col)) continue;
        gr_dta::TItem& item = t.item;
        // Locked cells and anything other than text or the text result of a formula are passed
        // over, so numbers in a marked area stay untouched.
        if ((item.attrib & gr_dta::caLocked) ||
            (item.type != gr_dta::ctText && item.type != gr_dta::ctFormulaText))
          continue;
        // One byte longer than strncpy may fill and zeroed beforehand, so the copy is always
        // terminated.
        char text[kTextHigh + 1] = {};
        std::strncpy(text, gr_dta::ItemText(item), kTextHigh);
        if (upper) rtbase::StrUpper(kTextHigh, text);
        else rtbase::StrLower(kTextHigh, text);
        // Text already in the wanted case is not written: "ABC" stays alone under Alt+U, while
        // "Abc" goes on to be stored.
        if (std::strcmp(text, gr_dta::ItemText(item)) == 0) continue;
        // A change of case records no undo step.
        gr_dta::SetItemText(t.item, text);
        t.SeekLayerElem(ActualLayer, row, col);
        t.PutElem();
        changed = true;
        InvalidateItemsRect(0, row, col, row, col);
      }
    }
  ShowCursorCell();
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
  // The document counts as modified only if some cell really changed, whereas the style and
  // multi-line commands mark it whenever they run to the end.
  if (changed) PaintModified(true);
}

}  // namespace dv_grid
