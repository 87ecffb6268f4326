// The edit line of a table window, driven by real keys and clicks through
// the window: a typed key moves the editing there and mirrors it into the
// cell; Enter, Tab and the arrows store with undo and move the cursor;
// Escape and Cancel put the cell back whole; a refused formula stays in the
// box; a locked cell is warned about and never written; the label names
// the cell and its type, or the size of the area being marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dv_grid/cellcmd.h"
#include "tableview_edit_fixture.h"

namespace dv_grid_edit {

namespace {

using vcore::MakeKeyCode;

constexpr std::uint32_t kELEnter = MakeKeyCode(vcore::VK_RETURN, 0x0D);
constexpr std::uint32_t kELEsc = MakeKeyCode(vcore::VK_ESCAPE, 0x1B);
constexpr std::uint32_t kELTab = MakeKeyCode(vcore::VK_TAB, 0x09);
constexpr std::uint32_t kELShiftTab = MakeKeyCode(vcore::VK_TAB, 0x09, vcore::kcShift);
constexpr std::uint32_t kELRight = MakeKeyCode(vcore::VK_RIGHT, 0);
constexpr std::uint32_t kELDown = MakeKeyCode(vcore::VK_DOWN, 0);
constexpr std::uint16_t kDateFormat = 0x0300;

using TableELine = TableWithLine;

TEST_F(TableELine, ATypedFormulaWaitsInTheLineAndEnterStoresItAndMovesOn) {
  Number(0, 0, 5);
  v_->AutoMove = 1;
  v_->MoveDir = dv_grid::mdDown;
  v_->SetItem(1, 0);
  const bool savedBefore = v_->Saved;
  Keys("=A1+1");
  EXPECT_EQ(box_->Text(), "=A1+1");
  EXPECT_TRUE(box_->Editing);
  EXPECT_TRUE(line_->IsSelected());
  EXPECT_EQ(box_->LastText, "=A1+1");  // mirrored into the cell's buffer
  EXPECT_EQ(Cell(0, 1).type, gr_dta::ctEmpty);
  EXPECT_EQ(v_->Saved, savedBefore);
  KeyCode(kELEnter);
  const gr_dta::TItem& c = Cell(0, 1);
  EXPECT_EQ(c.type, gr_dta::ctFormulaNumber);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(c), 6);
  EXPECT_EQ(v_->ActualRow, 1);
  EXPECT_EQ(v_->ActualCol, 1);
  EXPECT_FALSE(box_->Editing);
  EXPECT_FALSE(line_->IsSelected());
  EXPECT_TRUE(v_->IsSelected());
  EXPECT_FALSE(v_->Saved);
  EXPECT_FALSE(v_->PDTA->UndoEmpty());
  // The next key goes to the table again, and so on into the line.
  Keys("8");
  EXPECT_EQ(box_->Text(), "8");
  KeyCode(kELEnter);
  EXPECT_DOUBLE_EQ(Value(1, 1), 8);
}

TEST_F(TableELine, TabShiftTabAndArrowsStoreAndMoveWithinTheTable) {
  struct TCase {
    std::int32_t col;
    std::uint32_t key;
    std::int32_t wantCol, wantRow;
  } cases[] = {
      {v_->Cols - 1, kELTab, v_->Cols - 1, 2},  // the last column: stored, staying
      {0, kELShiftTab, 0, 2},
      {3, kELRight, 4, 2},  // editing started from the cell: an arrow stores
      {3, kELDown, 3, 3},
      {5, kELShiftTab, 4, 2},
  };
  double value = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.col);
    v_->SetItem(c.col, 2);
    Keys(std::to_string(int(value)));
    KeyCode(c.key);
    EXPECT_DOUBLE_EQ(Value(2, c.col), value);
    EXPECT_EQ(v_->ActualCol, c.wantCol);
    EXPECT_EQ(v_->ActualRow, c.wantRow);
    EXPECT_FALSE(box_->Editing);
    value += 1;
  }
}

