// The keys of the table view: accelerators turned into command events, Tab
// and Shift+Tab into arrows, Save of a file that is not a table file into
// Save as and the refusal of saving a read-only document; the cursor and
// page keys with their moves, which step over hidden rows and columns
// (Ctrl+Home and Ctrl+End to the first and the last filled cell).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

using vcore::MakeKeyCode;

constexpr std::uint32_t kcCtrl = vcore::kcCtrl;
constexpr std::uint32_t kcShift = vcore::kcShift;
constexpr std::uint32_t kcAlt = vcore::kcAlt;
constexpr std::uint32_t kNumPlus = 0x6B;
constexpr std::uint32_t kNumMinus = 0x6D;
constexpr char kTableExtension[] = "TBW";

// The fixed codes, tested first.
struct TKeyCommand {
  // In kFixedKeys and kPlainKeys this is a whole key code (virtual key, character and modifiers);
  // in kCtrlKeys it is the control character alone.
  std::uint32_t code;
  std::uint32_t command;
};
// The Ctrl codes here have character 0, so they must be matched before the Ctrl branch of
// TranslateKey, which compares characters only and returns.
constexpr TKeyCommand kFixedKeys[] = {
    {MakeKeyCode(vcore::VK_INSERT, 0, kcCtrl), cmCopy},
    {MakeKeyCode(kNumPlus, 0, kcCtrl), cmNextLayer},
    {MakeKeyCode(kNumMinus, 0, kcCtrl), cmPrevLayer},
    {MakeKeyCode(vcore::VK_ESCAPE, 0x1B), cmDeselect},
};
// Ctrl and a letter, by its control character.
constexpr TKeyCommand kCtrlKeys[] = {
    {2, cmMarkBlock}, {3, cmCopy},     {4, cmDate},     {6, cmFind},  {7, cmGraph}, {8, cmReplace},
    {9, cmPicture},   {20, cmTime},    {22, cmPaste},   {24, cmCut},  {26, cmUndo},
};
// A letter's control character is its place in the alphabet: S is the 19th letter, Z the 26th.
constexpr std::uint32_t kCtrlS = 19;
constexpr std::uint32_t kCtrlZ = 26;
// The plain codes, tested last.
constexpr TKeyCommand kPlainKeys[] = {
    {MakeKeyCode(vcore::VK_DELETE, 0), cmDelete},
    {MakeKeyCode(vcore::VK_INSERT, 0, kcShift), cmPaste},
    {MakeKeyCode(vcore::VK_DELETE, 0, kcShift), cmCut},
    {MakeKeyCode(vcore::VK_F2, 0, kcAlt), cmEditItem},
    {MakeKeyCode(vcore::VK_F5, 0, kcAlt), cmGoTo},
    {MakeKeyCode(vcore::VK_F9, 0, kcAlt), cmRecalculate},
};
constexpr std::uint32_t kTab = MakeKeyCode(vcore::VK_TAB, 0x09);
constexpr std::uint32_t kShiftTab = MakeKeyCode(vcore::VK_TAB, 0x09, kcShift);
// The keys Shift turns into marking by keys.
constexpr std::uint32_t kMarkKeys[] = {vcore::VK_LEFT, vcore::VK_RIGHT, vcore::VK_UP,
                                       vcore::VK_DOWN, vcore::VK_PRIOR, vcore::VK_NEXT};

// The cursor and page keys and their moves.
struct TMoveKey {
  std::uint32_t code;
  void (CTableView::*move)();
};
// Matched by the whole code, so a key with an unlisted modifier, such as Shift+Home, finds no move
// here.
constexpr TMoveKey kMoveKeys[] = {
    {MakeKeyCode(vcore::VK_PRIOR, 0), &CTableView::PageUp},
    {MakeKeyCode(vcore::VK_UP, 0, kcCtrl), &CTableView::PageUp},
    {MakeKeyCode(vcore::VK_NEXT, 0), &CTableView::PageDown},
    {MakeKeyCode(vcore::VK_DOWN, 0, kcCtrl), &CTableView::PageDown},
    {MakeKeyCode(vcore::VK_END, 0), &CTableView::GoRowEnd},
    {MakeKeyCode(vcore::VK_HOME, 0), &CTableView::GoRowStart},
    {MakeKeyCode(vcore::VK_HOME, 0, kcCtrl), &CTableView::GoFirstCell},
    {MakeKeyCode(vcore::VK_END, 0, kcCtrl), &CTableView::GoLastCell},
    {MakeKeyCode(vcore::VK_LEFT, 0), &CTableView::MoveLeft},
    {MakeKeyCode(vcore::VK_UP, 0), &CTableView::MoveUp},
    {MakeKeyCode(vcore::VK_RIGHT, 0), &CTableView::MoveRight},
    {MakeKeyCode(vcore::VK_DOWN, 0), &CTableView::MoveDown},
    {MakeKeyCode(vcore::VK_PRIOR, 0, kcCtrl), &CTableView::ScrollToFirstRow},
    {MakeKeyCode(vcore::VK_NEXT, 0, kcCtrl), &CTableView::ScrollToLastRow},
    {MakeKeyCode(vcore::VK_LEFT, 0, kcCtrl), &CTableView::PageLeft},
    {MakeKeyCode(vcore::VK_RIGHT, 0, kcCtrl), &CTableView::PageRight},
};

