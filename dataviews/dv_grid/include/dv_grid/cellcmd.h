// The table view's cell commands and the dialogs they open: the command
// ids of the formatting, border, font, value, clearing, option, marking
// and automatic-sum commands; the border presets and constants; the font
// size steps; and the one place that opens each of the commands' dialogs
// (RunCellDialog) with the record the dialog edits.
//
// The dialogs themselves are the table dialogs' (number format, font,
// justification, colours, cell format, border, clear, series,
// units, recalculation, logical words, grid, mark block, attributes and
// the atoms editor). The built-in runner opens each kind's box
// (OpenTableDialog, with the cell formats' RunFormatDialog); a host or a
// test puts a runner of its own in its place (SetCellDialogRunner), which
// edits the record and answers OK (4) as the dialog would.
//
// Threads: the GUI thread. Ownership: the request belongs to the command
// that opens the dialog; the runner only edits it. Errors: none; a
// dialog's answer other than OK changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_grid/areas.h"
#include "dv_grid/items.h"
#include "dv_grid/layerparams.h"
#include "dv_grid/tablesort.h"

namespace dv_grid {

class CTableView;

// --- Command ids -------------------------------------------------------------------------------
inline constexpr std::uint32_t cmNumberFormat = 2025;
inline constexpr std::uint32_t cmFontDialog = 2018;
inline constexpr std::uint32_t cmJustifyDialog = 2021;
inline constexpr std::uint32_t cmColorsDialog = 2019;
inline constexpr std::uint32_t cmTextColorDialog = 2136;
inline constexpr std::uint32_t cmPaperColorDialog = 2137;
inline constexpr std::uint32_t cmPatternDialog = 2138;
inline constexpr std::uint32_t cmOneClickChoice = 2180;
inline constexpr std::uint32_t cmBorderDialog = 2020;
inline constexpr std::uint32_t cmOutline = 2015;
inline constexpr std::uint32_t cmUnderlineBlock = 2031;
inline constexpr std::uint32_t cmFontBox = 2300;
inline constexpr std::uint32_t cmApplyAtoms = 2505;
inline constexpr std::uint32_t cmCalculateDialog = 2045;
inline constexpr std::uint32_t cmLogicalFormat = 2054;
inline constexpr std::uint32_t cmAutoMove = 2065;
inline constexpr std::uint32_t cmUnitsDialog = 2066;
inline constexpr std::uint32_t cmCellAttrib = 2109;

// The cell format dialog's change set: the values the user changed.
enum : std::uint32_t {
  fcNumber = 1u << 0,
  fcFace = 1u << 2,
  fcSize = 1u << 3,
  fcBold = 1u << 4,  // to 7: the four style bits
  fcHorizontal = 1u << 8,
  fcVertical = 1u << 9,
  fcTextColor = 1u << 11,
  fcPaper = 1u << 12,
  fcPattern = 1u << 13,
  fcHide = 1u << 20,
  fcLock = 1u << 21,
  fcParagraph = 1u << 22,
  fcOrientation = 1u << 23,
};
// The changes that touch a cell at all.
inline constexpr std::uint32_t kFormatChanges = 0x00F03BFDu;

// Undecided groups of the font and justification dialogs (and of the
// attributes box: bit 16 keeps the hiding, bit 17 the lock of each cell).
enum : std::uint32_t {
  udFirst = 1u << 16,
  udHorizontal = 1u << 16,
  udVertical = 1u << 17,
  udParagraph = 1u << 18,
  udOrientation = 1u << 19,
  udAllFontStyles = 0xFu << 16,
};

// Border lines (flag byte, kind); the flag bits of a line.
enum : std::uint8_t {
  blDouble = 0x01,
  blInner = 0x04,
  blDiffers = 0x40,
  blUnchanged = 0x80,
};
enum : std::int8_t { bkNone = 0, bkThin = 1, bkThick = 2 };
// The sides of an area's border record (sw_dlg::TBorder2).
enum : std::uint32_t { b2Top = 0, b2Bottom = 1, b2Left = 2, b2Right = 3, b2InnerV = 4, b2InnerH = 5 };
constexpr gr_dta::TItemBorder BorderLine(std::uint8_t flags, std::int8_t kind) { return {flags, kind, 0, 0, 0}; }
inline constexpr gr_dta::TItemBorder BorderUnchanged = BorderLine(blUnchanged, bkNone);
inline constexpr gr_dta::TItemBorder BorderEmpty = BorderLine(0, bkNone);
inline constexpr gr_dta::TItemBorder BorderNoneInner = BorderLine(blInner, bkNone);
inline constexpr gr_dta::TItemBorder BorderThin = BorderLine(0, bkThin);
inline constexpr gr_dta::TItemBorder BorderThick = BorderLine(0, bkThick);
inline constexpr gr_dta::TItemBorder BorderThinInner = BorderLine(blInner, bkThin);
inline constexpr gr_dta::TItemBorder BorderThickInner = BorderLine(blInner, bkThick);
inline constexpr gr_dta::TItemBorder BorderDouble = BorderLine(blDouble, bkThin);
inline constexpr gr_dta::TItemBorder BorderDoubleInner = BorderLine(blDouble | blInner, bkThin);
// The border record of one of the sixteen presets of the border button
// (0 .. 15); lines a preset does not set stay BorderUnchanged. FALSE for
// another index.
bool BorderPreset(std::uint32_t index, sw_dlg::TBorder2& out);
inline constexpr std::uint32_t kBorderPresets = 16;

// The steps of the font size buttons.
inline constexpr std::uint32_t kFontSizes[] = {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The size a size box text stands for when it is not a number.
inline constexpr std::uint32_t kFallbackFontSize = 8;
// FontSizeCommand's modes: the size box, one step up, one step down.
enum : std::uint32_t { fsBox = 0, fsGrow = 1, fsShrink = 2 };
// The number formats of the date and time commands.
inline constexpr std::uint16_t kDateNow = 0x0301;
inline constexpr std::uint16_t kTimeNow = 0x0401;
// The clear dialog's choices.
enum : std::uint32_t { clAll = 1u << 0, clValue = 1u << 1 };
// MacroArg while the atoms editor runs.
enum : std::int32_t { maNone = 0, maConstants = 1, maMacros = 2 };
// The period of the moving frame of the automatic sum (the framework's
// timer units, milliseconds).
inline constexpr std::uint32_t kMarqueePeriod = 40;

// --- The dialogs -------------------------------------------------------------------------------
enum class TCellDialog : std::uint32_t {
  NumberFormat,  // group, index; one cell or several
  Font,          // face, size, style (undecided style bits 16 + k)
  Justify,       // justify (undecided groups udHorizontal ...)
  Colors,        // colourKind 0 "Barvy a vzor", 1 text, 2 paper, 3 pattern; textColor, paper
  CellFormat,    // "Nastavení buněk": every value above, border, protection; changes
  Border,        // "Rámeček...": border
  Clear,         // " Smazat": mode (ClearMode)
  Series,        // "Posloupnosti...": mode (options word), step, end
  Units,         // mode (Units)
  Calculate,     // autoCalc, iterate, maxIterations, maxDeviation
  LogicalFormat, // mode (kind), trueText, falseText
  Grid,          // hGrid, vGrid
  MarkBlock,     // "Označit blok": row1, col1, row2, col2 (0-based), add
  Attributes,    // "Atributy": mode (lock bit 7, hide bit 6, keep bits 17 and 16)
  Atoms,         // the atoms editor: mode (maConstants, maMacros), lines out
  Paste,         // the paste box: mode (PasteMode: "Hodnoty", "Atributy", "Velikost buněk")
  Sort,          // the sort box: sort (the settings), row1, col1, row2, col2 (the block)
  Find,          // the find box: findText, replaceText, mode (FindOptions); add: with the replacement
  InsertLine,    // "Vložení řádku"/"Smazání řádku": add (insert), position (1-based row), count, lowest,
                 // highest; mode bit 1 set on the way out for "Posun sloupce"
  InsertColumn,  // "Vložení sloupce"/"Smazání sloupce": the same with 0-based columns, "Posun řádku"
  ColSize,       // the column box: mode (0 width, 1 hide, 2 show), units, size (without the grid line),
                 // col1 .. col2 (the range), lowest, highest (the column count)
  RowSize,       // the row box: the same with 1-based rows row1 .. row2
  LockTitle,     // the locked-titles box: mode (bit 0 columns, bit 1 rows)
  LayerNames,    // the layer settings box: layer (the chosen one, in and out); the box sends the view
                 // 2348, 2353, 2354 and 2357 for what the user does inside it
  FrameMove,     // the layer choice box: layer (in and out); add: a move (else a copy)
  GoTo,          // "Jdi na": row1 (from 0), col1, in and out; the view's go-to history
  Print,         // "Tisk": row1 .. row2 the layers to print (from 1), in and out; the view's
                 // print page record and print-grid byte (its page setup button)
  FrameProperties,  // "Vlastnosti rámce": mode (the selected frame's follow flags: bit 0 it moves with
                    // the cells, bit 1 it is sized with them)
};
inline constexpr std::uint32_t kDialogOK = 4;
inline constexpr std::uint32_t kDialogCancel = 5;

struct TCellDialogRequest {
  TCellDialog which = TCellDialog::NumberFormat;
  bool several = false;  // the marked areas hold more than one cell
  std::int32_t group = 0, index = 0;
  std::string face;
  std::uint32_t size = 0, style = 0;
  std::uint32_t textColor = 0;
  std::uint32_t justify = 0;
  gr_dta::TPaper paper{};
  std::uint32_t colourKind = 0;
  sw_dlg::TBorder2 border{};
  std::uint32_t protection = 0;
  std::uint32_t changes = 0;
  std::uint32_t mode = 0;
  double step = 0, end = 0;  // Series: the step and the end value (0: none)
  std::int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  bool add = false;
  std::uint8_t autoCalc = 0, iterate = 0;
  std::int32_t maxIterations = 0;
  double maxDeviation = 0;
  std::string trueText, falseText;
  sw_dlg::TGrid hGrid{}, vGrid{};
  // The atoms editor's lines ("NAME=text"), which it applies by sending
  // the view command 2505 with them (ApplyAtoms).
  std::vector<std::string> lines;
  sw_dlg::TParamsRec sort{};
  std::string findText, replaceText;
  // The structural boxes: a position and count, their bounds, the units
  // of sizes and a layer.
  std::int32_t position = 0, count = 0, lowest = 0, highest = 0;
  std::uint32_t units = 0;
  std::int32_t layer = 0;
};

using TCellDialogRunner = std::uint32_t (*)(CTableView& view, TCellDialogRequest& request);
// The built-in runner's boxes: the request's box opened modally over the
// view, its closing command.
std::uint32_t OpenTableDialog(CTableView& view, TCellDialogRequest& request);
// Those of the cell formats: the number format, font, justification,
// colour, border and attributes boxes and "Nastavení buněk" modally over
// the view, filled from the request and
// writing it back on OK; Cancel (5) for the others.
std::uint32_t RunFormatDialog(CTableView& view, TCellDialogRequest& request);
// The runner in place before; null puts the built-in one back.
TCellDialogRunner SetCellDialogRunner(TCellDialogRunner runner);
// Opens the request's dialog modally over the view; its closing command.
std::uint32_t RunCellDialog(CTableView& view, TCellDialogRequest& request);

}  // namespace dv_grid
