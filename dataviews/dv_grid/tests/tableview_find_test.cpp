// The table view's find and replace on a view made through the registry,
// with the find box answered by a scripted runner and the question box by
// the message box script: the default options, numbers by their plain
// value, an empty layer, a marked-area search without an area, replace-all
// with a replacement holding the searched text, replace-all backwards, the
// stop answer, search again after a replacement, the histories, "nothing
// found" under the view's title, the hit selected in the edit line, the
// cursor put back after find and replace, and search again's range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dv_grid/cellcmd.h"
#include "tableview_edit_fixture.h"

namespace dv_grid_edit {

namespace {

std::string findAnswerText, findAnswerReplace;
std::uint32_t findAnswerMode = 0x12A;
std::uint32_t FindBoxRunner(CTableView&, dv_grid::TCellDialogRequest& r) {
  if (r.which != dv_grid::TCellDialog::Find) return dv_grid::kDialogCancel;
  r.findText = findAnswerText;
  r.replaceText = findAnswerReplace;
  r.mode = findAnswerMode;
  return dv_grid::kDialogOK;
}

// Options: data, forward, and the range.
constexpr std::uint32_t kFindWhole = (1u << 1) | (1u << 7) | (1u << 8);
constexpr std::uint32_t kFindAll = 1u << 4;
constexpr std::uint32_t kFindAsk = 1u << 3;
constexpr std::uint32_t kFindMarked = (1u << 1) | (1u << 6) | (1u << 8);

class TableFind : public TableEdit {
 protected:
  void SetUp() override {
    TableEdit::SetUp();
    findAnswerMode = 0x12A;
    dv_grid::SetCellDialogRunner(&FindBoxRunner);
  }
  void TearDown() override {
    unsetenv("QK_MSGBOX_ANSWERS");
    dv_grid::SetCellDialogRunner(nullptr);
    TableEdit::TearDown();
  }
  void Text(std::int32_t row, std::int32_t col, const char* text) {
    sw_dta::CDataTable& t = *v_->PDTA;
    t.ReadLayerElem(v_->ActualLayer, row, col);
    t.item.type = gr_dta::ctText;
    gr_dta::SetItemText(t.item, text);
    t.SeekLayerElem(v_->ActualLayer, row, col);
    t.PutElem();
  }
  std::string TextAt(std::int32_t row, std::int32_t col) { return gr_dta::ItemText(Cell(row, col)); }
  // Runs the command; what the message boxes said.
  std::string Run(std::uint32_t command, const char* find, const char* replace = "") {
    findAnswerText = find;
    findAnswerReplace = replace;
    testing::internal::CaptureStderr();
    CommandTo(*v_, command);
    return testing::internal::GetCapturedStderr();
  }
};

const std::string kNotFound = "Hledaný řetězec nebyl nalezen";

TEST_F(TableFind, TheDefaultOptionsFindCaseSensitivelyForwardAndNumbersByTheirPlainValue) {
  Text(0, 0, "Abc");
  Text(1, 1, "xabc");
  sw_dta::CDataTable& t = *v_->PDTA;
  t.ReadLayerElem(v_->ActualLayer, 3, 2);
  t.item.type = gr_dta::ctNumber;
  gr_dta::SetItemReal(t.item, 1234567.25);
  t.item.numberFormat = 0x0203;  // a currency with thousands separators
  t.item.privateParts |= gr_dta::ppNumberFormat;
  t.SeekLayerElem(v_->ActualLayer, 3, 2);
  t.PutElem();
  v_->SetItem(0, 0);
  EXPECT_EQ(Run(dv_grid::cmFind, "abc").find(kNotFound), std::string::npos);
  EXPECT_EQ(v_->ActualRow, 1);
  EXPECT_EQ(v_->ActualCol, 1);
  EXPECT_EQ(Run(dv_grid::cmFind, "1234567.25").find(kNotFound), std::string::npos);
  EXPECT_EQ(v_->ActualRow, 3);
  EXPECT_EQ(v_->ActualCol, 2);
  // The histories: newest first, no duplicates.
  Run(dv_grid::cmFind, "abc");
  ASSERT_EQ(v_->FindList.count, 2u);
  EXPECT_STREQ(static_cast<dv_grid::CTextElem*>(v_->FindList.first)->text, "abc");
}

TEST_F(TableFind, AnEmptyLayerAndAMarkedAreaSearchWithoutAnAreaFindNothing) {
  EXPECT_NE(Run(dv_grid::cmFind, "a").find(kNotFound), std::string::npos);
  Text(0, 0, "a");
  findAnswerMode = kFindMarked;
  v_->DeselectArea();
  EXPECT_NE(Run(dv_grid::cmFind, "a").find(kNotFound), std::string::npos);
}

TEST_F(TableFind, ReplaceAllWithTheSearchedTextInTheReplacementEndsAsOneUndoStep) {
  Text(0, 0, "a");
  Text(1, 0, "ba");
  Text(2, 3, "aXa");
  findAnswerMode = kFindWhole | kFindAll;
  Run(dv_grid::cmReplace, "a", "aa");
  EXPECT_EQ(TextAt(0, 0), "aa");
  EXPECT_EQ(TextAt(1, 0), "baa");
  EXPECT_EQ(TextAt(2, 3), "aaXaa");
  CommandTo(*v_, dv_grid::cmUndo);
  EXPECT_EQ(TextAt(0, 0), "a");
  EXPECT_EQ(TextAt(1, 0), "ba");
  EXPECT_EQ(TextAt(2, 3), "aXa");
}

TEST_F(TableFind, ReplaceAllBackwardsTakesEveryOccurrenceOfACell) {
  Text(0, 0, "abXabab");
  Text(2, 1, "ab");
  Text(3, 1, "aab");
  findAnswerMode = (kFindWhole & ~(1u << 8)) | (1u << 9) | kFindAll;
  Run(dv_grid::cmReplace, "ab", "Q");
  EXPECT_EQ(TextAt(0, 0), "QXQQ");
  EXPECT_EQ(TextAt(2, 1), "Q");
  EXPECT_EQ(TextAt(3, 1), "aQ");
}

TEST_F(TableFind, TheStopAnswerKeepsTheChangesSoFarAndSearchAgainReplacesTheNext) {
  Text(0, 0, "x");
  Text(1, 0, "x");
  Text(2, 0, "x");
  findAnswerMode = kFindWhole | kFindAll | kFindAsk;
  setenv("QK_MSGBOX_ANSWERS", "yes,cancel", 1);
  Run(dv_grid::cmReplace, "x", "y");
  EXPECT_EQ(TextAt(0, 0), "y");
  EXPECT_EQ(TextAt(1, 0), "x");
  EXPECT_EQ(TextAt(2, 0), "x");
  unsetenv("QK_MSGBOX_ANSWERS");

  // One replacement at a time, then search again goes on replacing.
  findAnswerMode = kFindWhole;
  Run(dv_grid::cmReplace, "x", "z");
  EXPECT_EQ(TextAt(1, 0), "z");
  EXPECT_EQ(TextAt(2, 0), "x");
  EXPECT_EQ(v_->FindActive, 1);
  Run(dv_grid::cmFindAgain, "x", "z");
  EXPECT_EQ(TextAt(2, 0), "z");
}

TEST_F(TableFind, NothingFoundIsToldUnderTheViewsTitleAlsoWhenAReplaceAllFindsNothingFirst) {
  Text(0, 0, "q");
  v_->SetWinTitle("Rozpocet 2024");
  const std::string told = "[Rozpocet 2024] " + kNotFound;
  EXPECT_NE(Run(dv_grid::cmFind, "w").find(told), std::string::npos);
  findAnswerMode = kFindWhole | kFindAll;
  EXPECT_NE(Run(dv_grid::cmReplace, "w", "v").find(told), std::string::npos) << "a replace-all that finds nothing";
  EXPECT_EQ(Run(dv_grid::cmReplace, "q", "v").find(kNotFound), std::string::npos) << "one that replaced";
  EXPECT_EQ(TextAt(0, 0), "v");
}

TEST_F(TableFind, AHitIsSelectedInTheEditLine) {
  v_->PaintStatus |= dv_grid::psToolBox;
  ASSERT_NE(v_->PEditLine, nullptr);
  dv_grid::CEditLineBox* box = v_->PEditLine->Box();
  ASSERT_NE(box, nullptr);
  Text(2, 1, "abcd");
  v_->SetItem(0, 0);
  Run(dv_grid::cmFind, "bc");
  EXPECT_EQ(v_->ActualRow, 2);
  EXPECT_EQ(box->Text(), "abcd");
  EXPECT_EQ(box->SelectionStart(), 1u);
  EXPECT_EQ(box->SelectionLength(), 2u);
}

TEST_F(TableFind, FindAndReplacePutsTheCursorBackAndSearchAgainGoesOnFromTheLastHit) {
  Text(1, 0, "x");
  Text(3, 0, "x");
  Text(4, 2, "x");
  findAnswerMode = kFindWhole;
  v_->SetItem(2, 0);
  Run(dv_grid::cmReplace, "x", "xy");
  EXPECT_EQ(TextAt(1, 0), "xy");
  EXPECT_EQ(v_->ActualRow, 0);
  EXPECT_EQ(v_->ActualCol, 2);
  // The cursor stayed where the command left it: on from the last hit,
  // past the text put in.
  Run(dv_grid::cmFindAgain, "x", "xy");
  EXPECT_EQ(TextAt(1, 0), "xy");
  EXPECT_EQ(TextAt(3, 0), "xy");
  EXPECT_EQ(TextAt(4, 2), "x");
}

TEST_F(TableFind, SearchAgainRefusesACursorOutsideTheLastRangeAndStartsTheRangeFromACursorThatMoved) {
  for (std::int32_t row : {0, 2, 4, 6}) Text(row, 0, "x");
  v_->SetItem(0, 2);  // column, row
  Run(dv_grid::cmFind, "x");  // from the cursor on: its own cell
  ASSERT_EQ(v_->ActualRow, 2);
  struct TCase {
    const char* name;
    std::int32_t from;   // where the cursor is put
    std::int32_t found;  // the row the cursor is on afterwards
    bool told;           // "nothing found"
  } const cases[] = {
      {"above the range's first row", 0, 0, true},
      {"moved inside: from it on", 5, 6, false},
      {"above the range the move made", 3, 3, true},
      {"not moved: on from the hit", 6, 6, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    v_->SetItem(0, c.from);
    const bool told = Run(dv_grid::cmFindAgain, "x").find(kNotFound) != std::string::npos;
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(v_->ActualRow, c.found);
  }
}

}  // namespace

}  // namespace dv_grid_edit