// Turns the event into a command in place. Its Kind is no longer a key, so ReceiveMoveKey ignores
// it afterwards.
void ToCommand(vcore::TEvent* e, std::uint32_t command) {
  e->Kind = evCommand;
  e->Code = command;
  e->Info = 0;
}

// The file name's extension, upper-cased, without its dot.
std::string Extension(const char* name) {
  // "report.tbw" gives "TBW". A name without an extension gives an empty string, and so does
  // ".tbw", whose leading dot counts as part of the stem.
  std::string ext = std::filesystem::path(name).extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  // The cast matters for letters beyond ASCII: toupper is undefined for a negative char.
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

// --- Translation ---------------------------------------------------------------------------------------

void CTableView::TranslateKey(vcore::TEvent* e) {
  // The first match wins, in this order: fixed codes, Shift with a marking key, the Ctrl keys,
  // Tab, plain codes. A key that matches none stays as it is and can still be a move key.
  if (e->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
    const std::uint32_t code = vcore::FoldShift(e->Code);
    for (const TKeyCommand& k : kFixedKeys)
      if (code == k.code) return ToCommand(e, k.command);
    const std::uint32_t virtualKey = vcore::KeyVirtual(code), character = vcore::KeyChar(code);
    // Tested before the Ctrl branch, and by virtual key alone, so Ctrl+Shift+Left marks as well.
    if ((code & kcShift) && std::find(std::begin(kMarkKeys), std::end(kMarkKeys), virtualKey) != std::end(kMarkKeys)) {
      // The key goes with the command: its first press already moves the
      // block's corner.
      ToCommand(e, cmMarkByKeys);
      // Set after ToCommand, which clears Info.
      e->Info = code;
      return;
    }
    // Each path through this branch returns, so a Ctrl key without a command, such as Ctrl+Home,
    // stays a key event for ReceiveMoveKey.
    if (code & kcCtrl) {
      if ((code & kcShift) && character == kCtrlZ) return ToCommand(e, cmRedo);
      if (character == kCtrlS) {
        // Ctrl+S is not made a command here. The key passes on unless the read-only setting is on
        // and the view is not editable.
        if ((State & stReadOnlySetting) && !Editable) StopEvent(e);
        return;
      }
      // Of the Ctrl+Shift letters only Z has a command; without this return Ctrl+Shift+C would
      // copy like Ctrl+C.
      if (code & kcShift) return;
      for (const TKeyCommand& k : kCtrlKeys)
        if (character == k.code) return ToCommand(e, k.command);
      return;
    }
    if (code == kTab) {
      // Still a key event, now with the arrow's code, so ReceiveMoveKey finds MoveRight for it.
      e->Code = MakeKeyCode(vcore::VK_RIGHT, 0);
      return;
    }
    if (code == kShiftTab) {
      // The code carries no Shift; with it the key would stand for marking instead of a step to
      // the left.
      e->Code = MakeKeyCode(vcore::VK_LEFT, 0);
      return;
    }
    for (const TKeyCommand& k : kPlainKeys)
      if (code == k.code) return ToCommand(e, k.command);
    return;
  }
  if ((e->Kind & evCommands) == 0 || (e->Code != cmSave && e->Code != cmSaveAs)) return;
  // The code is changed before the read-only tests, so they apply to Save and Save as alike. A
  // file name without an extension also ends in Save as.
  if (e->Code == cmSave && Extension(FileName) != kTableExtension) e->Code = cmSaveAs;
  const bool readOnly = (State & stReadOnlySetting) || (Options & opReadOnlyFile);
  // With opEditor a refusal is reported through RO, and Editable plays no part; without it the
  // event is stopped silently, also when the view is not editable.
  if (Options & opEditor) {
    if (readOnly) {
      RO(roFile);
      StopEvent(e);
    }
    return;
  }
  if (readOnly || !Editable) StopEvent(e);
}

void CTableView::ReceiveMoveKey(vcore::TEvent* e) {
  if ((e->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) == 0) return;
  const std::uint32_t code = vcore::FoldShift(e->Code);
  // A matching key is used up even if its move finds nowhere to go, as with Up on the first row.
  for (const TMoveKey& k : kMoveKeys)
    if (code == k.code) {
      (this->*k.move)();
      StopEvent(e);
      return;
    }
}

// --- Single steps ----------------------------------------------------------------------------------------

void CTableView::MoveUp() {
  Select();
  DeselectArea();
  // PrevElem works on a copy, so ActualRow changes only through SetYItem. When there is no row
  // above, the block is already dropped, but the cursor and MoveDir stay.
  std::uint32_t row = std::uint32_t(ActualRow);
  if (!RowSize.PrevElem(row)) return;
  SetYItem(std::int32_t(row));
  MoveDir = mdUp;
}

void CTableView::MoveDown() {
  Select();
  DeselectArea();
  std::uint32_t row = std::uint32_t(ActualRow);
  // NextElem can step past the table's end, hence the second test: with 100 rows, index 100 is
  // refused.
  if (!RowSize.NextElem(row) || std::int32_t(row) >= Rows) return;
  SetYItem(std::int32_t(row));
  MoveDir = mdDown;
}

void CTableView::MoveLeft() {
  Select();
  DeselectArea();
  std::uint32_t col = std::uint32_t(ActualCol);
  if (!ColSize.PrevElem(col)) return;
  SetXItem(std::int32_t(col));
  MoveDir = mdLeft;
}

void CTableView::MoveRight() {
  Select();
  DeselectArea();
  std::uint32_t col = std::uint32_t(ActualCol);
  if (!ColSize.NextElem(col) || std::int32_t(col) >= Cols) return;
  SetXItem(std::int32_t(col));
  MoveDir = mdRight;
}

// --- Pages -------------------------------------------------------------------------------------------------

namespace {

// The lowest element from floor up to last whose run up to last (included)
// is together below limit (at most limit with orEqual); last itself at
// least.
std::int32_t FirstFitting(const sw_dlg::CElemSize& sizes, std::int32_t floor, std::int32_t last, std::int32_t limit,
                          bool orEqual) {
  std::int32_t first = last;
  // With elements of 20, last 9 and limit 100, elements 5 to 9 measure exactly 100: orEqual
  // returns 5, otherwise the result is 6. An element larger than the limit is returned alone, so a
  // page move still advances.
  while (first - 1 >= floor) {
    const std::int32_t d = sizes.GetAbsDist(std::uint32_t(first - 1), std::uint32_t(last) + 1);
    if (orEqual ? d > limit : d >= limit) break;
    --first;
  }
  return first;
}

}  // namespace

void CTableView::PageUp() {
  const std::int32_t x = LogPos.x, y = LogPos.y;
  if (TitleRows < y) {
    DeselectArea();
    Overwrite.InitData();
    // The new page ends at the row just above the old top row: with y 20 and ten rows fitting,
    // rows 10 to 19 are shown.
    const std::int32_t first = FirstFitting(RowSize, TitleRows, y - 1, Rect.h - TitleHeight, true);
    ScrollToRow(x, first);
  } else if (ActualRow != 0) {
    SetYItem(y);
  }
}

void CTableView::PageDown() {
  const std::int32_t x = LogPos.x, y = LogPos.y;
  if (Rows == y + 1 || y + LogSize.y >= Rows) return;
  DeselectArea();
  Overwrite.InitData();
  const std::int32_t next = y + LogSize.y + 1;
  // The upper edge of next is the lower edge of row y + LogSize.y. If that lies below the view,
  // the row was cut off and starts the new page; otherwise the page starts one row later. With y 0
  // and LogSize.y 10 that is row 10 or 11. The max moves on by a row even when LogSize.y is 0.
  std::int32_t first = next >= Rows || GetYPos(next) > Rect.h ? y + std::max(LogSize.y, 1) : next;
  first = std::min(first, Rows - 1);
  ScrollToRow(x, first);
}

void CTableView::PageLeft() {
  const std::int32_t x = LogPos.x;
  if (TitleCols < x) {
    DeselectArea();
    Overwrite.InitData();
    SetItem(FirstFitting(ColSize, TitleCols, x - 1, Rect.w - TitleWidth, false), ActualRow);
  } else if (ActualCol != TitleCols) {
    SetItem(x, ActualRow);
  }
}

void CTableView::PageRight() {
  const std::int32_t x = LogPos.x, y = LogPos.y;
  if (Cols == x + 1 || x + LogSize.x >= Cols) return;
  DeselectArea();
  Overwrite.InitData();
  // Kept before NewLogPos replaces it, since ShowNewLogPos needs the position the screen still
  // shows.
  const vdata::TLogCoord old = LogPos;
  NewLogPos({x + std::max(LogSize.x, 1), y});
  ShowNewLogPos(old);
  SetItem(LogPos.x, ActualRow);
}

void CTableView::GoRowStart() {
  if (TitleCols < LogPos.x) {
    DeselectArea();
    NewLogPos({TitleCols, LogPos.y});
    DisplayUpdate();
  }
  SetItem(LogPos.x, ActualRow);
}

void CTableView::GoFirstCell() {
  DeselectArea();
  Overwrite.InitData();
  if (LogPos.x != TitleCols || LogPos.y != TitleRows) {
    NewLogPos({TitleCols, TitleRows});
    DisplayUpdate();
  }
  // The sheet is scrolled to the first cell behind the titles, but the cursor goes to cell 0, 0,
  // which lies inside them when titles are locked.
  SetItem(0, 0);
}

void CTableView::GoLastCell() {
  if (PDTA == nullptr) return;
  PDTA->SeekLayer(ActualLayer);
  const std::int32_t row = std::max(PDTA->GetLastRow(), 0);
  // The last filled column of all rows down to row, so the target can itself be empty: with row 50
  // filled to column 3 and row 10 to column 8, the cursor goes to column 8 of row 50. An empty
  // layer gives cell 0, 0.
  const std::int32_t col = std::max(PDTA->GetLastColArea(0, row), 0);
  DeselectArea();
  Overwrite.InitData();
  // Scrolled only when the cell lies outside the shown cells: it becomes
  // the last one shown.
  vdata::TLogCoord to = LogPos;
  // The max keeps title rows out of the scrolled part: a target in row 1 with TitleRows 2 gives 2.
  if (row < LogPos.y || LogPos.y + LogSize.y < row)
    to.y = std::max(FirstFitting(RowSize, 0, row, Rect.h - TitleHeight, false), TitleRows);
  if (col < LogPos.x || LogPos.x + LogSize.x < col)
    to.x = std::max(FirstFitting(ColSize, 0, col, Rect.w - TitleWidth, false), TitleCols);
  if (to.x != LogPos.x || to.y != LogPos.y) {
    NewLogPos(to);
    DisplayUpdate();
  }
  SetItem(col, row);
}

void CTableView::GoRowEnd() {
  if (PDTA == nullptr) return;
  PDTA->SeekLayer(ActualLayer);
  // Looks at all the rows on screen, not just the cursor's, so the cursor can land beyond the end
  // of its own row.
  const std::int32_t last = std::max(PDTA->GetLastColArea(LogPos.y, LogPos.y + LogSize.y), 0);
  if (LogPos.x + LogSize.x < last) {
    DeselectArea();
    NewLogPos({FirstFitting(ColSize, 0, last, Rect.w - TitleWidth, false), LogPos.y});
    DisplayUpdate();
  }
  SetItem(last, ActualRow);
}

void CTableView::ScrollToFirstRow() {
  if (TitleRows >= LogPos.y) return;
  DeselectArea();
  Overwrite.InitData();
  NewLogPos({LogPos.x, TitleRows});
  // LogPos already holds the new position here, so the cursor goes to the first row below the
  // titles and keeps its column.
  SetItem(ActualCol, LogPos.y);
  DisplayUpdate();
}

void CTableView::ScrollToLastRow() {
  if (PDTA == nullptr) return;
  PDTA->SeekLayer(ActualLayer);
  const std::int32_t last = PDTA->GetLastRow();
  if (TitleRows >= last) return;
  DeselectArea();
  Overwrite.InitData();
  const std::int32_t first = FirstFitting(RowSize, 0, last, Rect.h - TitleHeight, false);
  // The last page is already shown: the block is dropped, but the cursor stays.
  if (first == LogPos.y) return;
  NewLogPos({LogPos.x, first});
  SetItem(ActualCol, LogPos.y);
  DisplayUpdate();
}

void CTableView::ScrollToRow(std::int32_t x, std::int32_t row) {
  // Row becomes both the top row and the cursor's row. ActualRow is set directly, so the block
  // must be collapsed onto the same cell; the steps lie between BeginCursorMove and EndCursorMove,
  // and an early return would leave that pair open.
  BeginCursorMove();
  ActualRow = row;
  SetBlock(ActualRow, ActualCol, ActualRow, ActualCol);
  if (LogPos.x != x || LogPos.y != row) {
    const vdata::TLogCoord old = LogPos;
    NewLogPos({x, row});
    ShowNewLogPos(old);
  }
  EndCursorMove(false, true);
  SetSelect(true);
}

}  // namespace dv_grid