TEST_F(TableELine, EscapeAndCancelPutTheCellBackWholeAfterATypeChange) {
  gr_dta::TItem& start = Start(2, 2, gr_dta::ctNumber, dv_grid_picture::jRight);
  gr_dta::SetItemReal(start, 45000);
  start.numberFormat = kDateFormat;
  start.privateParts |= gr_dta::ppNumberFormat;
  Put();
  const gr_dta::TItem before = Cell(2, 2);
  for (const bool button : {false, true}) {
    SCOPED_TRACE(button);
    v_->SetItem(0, 0);
    v_->SetItem(2, 2);
    const std::string shown = box_->Text();
    Keys("abc");
    ASSERT_TRUE(box_->Editing);
    if (button) {
      vtool::CToolButton* cancel = line_->Button(dv_grid::cmELineCancel);
      ASSERT_NE(cancel, nullptr);
      EXPECT_FALSE(cancel->IsDisabled());
      ASSERT_TRUE(vtest::ClickOn(*win_, *cancel));
    } else {
      KeyCode(kELEsc);
    }
    EXPECT_FALSE(box_->Editing);
    EXPECT_EQ(box_->Text(), shown);
    EXPECT_EQ(v_->PDTA->item.type, before.type);
    const gr_dta::TItem& after = Cell(2, 2);
    EXPECT_EQ(after.type, before.type);
    EXPECT_DOUBLE_EQ(gr_dta::ItemReal(after), 45000);
    EXPECT_EQ(after.numberFormat, before.numberFormat);
    EXPECT_EQ(after.justify, before.justify);
    EXPECT_EQ(after.privateParts, before.privateParts);
    EXPECT_TRUE(v_->PDTA->UndoEmpty());
    EXPECT_TRUE(line_->Button(dv_grid::cmELineCancel)->IsDisabled());
  }
}

TEST_F(TableELine, ARefusedFormulaStaysInTheBoxStillEditing) {
  Number(1, 1, 4);
  v_->SetItem(1, 1);
  // Both questions (Enter, then the click) answered No.
  setenv("QK_MSGBOX_ANSWERS", "no,no", 1);
  Keys("=A1+");
  testing::internal::CaptureStderr();
  KeyCode(kELEnter);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Ukončit editaci záznamu?"), std::string::npos) << log;
  EXPECT_EQ(box_->Text(), "=A1+");
  EXPECT_TRUE(box_->Editing);
  EXPECT_TRUE(line_->IsSelected());
  EXPECT_EQ(v_->ActualCol, 1);
  EXPECT_DOUBLE_EQ(Value(1, 1), 4);
  EXPECT_TRUE(v_->PDTA->UndoEmpty());
  // A click into the cells ends it through OK, which is refused again: the
  // line keeps the text and the cursor stays.
  const TPt p = Mid(4, 4);
  const TPt w = At(p.x, p.y);
  testing::internal::CaptureStderr();
  vtest::Click(win_, w.x, w.y);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(box_->Editing);
  EXPECT_EQ(v_->ActualRow, 1);
  // Mended to a sound formula, OK stores it.
  KeyCode(MakeKeyCode(vcore::VK_BACK, 0x08));
  Keys("*3");
  EXPECT_EQ(box_->Text(), "=A1*3");
  ASSERT_TRUE(vtest::ClickOn(*win_, *line_->Button(dv_grid::cmELineOK)));
  EXPECT_FALSE(box_->Editing);
  EXPECT_EQ(Cell(1, 1).type, gr_dta::ctFormulaNumber);
}

// A formula with texts in double quotes, stored by Tab or by Enter: the
// question says how a text is written and at which character the reading
// stopped; answered No, the line still edits it, and Escape puts the cell
// back.
TEST_F(TableELine, ARefusedFormulaSaysWhyAndWhereAndEscapeCancelsIt) {
  const struct {
    const char* typed;
    std::uint32_t key;
    const char* reason;
  } cases[] = {
      {"=NEXTPOS(\"abcABC\";\"c\";3)", kELTab, "Text se ve vzorci píše mezi apostrofy (znak 10)"},
      {"=NEXTPOS(\"abcABC\";\"c\";3)", kELEnter, "Text se ve vzorci píše mezi apostrofy (znak 10)"},
      {"=1+", kELEnter, "Syntaktická chyba ve výrazu (znak 4)"},
  };
  // One answer a case, taken in turn.
  setenv("QK_MSGBOX_ANSWERS", "no,no,no", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    v_->SetItem(2, 0);
    Keys(c.typed);
    testing::internal::CaptureStderr();
    KeyCode(c.key);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_TRUE(box_->Editing);
    EXPECT_EQ(box_->Text(), c.typed);
    KeyCode(kELEsc);
    EXPECT_FALSE(box_->Editing);
    EXPECT_EQ(box_->Text(), "");
    EXPECT_EQ(Cell(0, 2).type, gr_dta::ctEmpty);
    EXPECT_EQ(v_->ActualCol, 2);
    EXPECT_TRUE(v_->PDTA->UndoEmpty());
  }
}

