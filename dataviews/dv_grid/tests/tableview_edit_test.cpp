// Editing the table view with real keys: what a typed text becomes, the
// in-cell editor's keys and its cancelling, the question of the edit line,
// undo of an entry; the refusals of protected cells and locked layers and
// the layer parameters; the cursor and page keys, the accelerators; the
// cursor's clamping and scrolling, marking blocks, the status statistic
// and the commands that follow the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tableview_edit_fixture.h"

namespace dv_grid_edit {

namespace {

using vcore::MakeKeyCode;

// MakeKeyCode packs virtual key, character and modifiers into one code; the fixture's KeyCode
// takes them apart again to send a real press and release.
constexpr std::uint32_t kEnter = MakeKeyCode(vcore::VK_RETURN, 0x0D);
// Ctrl changes the character as well as the modifier bits: 0x0A here against 0x0D for the plain
// key.
constexpr std::uint32_t kCtrlEnter = MakeKeyCode(vcore::VK_RETURN, 0x0A, vcore::kcCtrl);
constexpr std::uint32_t kEsc = MakeKeyCode(vcore::VK_ESCAPE, 0x1B);
constexpr std::uint32_t kShiftTab = MakeKeyCode(vcore::VK_TAB, 0x09, vcore::kcShift);

class TableEntry : public TableEdit {};

TEST_F(TableEntry, TypedTextsBecomeFormulasNumbersDatesLogicalsAndTexts) {
  // The word for true is asked of the view, so the logical case below holds whatever word the view
  // uses.
  char logical[dv_grid::kTextHigh + 1] = {};
  v_->LogicalValue.GetLogicalString(true, dv_grid::kTextHigh, logical);
  struct TCase {
    const char* typed;
    std::uint16_t format;  // of the cell before, 0: general
    std::uint8_t type;
    double value;
    std::uint16_t formatAfter;  // 0: not checked
    const char* text;
  };
  // Each case fills one cell of column B, from row 1 down. "=A1+1" gives 3 because A1 holds 2; "
  // 42 " loses its blanks; "12,5" is no number here and stays text; "5" typed into a cell of
  // format 0x0300 ends as the number 5 with format 0x0001.
  const TCase cases[] = {
      {"=A1+1", 0, gr_dta::ctFormulaNumber, 3, 0, nullptr},
      {" 42 ", 0, gr_dta::ctNumber, 42, 0, nullptr},
      {"12,5", 0, gr_dta::ctText, 0, 0, "12,5"},
      {"5", 0x0300, gr_dta::ctNumber, 5, 0x0001, nullptr},
      {logical, 0, gr_dta::ctLogical, 1, 0, nullptr},
  };
  Number(0, 0, 2);
  // AutoMove switches on the step after Enter and MoveDir gives its direction; the row check at
  // the end of each round needs both.
  v_->AutoMove = 1;
  v_->MoveDir = dv_grid::mdDown;
  std::int32_t row = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.format != 0) {
      // Start opens the item to be filled and Put stores it, so the format and the bit that marks
      // it as present must be set between the two.
      gr_dta::TItem& item = Start(row, 1, gr_dta::ctFormat, 0);
      item.numberFormat = c.format;
      item.privateParts |= gr_dta::ppNumberFormat;
      Put();
    }
    // SetItem takes the column first, while Start, Cell, Value and Number take the row first.
    v_->SetItem(1, row);
    Type(c.typed, kEnter);
    // Cell returns a reference to the data object's one read buffer, so the checks must come
    // before the next cell is read.
    const gr_dta::TItem& item = Cell(row, 1);
    EXPECT_EQ(item.type, c.type);
    if (c.type == gr_dta::ctLogical) EXPECT_EQ(item.value[0], 1);
    else if (c.text != nullptr) EXPECT_STREQ(gr_dta::ItemText(item), c.text);
    else EXPECT_DOUBLE_EQ(gr_dta::ItemReal(item), c.value);
    if (c.formatAfter != 0) {
      EXPECT_EQ(item.numberFormat, c.formatAfter);
    }
    // Enter steps by AutoMove in the last direction.
    EXPECT_EQ(v_->ActualRow, row + 1);
    EXPECT_EQ(v_->ActualCol, 1);
    ++row;
  }
  // A date in a general cell takes the date format the date test found.
  v_->SetItem(2, 0);
  Type("1.2.2005", kEnter);
  EXPECT_EQ(Cell(0, 2).type, gr_dta::ctNumber);
  // The high byte of the number format tells the kind: 3 is the date, as in the format 0x0300.
  EXPECT_EQ(Cell(0, 2).numberFormat >> 8, 3);
  std::string text, mask;
  // ELineText takes no cell position and works from the item last read, so C1 is read before the
  // call.
  v_->PDTA->ReadLayerElem(1, 0, 2);
  v_->ELineText(text, mask);
  EXPECT_EQ(mask, "##.##.####");
  EXPECT_EQ(text, "01.02.2005");
}

