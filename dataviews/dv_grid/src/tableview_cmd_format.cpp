// The table view's format commands over the marked cells: number format,
// font, justification (by dialog and by the three tool buttons), text
// colour, paper and pattern (by dialog and by the colour buttons), the
// cell format dialog with its change set, and the colours of the default
// style.
#include <cstring>

#include "cellcmd_walk.h"

namespace dv_grid {

namespace {

constexpr std::uint32_t kMaxNumberGroup = 5;
constexpr std::uint32_t kJustifyHorizontal = (1u << 1) | (1u << 2) | (1u << 3);
constexpr std::uint32_t kJustifyVertical = (1u << 4) | (1u << 5) | (1u << 7);
constexpr std::uint32_t kJustifyOrientation = (1u << 10) | (1u << 11) | (1u << 12);
constexpr std::uint32_t kJustifyLines = 1u << 9;
constexpr std::uint32_t kStyleBits = 4;
// The protection bits the cell format dialog sets.
constexpr std::uint8_t kHideBit = gr_dta::caHidden, kLockBit = gr_dta::caLocked;
// The colour dialog's kinds: everything, text, paper, pattern.
constexpr std::uint32_t kColourKindBase = cmTextColorDialog - 1;

// Clears a group of the justification word and sets the first of its bits
// (in the given order) that the dialog's word has.
std::uint32_t MergeGroup(std::uint32_t word, std::uint32_t group, std::initializer_list<std::uint32_t> order,
                         std::uint32_t dialog) {
  word &= ~group;
  for (const std::uint32_t bit : order)
    if (dialog & (1u << bit)) return word | (1u << bit);
  return word;
}

struct TJustifyGroups {
  bool horizontal, vertical, lines, orientation;
};

std::uint32_t MergeJustify(std::uint32_t word, std::uint32_t dialog, TJustifyGroups g) {
  if (g.horizontal) word = MergeGroup(word, kJustifyHorizontal, {1, 3, 2}, dialog);
  if (g.vertical) word = MergeGroup(word, kJustifyVertical, {4, 5, 7}, dialog);
  if (g.lines) word = (word & ~kJustifyLines) | (dialog & kJustifyLines);
  if (g.orientation) word = MergeGroup(word, kJustifyOrientation, {10, 11, 12}, dialog);
  return word;
}

// The font of a cell with the decided parts of a dialog's font: face when
// given, size when given, each style bit k whose keep(k) is false.
std::uint32_t MergeFont(gr_dta::CFontList& fonts, std::uint32_t font, const std::string* face, std::uint32_t size,
                        std::uint32_t style, const std::function<bool(std::uint32_t)>& keep) {
  char oldFace[81] = {};
  std::uint32_t oldSize = 0, oldStyle = 0;
  fonts.GetNameEx(font, oldFace, oldSize, oldStyle);
  std::string newFace = face != nullptr ? *face : std::string(oldFace);
  const std::uint32_t newSize = size != 0 ? size : oldSize;
  std::uint32_t newStyle = oldStyle;
  for (std::uint32_t k = 0; k < kStyleBits; ++k)
    if (!keep(k)) newStyle = (newStyle & ~(1u << k)) | (style & (1u << k));
  return fonts.PackedFont(newFace.c_str(), newSize, newStyle);
}

// The cursor cell read, and the dialog's request prefilled with what
// every format dialog shows of it.
TCellDialogRequest CursorRequest(CTableView& v, TCellDialog which) {
  v.PDTA->ReadLayerElem(v.ActualLayer, v.ActualRow, v.ActualCol);
  const gr_dta::TItem& item = v.PDTA->item;
  TCellDialogRequest r;
  r.which = which;
  r.several = v.SelectAreas.CellsInArea() > 1;
  r.group = item.numberFormat >> 8;
  r.index = item.numberFormat & 0xFF;
  char face[81] = {};
  v.PDTA->fontList->GetNameEx(item.font, face, r.size, r.style);
  r.face = face;
  r.textColor = item.textColor;
  r.justify = item.justify;
  r.paper = item.paper;
  r.protection = item.attrib;
  return r;
}

// The hide and lock bits the dialog changed, taken from its protection.
void Protect(gr_dta::TItem& item, std::uint32_t changes, std::uint32_t protection) {
  for (const auto& [change, bit] : {std::pair{fcHide, kHideBit}, std::pair{fcLock, kLockBit}})
    if (changes & change) item.attrib = std::uint8_t((item.attrib & ~bit) | (protection & bit));
  if (item.type == gr_dta::ctEmpty && (item.attrib & (kHideBit | kLockBit))) item.type = gr_dta::ctFormat;
}

bool OpenWritable(CTableView& v, std::vector<sw_dlg::TTableArea>& areas, bool& skipped, bool lockProtects = true) {
  return v.PDTA != nullptr && WritableAreas(v, areas, skipped, lockProtects);
}

// The areas a dialog command may change, and its dialog (prefilled from
// the cursor cell, then by prepare) answered OK.
bool AskOverAreas(CTableView& v, TCellDialog which, TCellDialogRequest& r, std::vector<sw_dlg::TTableArea>& areas,
                  bool& skipped, const std::function<void(TCellDialogRequest&)>& prepare = nullptr,
                  bool lockProtects = true) {
  if (!OpenWritable(v, areas, skipped, lockProtects)) return false;
  r = CursorRequest(v, which);
  if (prepare) prepare(r);
  return RunCellDialog(v, r) == kDialogOK;
}

// One attribute of every cell of the areas changed as one undo step (or
// as one step for each area).
void ChangeEveryCell(CTableView& v, std::vector<sw_dlg::TTableArea> areas, bool skipped, std::uint32_t kind,
                     std::uint8_t part, bool overflow, const std::function<bool(TFormat&)>& change,
                     TWalkSteps steps = TWalkSteps::One) {
  CCellWalk walk(v, std::move(areas), skipped, kind, 0, true, steps);
  walk.Cells([&](std::int32_t, std::int32_t) { walk.SetAttribute(part, change); });
  walk.Finish(overflow);
}

}  // namespace

// The number format goes on the current block alone, however many areas
// are marked: its box is the one-cell form.
void CTableView::DoNumberFormat() {
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  TCellDialogRequest r;
  if (PDTA == nullptr || !WritableAreas(*this, {CommandBlock(*this)}, areas, skipped)) return;
  r = CursorRequest(*this, TCellDialog::NumberFormat);
  if (RunCellDialog(*this, r) != kDialogOK) return;
  const std::uint32_t group = std::uint32_t(r.group) > kMaxNumberGroup ? 0 : std::uint32_t(r.group);
  const auto word = std::uint16_t(group * 256 + (std::uint32_t(r.index) & 0xFF));
  ChangeEveryCell(*this, std::move(areas), skipped, sw_dta::ukNumberFormat, gr_dta::ppNumberFormat, false,
                  [&](TFormat& f) {
                    f.numberFormat = word;
                    return true;
                  });
}

void CTableView::DoFontDialog() {
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  TCellDialogRequest r;
  if (!AskOverAreas(*this, TCellDialog::Font, r, areas, skipped)) return;
  ChangeEveryCell(
      *this, std::move(areas), skipped, sw_dta::ukFont, gr_dta::ppFont, true,
      [&](TFormat& f) {
        const std::uint32_t font = MergeFont(*PDTA->fontList, f.font, r.face.empty() ? nullptr : &r.face, r.size,
                                             r.style, [&](std::uint32_t k) { return (r.style & (udFirst << k)) != 0; });
        if (font == f.font) return false;
        f.font = std::uint16_t(font);
        return true;
      },
      TWalkSteps::PerArea);
}

void CTableView::DoJustifyDialog() {
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  TCellDialogRequest r;
  if (!AskOverAreas(*this, TCellDialog::Justify, r, areas, skipped)) return;
  const TJustifyGroups groups{(r.justify & udHorizontal) == 0, (r.justify & udVertical) == 0,
                              (r.justify & udParagraph) == 0, (r.justify & udOrientation) == 0};
  ChangeEveryCell(
      *this, std::move(areas), skipped, sw_dta::ukJustify, gr_dta::ppJustify, true,
      [&](TFormat& f) {
        f.justify = MergeJustify(f.justify, r.justify, groups);
        return true;
      },
      TWalkSteps::PerArea);
}

void CTableView::QuickJustify(std::uint32_t bit) {
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  if (!OpenWritable(*this, areas, skipped)) return;
  ChangeEveryCell(*this, std::move(areas), skipped, sw_dta::ukJustify, gr_dta::ppJustify, true, [&](TFormat& f) {
    f.justify = (f.justify & ~kJustifyHorizontal) | (1u << bit);
    return true;
  });
  SetButtonsJustify(PDTA->item.justify & (jwLeft | jwRight | jwCenter | jwLines));
  // The keys go to the table again.
  if (PEditLine != nullptr && PEditLine->IsSelected()) Select();
}

void CTableView::DoColorDialog(std::uint32_t command) {
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  TCellDialogRequest r;
  if (!AskOverAreas(*this, TCellDialog::Colors, r, areas, skipped, [command](TCellDialogRequest& request) {
        request.colourKind = command == cmColorsDialog ? 0 : command - kColourKindBase;
      }))
    return;
  ApplyColors(command, r.textColor, r.paper);
}

void CTableView::ApplyColors(std::uint32_t command, std::uint32_t color, const gr_dta::TPaper& paper) {
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  if (PDTA == nullptr || !WritableAreas(*this, areas, skipped)) return;
  const bool all = command == cmColorsDialog;
  const std::uint32_t kind = all ? 0 : command - kColourKindBase;
  CCellWalk walk(*this, std::move(areas), skipped, sw_dta::ukColour, kind, true);
  walk.Cells([&](std::int32_t, std::int32_t) {
    if (all || command == cmTextColorDialog)
      walk.SetAttribute(gr_dta::ppTextColor, [&](TFormat& f) {
        f.textColor = color;
        return true;
      });
    if (all || command == cmPaperColorDialog)
      walk.SetAttribute(gr_dta::ppPaper, [&](TFormat& f) {
        f.paper.paperColor = paper.paperColor;
        return true;
      });
    if (all || command == cmPatternDialog)
      walk.SetAttribute(gr_dta::ppPattern, [&](TFormat& f) {
        f.paper.patternColor = paper.patternColor;
        std::memcpy(f.paper.pattern, paper.pattern, sizeof f.paper.pattern);
        return true;
      });
  });
  walk.Finish(false);
}

void CTableView::DoCellFormatDialog() {
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  sw_dlg::TBorder2 border{};
  GetBorder(CommandAreas(*this).front(), border);
  FormatChangeSet = 0;
  TCellDialogRequest r;
  if (!AskOverAreas(*this, TCellDialog::CellFormat, r, areas, skipped, [&](TCellDialogRequest& request) {
        request.border = border;
        request.changes = 0;
        if (!request.several) return;
        // Several cells: every value starts undecided.
        request.style |= udAllFontStyles;
        request.justify |= udHorizontal | udVertical | udParagraph | udOrientation;
        request.protection |= udHorizontal | udVertical;
        request.group = request.index = -1;
      }, false))
    return;
  FormatChangeSet = r.changes;
  const std::uint32_t changes = r.changes;
  const bool borderChanged = std::memcmp(&r.border, &border, sizeof border) != 0;
  if (borderChanged) {
    for (std::uint32_t s : {b2Top, b2Bottom, b2Left, b2Right}) r.border.side[s].flags &= std::uint8_t(~blInner);
    for (std::uint32_t s : {b2InnerV, b2InnerH}) r.border.side[s].flags |= blInner;
  }
  // Without marked areas one cell is changed: the cursor cell when the
  // borders changed, else the block's first cell.
  if (SelectAreas.first == nullptr && !areas.empty()) {
    const sw_dlg::TTableArea first = areas.front();
    if (borderChanged) sw_dlg::MakeTArea(areas.front(), ActualRow, ActualCol, ActualRow, ActualCol);
    else sw_dlg::MakeTArea(areas.front(), first.firstRow, first.firstCol, first.firstRow, first.firstCol);
  }
  const TJustifyGroups groups{(changes & fcHorizontal) != 0, (changes & fcVertical) != 0,
                              (changes & fcParagraph) != 0, (changes & fcOrientation) != 0};
  const std::uint32_t group = std::uint32_t(r.group) > kMaxNumberGroup ? 0 : std::uint32_t(r.group);
  // Whether the dialog changes more than the protection, and whether a
  // locked cell was refused that: the cursor cell alone, or cells of the
  // marked areas.
  const bool restyles = (changes & kFormatChanges & ~(fcHide | fcLock)) != 0 || borderChanged;
  const bool cursorOnly = SelectAreas.first == nullptr && areas.size() == 1 &&
                          areas.front().firstRow == areas.front().lastRow && areas.front().firstCol == areas.front().lastCol;
  bool refused = false;
  CCellWalk walk(*this, std::move(areas), skipped, sw_dta::ukFormats, 0, true);
  for (const sw_dlg::TTableArea& area : walk.Areas()) {
    for (std::int32_t row = area.firstRow; row <= area.lastRow; ++row)
      for (std::int32_t col = area.firstCol; col <= area.lastCol; ++col)
        walk.Cell(row, col, [&] {
          // A locked cell takes the dialog's protection alone: the lock
          // the dialog sets, it clears again; the rest of its look is
          // protected, and the user is told once.
          const bool locked = (PDTA->item.attrib & kLockBit) != 0;
          if (locked) {
            if (changes & (fcHide | fcLock)) walk.ChangeItem([&](gr_dta::TItem& item) { Protect(item, changes, r.protection); });
            refused = refused || restyles;
            return;
          }
          if (changes & kFormatChanges) {
            if (changes & (fcFace | fcSize | (0xFu * fcBold)))
              walk.SetAttribute(gr_dta::ppFont, [&](TFormat& f) {
                f.font = std::uint16_t(MergeFont(*PDTA->fontList, f.font, (changes & fcFace) ? &r.face : nullptr,
                                                 (changes & fcSize) ? r.size : 0, r.style,
                                                 [&](std::uint32_t k) { return (changes & (fcBold << k)) == 0; }));
                return true;
              });
            if (changes & (fcHide | fcLock))
              walk.ChangeItem([&](gr_dta::TItem& item) { Protect(item, changes, r.protection); });
            if (changes & fcNumber)
              walk.SetAttribute(gr_dta::ppNumberFormat, [&](TFormat& f) {
                f.numberFormat = std::uint16_t(group * 256 + (std::uint32_t(r.index) & 0xFF));
                return true;
              });
            walk.SetAttribute(gr_dta::ppJustify, [&](TFormat& f) {
              f.justify = MergeJustify(f.justify, r.justify, groups);
              return true;
            });
            if (changes & fcTextColor)
              walk.SetAttribute(gr_dta::ppTextColor, [&](TFormat& f) {
                f.textColor = r.textColor;
                return true;
              });
            if (changes & fcPaper)
              walk.SetAttribute(gr_dta::ppPaper, [&](TFormat& f) {
                f.paper.paperColor = r.paper.paperColor;
                return true;
              });
            if (changes & fcPattern)
              walk.SetAttribute(gr_dta::ppPattern, [&](TFormat& f) {
                f.paper.patternColor = r.paper.patternColor;
                std::memcpy(f.paper.pattern, r.paper.pattern, sizeof f.paper.pattern);
                return true;
              });
          }
          if (borderChanged)
            walk.SetAttribute(gr_dta::ppBorders, [&](TFormat& f) {
              sw_dlg::SetNewBorder(f.borders, r.border, area, col, row);
              return true;
            });
        });
  }
  walk.Finish(true);
  // (The areas the walk left out have said so already.)
  if (refused && !skipped) RO(cursorOnly ? roCell : roBlock);
}

void CTableView::DoTableColors() {
  if (PDTA == nullptr || PDTA->styleList == nullptr || PDTA->styleList->standardElem == nullptr) return;
  sw_dta::TStyle& standard = PDTA->styleList->standardElem->style;
  TCellDialogRequest r;
  r.which = TCellDialog::Colors;
  r.colourKind = 0;
  r.textColor = standard.textColor;
  r.paper = standard.paper;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  standard.textColor = r.textColor;
  standard.paper = r.paper;
  InvalidateView();
  Paint();
  PaintModified(true);
}

}  // namespace dv_grid