TEST_F(TableELine, ALockedCellIsWarnedAboutAndNeverWritten) {
  Start(3, 3, gr_dta::ctNumber, 0).attrib |= gr_dta::caLocked;
  gr_dta::SetItemReal(v_->PDTA->item, 9);
  Put();
  v_->SetItem(3, 3);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(vtest::ClickOn(*win_, *box_));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Zamknout"), std::string::npos) << log;
  EXPECT_NE(log.find("Upozornění"), std::string::npos) << log;
  EXPECT_FALSE(box_->Editing);
  EXPECT_FALSE(line_->IsSelected());
  Keys("5");  // the table refuses the key itself
  EXPECT_DOUBLE_EQ(Value(3, 3), 9);
  EXPECT_EQ(v_->ActualCol, 3);
  EXPECT_EQ(v_->ActualRow, 3);
}

TEST_F(TableELine, TheLabelNamesTheCellAndItsTypeOrTheMarkedSize) {
  gr_dta::TItem& date = Start(4, 0, gr_dta::ctNumber, 0);
  gr_dta::SetItemReal(date, 45000);
  date.numberFormat = kDateFormat;
  date.privateParts |= gr_dta::ppNumberFormat;
  Put();
  Number(11, 1, 3);
  Text(2, 2, "x");
  Logical(0, 3, true);
  Formula(6, 27, "=1+1");
  struct TCase {
    std::int32_t row, col;
    const char* label;
  } cases[] = {{4, 0, " A5  DATE"}, {11, 1, " B12  NUM"}, {2, 2, " C3  STR"},
               {0, 3, " D1  BOOL"}, {6, 27, "AB7  EXPR"}, {9, 9, " J10  "}};
  for (const TCase& c : cases) {
    v_->SetItem(c.col, c.row);
    line_->UpdateAddressLabel();
    EXPECT_EQ(line_->Label(), c.label);
  }
  line_->ShowAreaSize(2, 3);
  EXPECT_EQ(line_->Label(), "  3\xD8x2S");
}

// Marking by keys and the automatic sum keep the edit line current: the
// size of the growing block in the label, the formula being picked in the
// box; a pick, entered or cancelled, is one step to undo.
class TablePickLine : public TableELine {
 protected:
  // The edit line's part of the window picture (the line reaches past
  // the window's right edge).
  QImage LinePicture() {
    const QImage all = vtest::WindowImage(win_);
    std::int32_t x = 0, y = 0;
    line_->ConvertToAbs(x, y);
    x -= win_->Rect.x, y -= win_->Rect.y;
    return all.copy(x, y, std::min(line_->Rect.w, all.width() - x), line_->Rect.h).convertToFormat(QImage::Format_RGB32);
  }
  // Numbers in B2:B4 and the cursor below them, in B5.
  void NumbersAboveTheCursor() {
    for (std::int32_t row = 1; row <= 3; ++row) Number(row, 1, row);
    v_->SetItem(1, 4);
  }
  std::function<void()> SumStep() {
    return [this] { CommandTo(*v_, dv_grid::cmSum); };
  }
};

TEST_F(TablePickLine, MarkingByKeysShowsTheBlocksSizeInTheLabelAndTheCellAfterwards) {
  v_->SetItem(1, 2);
  std::string during;
  QImage picture;
  Script(KeyStep(MakeKeyCode(vcore::VK_RIGHT, 0, vcore::kcShift)),
         {KeyStep(MakeKeyCode(vcore::VK_DOWN, 0, vcore::kcShift)), KeyStep(MakeKeyCode(vcore::VK_DOWN, 0, vcore::kcShift)),
          [&] {
            during = line_->Label();
            picture = LinePicture();
          },
          [this] { vtest::KeyRelease(win_, vcore::VK_SHIFT, 0); }});
  EXPECT_EQ(during, "  3\xD8x2S");
  ExpectGolden("dv_grid_eline_marking", picture, 48, 0.004);
  EXPECT_EQ(Areas(), (std::vector<std::vector<std::int32_t>>{{2, 1, 4, 2}}));
  EXPECT_EQ(line_->Label(), " B3  ");
}

TEST_F(TablePickLine, TheSumShowsTheProposedAndThePickedFormulaInTheLine) {
  NumbersAboveTheCursor();
  const TPt from = Mid(1, 3), to = Mid(2, 3);
  std::string proposed, picked;
  QImage picture;
  Script(SumStep(), {[&] { proposed = box_->Text(); }, Press(from), Move({from.x + 4, from.y + 4}), Move(to),
                     Release(to),
                     [&] {
                       picked = box_->Text();
                       picture = LinePicture();
                     },
                     KeyStep(kELEnter)});
  EXPECT_EQ(proposed, "=SUM( B2: B4 )");
  EXPECT_EQ(picked, "=SUM( D2: D3 )");
  ExpectGolden("dv_grid_eline_pick", picture, 48, 0.004);
  EXPECT_EQ(Cell(4, 1).type, gr_dta::ctFormulaNumber);
}