TEST_F(TableEntry, AnIncompleteFormulaIsAskedAboutWithItsReasonAndStoredOnYes) {
  // Typed into the cell: the question names the reason and the place.
  setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  // The text of a message box goes to stderr when its answer comes from the environment, so the
  // capture must start before the key that raises the question.
  testing::internal::CaptureStderr();
  v_->SetItem(0, 0);
  Type("=A1+", kEnter);
  const std::string asked = testing::internal::GetCapturedStderr();
  // The place counts from 1 and includes the equals sign: "=A1+" has four characters, so character
  // 5 is just past its end, where an operand was expected.
  EXPECT_NE(asked.find("Syntaktická chyba ve výrazu (znak 5)\nUkončit editaci záznamu?"), std::string::npos)
      << asked;
  const gr_dta::TItem& item = Cell(0, 0);
  EXPECT_EQ(item.type, gr_dta::ctFormulaLogical);
  // Even a formula that can't be read gets its element in the expression list; it has an error
  // code and no tree, so code that follows exprRef must allow for a null tree.
  const sw_expr::CExprListElem2* e = v_->Expression.ElemOfRef(item.exprRef);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->tree, nullptr);
  EXPECT_NE(e->error, 0);

  // From the edit line: No keeps the text and stores nothing; Yes stores.
  for (const char* answer : {"no", "yes"}) {
    SCOPED_TRACE(answer);
    setenv("QK_MSGBOX_ANSWERS", answer, 1);
    v_->SetItem(1, 0);
    // MakeActualItem works on the item last read, so the target cell B1 is read first, as the
    // fixture's Formula does.
    v_->PDTA->ReadLayerElem(1, 0, 1);
    // Marks the entry as coming from the edit line, the case in which No must leave the text with
    // the caller.
    v_->EditLineEntry = 1;
    // The buffer has the full text length plus the closing zero, because MakeActualItem is told it
    // may use kTextHigh characters.
    char buf[dv_grid::kTextHigh + 1] = "=A1+";
    testing::internal::CaptureStderr();
    const bool stored = v_->MakeActualItem(dv_grid::kTextHigh, buf, false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Ukončit editaci záznamu?"), std::string::npos) << log;
    EXPECT_EQ(stored, std::string(answer) == "yes");
    if (!stored) {
      // After No the caller's buffer is still as typed, so the user can go on editing it.
      EXPECT_STREQ(buf, "=A1+");
    }
  }
}

// A cell stored by the in-cell editor shows in the tool box's edit line
// at once, also when the cursor stays on it (Ctrl+Enter).
TEST_F(TableEntry, AStoredEntryReachesTheEditLineWhereTheCursorStays) {
  // The fixture switches the tool box off for typing, so it may not have been made yet; the edit
  // line is reached through it.
  if (v_->PToolBox == nullptr) {
    ASSERT_NE(v_->InitFriendToolBox(), nullptr);
  }
  ASSERT_NE(v_->PEditLine, nullptr);
  ASSERT_NE(v_->PEditLine->Box(), nullptr);
  v_->SetItem(1, 1);
  // The line starts empty, so the "42" found later must come from the store itself.
  EXPECT_EQ(v_->PEditLine->Box()->Text(), "");
  Type("42", kCtrlEnter);
  // The cursor has not moved, which rules out a cursor step as the cause of the refreshed line.
  EXPECT_EQ(v_->ActualRow, 1);
  EXPECT_EQ(v_->PEditLine->Box()->Text(), "42");
}

TEST_F(TableEntry, CtrlEnterMakesAnArrayFormulaAndEnterAPlainOne) {
  // A1:B2 holds 1, 2 in its first row and 3, 4 in its second.
  Number(0, 0, 1), Number(0, 1, 2), Number(1, 0, 3), Number(1, 1, 4);
  v_->SetItem(3, 0);
  Type("=A1:B2*2", kCtrlEnter);
  // Ctrl+Enter stores and stays.
  EXPECT_EQ(v_->ActualCol, 3);
  const sw_expr::CExprListElem2* array = v_->Expression.ElemOfRef(Cell(0, 3).exprRef);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->kind, sw_expr::vtMatrix);
  // The array was entered in D1 and spreads over D1:E2; its last cell, E2, belongs to B2 and gives
  // 4 * 2 = 8.
  EXPECT_DOUBLE_EQ(Value(1, 4), 8);
  // Column G lies clear of D1:E2, so the plain formula can't touch the array.
  v_->SetItem(6, 0);
  Type("=A1:B2*2", kEnter);
  const sw_expr::CExprListElem2* plain = v_->Expression.ElemOfRef(Cell(0, 6).exprRef);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain->kind, sw_expr::vtMatrix);
}

TEST_F(TableEntry, EscAndTheRightButtonPutTheCellAndItsPictureBack) {
  Number(1, 1, 7);
  v_->SetItem(1, 1);
  // The picture is taken with the cursor already on the cell, so that only the cancelled editing
  // could make a difference.
  const QImage before = Picture();
  Type("99", kEsc);
  EXPECT_EQ(Cell(1, 1).type, gr_dta::ctNumber);
  EXPECT_DOUBLE_EQ(Value(1, 1), 7);
  EXPECT_TRUE(vtest::SameImage(Inner(Grab()), Inner(before)));
  const TPt p = Mid(3, 3);
  // The right button goes down over another cell, D4, while the editor's loop runs; it must cancel
  // like Esc and not store the "55".
  Script(CharStep('5'), {CharStep('5'), Press(p, 0, vcore::mbRight), Release(p, 0, vcore::mbRight)});
  EXPECT_DOUBLE_EQ(Value(1, 1), 7);
  EXPECT_TRUE(vtest::SameImage(Inner(Grab()), Inner(before)));
  // A cancelled entry must leave nothing to undo, or the user's next Undo would seem to do
  // nothing.
  EXPECT_TRUE(v_->PDTA->UndoEmpty());
}

TEST_F(TableEntry, ShiftTabAtTheFirstColumnAfterTheTitlesStoresAndStays) {
  // One title column and no title rows, so column 1 is the first one the cursor can step back to.
  Titles(1, 0);
  v_->SetItem(1, 2);
  Type("4", kShiftTab);
  EXPECT_DOUBLE_EQ(Value(2, 1), 4);
  EXPECT_EQ(v_->ActualCol, 1);
  EXPECT_EQ(v_->ActualRow, 2);
  // The left button stores too and leaves the cursor where it was.
  v_->SetItem(2, 2);
  const TPt p = Mid(5, 5);
  // The press lands on F6 while C3 is being edited: the click only ends the editing, and the
  // cursor does not jump to the clicked cell.
  Script(CharStep('6'), {Press(p), Release(p)});
  EXPECT_DOUBLE_EQ(Value(2, 2), 6);
  EXPECT_EQ(v_->ActualCol, 2);
}

TEST_F(TableEntry, OneUndoRemovesTheEntry) {
  Number(0, 0, 1);
  v_->SetItem(0, 0);
  Type("25", kEnter);
  EXPECT_DOUBLE_EQ(Value(0, 0), 25);
  // A stored entry clears Saved, which marks the document as changed.
  EXPECT_FALSE(v_->Saved);
  vcore::TEvent undo;
  undo.Kind = dv_grid::evCommand;
  undo.Code = dv_grid::cmUndo;
  v_->ReceiveEvent(&undo);
  // The undo brings back the earlier number, not an empty cell; both typed digits go in the one
  // step, as the empty undo list shows.
  EXPECT_DOUBLE_EQ(Value(0, 0), 1);
  EXPECT_TRUE(v_->PDTA->UndoEmpty());
}

// --- Protection and layer parameters ------------------------------------------------------------

class TableProtection : public TableEdit {};