TEST_F(TablePickLine, EnterAndEscapeEachLeaveOneUndoStepAndClearTheLinesState) {
  struct TCase {
    std::uint32_t key;
    std::uint8_t type;
    const char* line;
  } cases[] = {{kELEnter, gr_dta::ctFormulaNumber, "=SUM( B2: B4 )"}, {kELEsc, gr_dta::ctEmpty, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    NumbersAboveTheCursor();
    box_->StateSet = dv_grid::esFromCell | dv_grid::esClear;
    Script(SumStep(), {KeyStep(c.key)});
    EXPECT_EQ(Cell(4, 1).type, c.type);
    EXPECT_EQ(box_->Text(), c.line);
    EXPECT_EQ(box_->StateSet, 0u);
    ASSERT_FALSE(v_->PDTA->UndoEmpty());
    CommandTo(*v_, dv_grid::cmUndo);
    EXPECT_EQ(Cell(4, 1).type, gr_dta::ctEmpty);
    EXPECT_TRUE(v_->PDTA->UndoEmpty()) << "one step";
  }
}

TEST_F(TablePickLine, AClickOnAHeaderEndsThePickWithItsFormula) {
  ASSERT_NE(v_->PColHead, nullptr);
  ASSERT_NE(v_->PRowHead, nullptr);
  for (const TPt head : {TPt{Mid(0, 3).x, -v_->PColHead->Rect.h / 2}, TPt{-v_->PRowHead->Rect.w / 2, Mid(2, 0).y}}) {
    SCOPED_TRACE(head.x);
    NumbersAboveTheCursor();
    Script(SumStep(), {Press(head), Release(head), [this] {
                         // Still picking: Esc would cancel what the click entered.
                         if (view::MouseCapture() == v_) KeyCode(kELEsc);
                       }});
    EXPECT_EQ(Cell(4, 1).type, gr_dta::ctFormulaNumber);
    EXPECT_DOUBLE_EQ(Value(4, 1), 6);
    CommandTo(*v_, dv_grid::cmUndo);
  }
}

// The lock-titles dialog answered with its rows mode.
std::uint32_t LockTheRows(dv_grid::CTableView&, dv_grid::TCellDialogRequest& r) {
  r.mode = 2;
  return dv_grid::kDialogOK;
}

// Scrolled past locked title rows, a pick dragged up over them shows the
// picked area's size in the label; dragged over the cells it leaves the
// label alone.
TEST_F(TablePickLine, APickDraggedOverTheLockedTitlesShowsTheAreasSizeInTheLabel) {
  const dv_grid::TCellDialogRunner saved = dv_grid::SetCellDialogRunner(&LockTheRows);
  v_->SetItem(0, 2);
  CommandTo(*v_, dv_grid::cmLockTitles);
  dv_grid::SetCellDialogRunner(saved);
  ASSERT_EQ(v_->TitleRows, 2);
  v_->NewLogPos({0, 5});
  ASSERT_EQ(v_->LogPos.y, 5);
  ASSERT_GE(v_->LogPos.y + v_->LogSize.y, 10);
  v_->SetItem(3, 9);
  const TPt anchor = Mid(7, 1), below = Mid(8, 2), over{Mid(7, 2).x, v_->TitleHeight / 2};
  std::string overCells, overTitles;
  std::vector<std::vector<std::int32_t>> area;
  Script(SumStep(), {Press(anchor), Move({anchor.x + 4, anchor.y + 4}), Move(below),
                     [&] { overCells = line_->Label(); }, Move(over),
                     [&] {
                       overTitles = line_->Label();
                       area = Areas();
                     },
                     Release(over), KeyStep(kELEsc)});
  EXPECT_EQ(overCells.find("\xD8x"), std::string::npos) << overCells;
  ASSERT_EQ(area.size(), 1u);
  ASSERT_LE(area[0][0], 7) << "the end lies above the anchor";
  char size[32];
  std::snprintf(size, sizeof size, "  %d\xD8x%dS", area[0][2] - area[0][0] + 1, area[0][3] - area[0][1] + 1);
  EXPECT_EQ(overTitles, size);
  EXPECT_EQ(line_->Label(), " D10  ") << "the cursor cell again";
}

}  // namespace

}  // namespace dv_grid_edit