TEST_F(TableProtection, AProtectedCellAndALockedLayerRefuseTypingWithTheirMessage) {
  Number(1, 1, 3);
  // The attribute is set on the item Start has opened; the value goes into the same item through
  // PDTA->item, and Put stores both together.
  Start(1, 1, gr_dta::ctNumber, 0).attrib |= gr_dta::caLocked;
  gr_dta::SetItemReal(v_->PDTA->item, 3);
  Put();
  v_->SetItem(1, 1);
  testing::internal::CaptureStderr();
  // A plain Char is enough here: a refused key starts no editor loop, so no script is needed to
  // end one.
  Char('8');
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Buňka chráněna proti zápisu!"), std::string::npos) << log;
  EXPECT_NE(log.find("Upozornění"), std::string::npos);
  EXPECT_DOUBLE_EQ(Value(1, 1), 3);

  ASSERT_NE(v_->PDocRec, nullptr);
  v_->PDocRec[dv_grid::kDocRecLocks] = 1;  // layer 1
  v_->SetItem(2, 2);
  testing::internal::CaptureStderr();
  Char('8');
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Vrstva chráněna proti zápisu!"), std::string::npos) << log;
  EXPECT_EQ(Cell(2, 2).type, gr_dta::ctEmpty);

  // The lock followed when the layer is shown again: read-only, and only
  // unlocking offered.
  MenuOf({dv_grid::cmLockLayer, dv_grid::cmUnlockLayer, dv_grid::cmMarkPrintArea, dv_grid::cmCancelPrintArea});
  // The layer's present state is saved before it is loaded again, so that the lock is what changes
  // between the two.
  v_->SaveLayerParams(1);
  v_->SetLayerParams(1);
  EXPECT_FALSE(v_->Editable);
  EXPECT_TRUE(menu_.IsEnabled(dv_grid::cmUnlockLayer));
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmLockLayer));
  EXPECT_TRUE(menu_.IsChecked(dv_grid::cmCancelPrintArea));
  // Changing the record is not enough by itself; the view and its menu follow once SetLayerParams
  // reads it.
  v_->PDocRec[dv_grid::kDocRecLocks] = 0;
  v_->SetLayerParams(1);
  EXPECT_TRUE(v_->Editable);
  EXPECT_TRUE(menu_.IsEnabled(dv_grid::cmLockLayer));
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmUnlockLayer));
}

TEST_F(TableProtection, ROShowsOnlyItsFourKindsAndRereadsTheCursorCell) {
  Number(0, 0, 5);
  v_->SetItem(0, 0);
  struct TCase {
    std::uint32_t kind;
    const char* text;
  };
  // Kind 3 has a message, 7 and 0 have none; the cell must be read again in all three cases.
  for (const TCase& c : {TCase{3, "Soubor je otevřen jen pro čtení."}, TCase{7, nullptr}, TCase{0, nullptr}}) {
    SCOPED_TRACE(c.kind);
    // The data object is moved off to row 4, column 4 first, so finding row 0 and the value 5
    // afterwards proves that RO read the cursor cell itself.
    v_->PDTA->SeekLayerElem(1, 4, 4);
    v_->PDTA->GetElem();
    testing::internal::CaptureStderr();
    v_->RO(c.kind);
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.text != nullptr) EXPECT_NE(log.find(c.text), std::string::npos) << log;
    else EXPECT_EQ(log.find("Upozorn"), std::string::npos) << log;
    EXPECT_EQ(v_->PDTA->GetActualRow(), 0);
    EXPECT_DOUBLE_EQ(gr_dta::ItemReal(v_->PDTA->item), 5);
  }
}

TEST_F(TableProtection, ALayerWithoutStoredSizesGetsTheDefaultsOfItsGrids) {
  v_->LayerList.SetLastIndex(3);
  struct TCase {
    bool grids;
    std::uint16_t width, height;
  };
  // A shown grid takes one pixel of each cell: 56 by 17 with grids, 55 by 16 without.
  for (const TCase& c : {TCase{true, 56, 17}, TCase{false, 55, 16}}) {
    SCOPED_TRACE(c.grids);
    sw_dlg::TLayerInterval& l = v_->LayerParams.Layer(2);
    // Emptied size lists stand for a layer with nothing stored, which makes SetLayerParams fall
    // back on the defaults.
    l.cols = {};
    l.rows = {};
    l.state.hGrid.shown = l.state.vGrid.shown = c.grids ? 1 : 0;
    v_->SetLayerParams(2);
    EXPECT_EQ(v_->ColSize.GetSize(7), c.width);
    EXPECT_EQ(v_->RowSize.GetSize(300), c.height);
  }
  // The cursor, the block and the marks come back with their layer.
  v_->SetItem(3, 4);
  v_->SelectBlock(false, 0, 4, 3, 6, 5);
  // The cursor and marks go into the record of layer 1, and the next two calls wipe them from the
  // view, so what is checked below can only come from that record.
  v_->SaveLayerParams(1);
  v_->DeselectArea();
  v_->SetItem(0, 0);
  v_->SetLayerParams(1);
  EXPECT_EQ(v_->ActualCol, 3);
  EXPECT_EQ(v_->ActualRow, 4);
  EXPECT_EQ(Areas(), (std::vector<std::vector<std::int32_t>>{{4, 3, 6, 5}}));
}

// --- Keys -------------------------------------------------------------------------------------------

class TableKeys : public TableEdit {
 protected:
  // These keys run outside any modal loop, so they are sent one after another without a script.
  void Keys(std::initializer_list<std::uint32_t> codes) {
    for (const std::uint32_t c : codes) KeyCode(c);
  }
};

constexpr std::uint32_t kRight = MakeKeyCode(vcore::VK_RIGHT, 0);
constexpr std::uint32_t kDown = MakeKeyCode(vcore::VK_DOWN, 0);
constexpr std::uint32_t kTab = MakeKeyCode(vcore::VK_TAB, 0x09);
constexpr std::uint32_t kPgUp = MakeKeyCode(vcore::VK_PRIOR, 0);
constexpr std::uint32_t kPgDn = MakeKeyCode(vcore::VK_NEXT, 0);
constexpr std::uint32_t kEnd = MakeKeyCode(vcore::VK_END, 0);
constexpr std::uint32_t kCtrlPgDn = MakeKeyCode(vcore::VK_NEXT, 0, vcore::kcCtrl);

TEST_F(TableKeys, StepsSkipHiddenRowsAndColumnsAndStopAtTheLastVisibleOne) {
  // With columns 5 to 255 hidden, column 4 is the last visible one.
  for (std::int32_t c = 5; c < 256; ++c) HideCol(c);
  v_->SetItem(4, 0);
  // A direction that Right would never set serves as a marker: a step that can't be made must
  // leave MoveDir alone.
  v_->MoveDir = dv_grid::mdUp;
  Keys({kRight});
  EXPECT_EQ(v_->ActualCol, 4);
  EXPECT_EQ(v_->MoveDir, dv_grid::mdUp);
  for (std::int32_t r : {2, 3, 4}) HideRow(r);
  // Rows 2 to 4 are hidden, so one step down from row 1 lands on row 5.
  v_->SetItem(0, 1);
  Keys({kDown});
  EXPECT_EQ(v_->ActualRow, 5);
  EXPECT_EQ(v_->MoveDir, dv_grid::mdDown);
}

TEST_F(TableKeys, TabIsRightOnlyWhileTheViewTranslatesKeys) {
  v_->SetItem(0, 0);
  Keys({kTab});
  EXPECT_EQ(v_->ActualCol, 1);
  // The table view has an Options field of its own, so the base class's flags need the qualified
  // name.
  v_->view::CView::Options &= ~view::ofSelectable;
  vcore::TEvent tab;
  tab.Kind = vcore::evKeyDown;
  tab.Code = kTab;
  // The event is handed to the view directly, so the result does not depend on how the window
  // passes on keys.
  v_->ReceiveEvent(&tab);
  EXPECT_EQ(v_->ActualCol, 1);
  v_->view::CView::Options |= view::ofSelectable;
}

TEST_F(TableKeys, PageKeysAtTheTitlesAndOnTheLastPage) {
  Titles(0, 2);
  v_->SetItem(0, 6);
  Keys({kPgUp});
  // The first shown row is just after the titles: the cursor goes there.
  EXPECT_EQ(v_->ActualRow, 2);
  EXPECT_EQ(v_->LogPos.y, 2);
  v_->SetItem(0, 8191);
  // A copy of the scroll position, to show that Page Down on the last page neither scrolls nor
  // moves the cursor.
  const vdata::TLogCoord last = v_->LogPos;
  Keys({kPgDn});
  EXPECT_EQ(v_->LogPos, last);
  EXPECT_EQ(v_->ActualRow, 8191);
  Keys({kPgUp});
  EXPECT_LT(v_->LogPos.y, last.y);
}

TEST_F(TableKeys, CtrlPgDnShowsTheLastUsedRowAndEndOnEmptyRowsGoesToColumnZero) {
  // The only used cell is in row 500, which makes that the last used row.
  Number(500, 2, 1);
  v_->SetItem(3, 0);
  Keys({kCtrlPgDn});
  // Row 500 is the last one shown whole; the cursor is on the first shown row.
  const std::int32_t first = v_->LogPos.y;
  EXPECT_EQ(v_->ActualRow, first);
  // The bottom edge of row 500 may pass the view's height by one pixel at most, while the next
  // check wants row 501 to end beyond it.
  EXPECT_LE(v_->GetYPos(500) + v_->RowSize.GetSize(500), v_->Rect.h + 1);
  EXPECT_GT(v_->GetYPos(501) + v_->RowSize.GetSize(501), v_->Rect.h);
  v_->SetItem(6, 10);
  v_->NewLogPos({0, 0});
  Keys({kEnd});
  EXPECT_EQ(v_->ActualCol, 0);
  EXPECT_EQ(v_->ActualRow, 10);
}

TEST_F(TableKeys, AcceleratorsBecomeTheirCommands) {
  // For an accelerator the last field is a command; for a key that stays a key it is the resulting
  // key code.
  struct TCase {
    std::uint32_t code;
    std::uint32_t kind, command;
  };
  // With Ctrl the character is the letter's place in the alphabet, so both Z cases carry 26 and
  // only Shift tells Redo from Undo. Shift+Tab turns into the Left key, and Ctrl+Q, which has no
  // command, must come through unchanged.
  const TCase cases[] = {
      {MakeKeyCode(vcore::VK_INSERT, 0, vcore::kcCtrl), dv_grid::evCommand, dv_grid::cmCopy},
      {MakeKeyCode(vcore::VK_INSERT, 0, vcore::kcShift), dv_grid::evCommand, dv_grid::cmPaste},
      {MakeKeyCode(vcore::VK_DELETE, 0, vcore::kcShift), dv_grid::evCommand, dv_grid::cmCut},
      {MakeKeyCode('Z', 26, vcore::kcCtrl | vcore::kcShift), dv_grid::evCommand, dv_grid::cmRedo},
      {MakeKeyCode('Z', 26, vcore::kcCtrl), dv_grid::evCommand, dv_grid::cmUndo},
      {MakeKeyCode('V', 22, vcore::kcCtrl), dv_grid::evCommand, dv_grid::cmPaste},
      {MakeKeyCode(vcore::VK_F9, 0, vcore::kcAlt), dv_grid::evCommand, dv_grid::cmRecalculate},
      {MakeKeyCode(vcore::VK_RIGHT, 0, vcore::kcShift), dv_grid::evCommand, dv_grid::cmMarkByKeys},
      {MakeKeyCode(vcore::VK_TAB, 9, vcore::kcShift), vcore::evKeyDown, MakeKeyCode(vcore::VK_LEFT, 0)},
      {MakeKeyCode('Q', 17, vcore::kcCtrl), vcore::evKeyDown, MakeKeyCode('Q', 17, vcore::kcCtrl)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = c.code;
    v_->TranslateKey(&e);
    EXPECT_EQ(e.Kind, c.kind);
    EXPECT_EQ(e.Code, c.command);
  }
}

TEST_F(TableKeys, SavingARefusedDocumentAndSaveOfAForeignFile) {
  // Ctrl+S on a view read-only by the settings and not editable is swallowed.
  v_->State |= dv_grid::stReadOnlySetting;
  v_->SetEditable(false);
  vcore::TEvent s;
  s.Kind = vcore::evKeyDown;
  s.Code = MakeKeyCode('S', 19, vcore::kcCtrl);
  v_->TranslateKey(&s);
  // A Kind of 0 means the event is used up and nothing further will act on it.
  EXPECT_EQ(s.Kind, 0u);
  // The stand-alone editor says why.
  v_->Options |= dv_grid::opEditor;
  vcore::TEvent save;
  save.Kind = dv_grid::evCommand;
  save.Code = dv_grid::cmSave;
  testing::internal::CaptureStderr();
  v_->TranslateKey(&save);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Soubor je otevřen jen pro čtení."), std::string::npos);
  EXPECT_EQ(save.Kind, 0u);
  // Both causes of the refusal are lifted, or the saves below would be swallowed before the file
  // name mattered.
  v_->State &= ~dv_grid::stReadOnlySetting;
  v_->SetEditable(true);
  // Save of a file that is not a table file becomes Save as.
  v_->SetFileNames("/tmp/data.csv");
  // The refused save had its Kind cleared, so the event is filled in afresh; for the last save
  // only Code needs resetting.
  save.Kind = dv_grid::evCommand;
  save.Code = dv_grid::cmSave;
  v_->TranslateKey(&save);
  EXPECT_EQ(save.Code, dv_grid::cmSaveAs);
  v_->SetFileNames("/tmp/data.tbw");
  save.Code = dv_grid::cmSave;
  v_->TranslateKey(&save);
  EXPECT_EQ(save.Code, dv_grid::cmSave);
}

// --- The cursor and the selection ------------------------------------------------------------------

class TableCursor : public TableEdit {};

TEST_F(TableCursor, SetItemClampsAndOnItsOwnCellOnlyCollapsesAMarkedBlock) {
  // The table has columns 0 to 255 and rows 0 to 8191; positions outside go to the nearest edge.
  v_->SetItem(-5, 8192);
  EXPECT_EQ(v_->ActualCol, 0);
  EXPECT_EQ(v_->ActualRow, 8191);
  v_->SetItem(2, 2);
  const QImage before = Picture();
  const std::uint8_t phase = v_->SelBorderPhase;
  v_->SetItem(2, 2);
  EXPECT_EQ(v_->SelBorderPhase, phase);  // the border was not touched
  EXPECT_TRUE(vtest::SameImage(Grab(), before));
  // Now more than the cursor cell is marked, so the same SetItem call has work to do: it shrinks
  // the selection to the one cell.
  v_->SetBlock(2, 2, 4, 3);
  v_->SetItem(2, 2);
  EXPECT_EQ(v_->SelShift.rowSpan, 0);
  EXPECT_EQ(v_->SelTo.firstRow, 2);
}

TEST_F(TableCursor, APartlyShownLastColumnScrollsByWholeColumnsUpToIt) {
  // 400 pixels: columns of 56 show 7 whole and the eighth (7) in part.
  v_->SetItem(0, 0);
  // First shown column plus the number shown whole, 0 + 7, is the index of the partly shown
  // column.
  const std::int32_t last = v_->LogPos.x + v_->LogSize.x;
  v_->SetItem(last, 0);
  // One column of scrolling is enough: columns 1 to 7 take 7 * 56 = 392 of the 400 pixels.
  EXPECT_EQ(v_->LogPos.x, 1);
  EXPECT_LE(v_->GetXPos(last) + v_->ColSize.GetSize(std::uint32_t(last)), v_->Rect.w);
  // A column far beyond becomes the first shown one; the titles never scroll.
  v_->SetItem(100, 0);
  EXPECT_EQ(v_->LogPos.x, 100);
  Titles(1, 0);
  v_->SetItem(0, 0);
  // Column 0 is a title and always in view, so the scrolled part goes back no further than column
  // 1.
  EXPECT_EQ(v_->LogPos.x, 1);
}

TEST_F(TableCursor, SelectBlockMarksTheRectangleOfItsCornersInAnyOrder) {
  v_->SetItem(8, 8);
  v_->SelectBlock(false, 0, 0, 0, 1, 1);
  // With false the new block replaces the marks, with true it is added to them; the corners 5,3
  // and 1,1 come out ordered as 1,1 to 5,3.
  v_->SelectBlock(false, 0, 5, 3, 1, 1);
  EXPECT_EQ(Areas(), (std::vector<std::vector<std::int32_t>>{{1, 1, 5, 3}}));
  EXPECT_EQ(v_->CurrentBlock().lastCol, 3);
  v_->SelectBlock(true, 0, 9000, 300, 8190, 250);
  // Row 9000 and column 300 are cut to 8191 and 255, and the newest area comes first in the list.
  EXPECT_EQ(Areas()[0], (std::vector<std::int32_t>{8190, 250, 8191, 255}));
  v_->SelectBlock(false, 0, 5, 3, 1, 1);
  // A layer past the last is ignored; another layer keeps it in its record.
  v_->SelectBlock(true, 9, 0, 0, 2, 2);
  v_->SelectBlock(true, 2, 0, 0, 2, 2);
  EXPECT_EQ(Areas().size(), 1u);
  // The mark for layer 2, which is not shown, waits in that layer's record and does not appear
  // among the view's own areas.
  EXPECT_EQ(v_->LayerParams.Layer(2).selectList.count, 1u);
  v_->DeselectBlock(2);
  EXPECT_EQ(v_->LayerParams.Layer(2).selectList.count, 0u);
}

TEST_F(TableCursor, TheStatusShowsTheAverageOfAllMarkedAreas) {
  Number(0, 0, 1), Number(0, 1, 2), Number(1, 0, 3), Number(1, 1, 4);
  Number(3, 3, 10), Number(4, 3, 20), Number(5, 3, 30);
  StatusOf(sw_dlg::skAverage);
  // The first block sums to 10 over four cells and the second to 60 over three, so the average is
  // 70 / 7 = 10. Averaging the two blocks' averages, 2.5 and 20, would give 11.25.
  v_->SelectBlock(false, 0, 0, 0, 1, 1);
  v_->SelectBlock(true, 0, 3, 3, 5, 3);
  v_->CalcSelectArea();
  EXPECT_EQ(status_.ValueText(), std::string(dv_grid_::_AvgPrefix) + "10");
  // A new kind shows only after the statistic is calculated again, whereas DeselectArea below
  // clears the text by itself.
  status_.Kind = sw_dlg::skSum;
  v_->CalcSelectArea();
  EXPECT_EQ(status_.ValueText(), std::string(dv_grid_::_SumPrefix) + "70");
  v_->DeselectArea();
  EXPECT_EQ(status_.ValueText(), "");
}

TEST_F(TableCursor, RowCommandsAreDisabledInsideTheTitleRows) {
  MenuOf({dv_grid::cmInsertRow, dv_grid::cmDeleteRow, dv_grid::cmInsertCol, dv_grid::cmDeleteCol});
  Titles(0, 2);
  // Row 1 is the second of the two title rows; only the row commands are barred there, as the
  // column commands don't depend on it.
  v_->SetItem(0, 1);
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmInsertRow));
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmDeleteRow));
  EXPECT_TRUE(menu_.IsEnabled(dv_grid::cmInsertCol));
  v_->SetItem(0, 4);
  EXPECT_TRUE(menu_.IsEnabled(dv_grid::cmInsertRow));
}

TEST_F(TableCursor, ThePageBreakCommandsAndTheStepAfterEnterFollowTheCursor) {
  MenuOf({dv_grid::cmSetPageBreak, dv_grid::cmRemovePageBreak});
  // The bit on column 2 means a break after that column, so it belongs to a cursor in column 3,
  // where removing it is offered.
  v_->ColSize.SetBit(2, dv_grid::kUserBreakBit);
  v_->SetItem(1, 1);
  EXPECT_TRUE(menu_.IsEnabled(dv_grid::cmSetPageBreak));
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmRemovePageBreak));
  v_->SetItem(3, 1);
  EXPECT_TRUE(menu_.IsEnabled(dv_grid::cmRemovePageBreak));
  v_->SetItem(0, 0);
  // No row or column comes before the first cell, so there is nothing to break off.
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmSetPageBreak));
  // Enter steps by the last direction only while AutoMove is on, and not
  // past the table's edge.
  v_->MoveDir = dv_grid::mdRight;
  v_->AutoSetItem();
  EXPECT_EQ(v_->ActualCol, 0);
  v_->AutoMove = 1;
  v_->AutoSetItem();
  EXPECT_EQ(v_->ActualCol, 1);
  // Column 255 is the last, so the step to the right has nowhere to go and the cursor stays.
  v_->SetItem(255, 0);
  v_->AutoSetItem();
  EXPECT_EQ(v_->ActualCol, 255);
}

TEST_F(TableCursor, TheEditLineTextOfEachKindOfCell) {
  Number(0, 0, 1.0 / 3);
  Text(0, 1, "abc");
  Logical(0, 2, false);
  gr_dta::TItem& hidden = Start(0, 3, gr_dta::ctText, 0);
  gr_dta::SetItemText(hidden, "secret");
  // The hidden attribute must keep the text out of the edit line, so the wanted string for this
  // cell is empty.
  hidden.attrib |= gr_dta::caHidden;
  Put();
  char no[dv_grid::kTextHigh + 1] = {};
  v_->LogicalValue.GetLogicalString(false, dv_grid::kTextHigh, no);
  // A third is written with fifteen decimals, and the logical word is again the view's own.
  const std::string want[] = {"0.333333333333333", "abc", no, ""};
  for (std::int32_t c = 0; c < 4; ++c) {
    // The cell is read first because ELineText describes the item last read; none of these four
    // kinds has an input mask, unlike a date.
    v_->PDTA->ReadLayerElem(1, 0, c);
    std::string text, mask;
    v_->ELineText(text, mask);
    EXPECT_EQ(text, want[c]) << c;
    EXPECT_EQ(mask, "");
  }
}

}  // namespace

}  // namespace dv_grid_edit
