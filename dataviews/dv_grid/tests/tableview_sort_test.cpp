// The table view's sort command on a view made through the registry, with
// the sort box answered by a scripted runner: the order of numbers, texts,
// logical values and empty cells both ways, a second key among equal first
// keys (texts equal by the locale included), equal rows in the order of
// the quicksort, columns sorted by a row, formats staying, formulas
// keeping their neighbours, no undo step, a one-row area left alone, two
// marked areas refused and nothing sorted without a marked area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dv_grid/cellcmd.h"
#include "tableview_edit_fixture.h"

namespace dv_grid_edit {

namespace {

sw_dlg::TParamsRec sortAnswer{};
std::uint32_t sortDialogs = 0;
std::uint32_t SortBoxRunner(CTableView&, dv_grid::TCellDialogRequest& r) {
  if (r.which != dv_grid::TCellDialog::Sort) return dv_grid::kDialogCancel;
  ++sortDialogs;
  r.sort = sortAnswer;
  return dv_grid::kDialogOK;
}

// What a cell shows for the test: a number, a text, "T"/"F", or "" when empty.
struct TSortCell {
  enum { Empty, Number, Text, Logical } kind;
  double number;
  std::string text;
};

class TableSort : public TableEdit {
 protected:
  void SetUp() override {
    TableEdit::SetUp();
    sortDialogs = 0;
    sortAnswer = sw_dlg::TParamsRec{1, 0, 1, -1, 1, -1, 1};
    dv_grid::SetCellDialogRunner(&SortBoxRunner);
  }
  void TearDown() override {
    dv_grid::SetCellDialogRunner(nullptr);
    TableEdit::TearDown();
  }
  void Put(std::int32_t row, std::int32_t col, const TSortCell& c, std::uint32_t paper = 0) {
    sw_dta::CDataTable& t = *v_->PDTA;
    t.ReadLayerElem(v_->ActualLayer, row, col);
    switch (c.kind) {
      case TSortCell::Number:
        t.item.type = gr_dta::ctNumber;
        gr_dta::SetItemReal(t.item, c.number);
        break;
      case TSortCell::Text:
        t.item.type = gr_dta::ctText;
        gr_dta::SetItemText(t.item, c.text.c_str());
        break;
      case TSortCell::Logical:
        t.item.type = gr_dta::ctLogical;
        t.item.value[0] = c.number != 0;
        break;
      default:
        t.item.type = gr_dta::ctFormat;
        break;
    }
    if (paper != 0) {
      t.item.paper.paperColor = paper;
      t.item.privateParts |= gr_dta::ppPaper;
    }
    t.SeekLayerElem(v_->ActualLayer, row, col);
    t.PutElem();
  }
  std::string Shown(std::int32_t row, std::int32_t col) {
    const gr_dta::TItem& i = Cell(row, col);
    switch (i.type) {
      case gr_dta::ctNumber: case gr_dta::ctFormulaNumber: {
        char b[32];
        std::snprintf(b, sizeof b, "%g", gr_dta::ItemReal(i));
        return b;
      }
      case gr_dta::ctText: case gr_dta::ctFormulaText: return gr_dta::ItemText(i);
      case gr_dta::ctLogical: case gr_dta::ctFormulaLogical: return i.value[0] ? "T" : "F";
      default: return "";
    }
  }
  std::vector<std::string> Column(std::int32_t col, std::int32_t rows) {
    std::vector<std::string> out;
    for (std::int32_t r = 0; r < rows; ++r) out.push_back(Shown(r, col));
    return out;
  }
  void SortCommand() { CommandTo(*v_, dv_grid::cmSort); }
};

TEST_F(TableSort, NumbersTextsLogicalsAndEmptyCellsSortBothWaysWithFormatsAndFormulasInPlace) {
  const std::vector<TSortCell> column = {{TSortCell::Number, 3, ""},  {TSortCell::Text, 0, "b"},
                                         {TSortCell::Logical, 1, ""}, {TSortCell::Empty, 0, ""},
                                         {TSortCell::Number, 1, ""},  {TSortCell::Text, 0, "a"},
                                         {TSortCell::Logical, 0, ""}, {TSortCell::Number, 2, ""}};
  for (std::int32_t r = 0; r < std::int32_t(column.size()); ++r) {
    Put(r, 0, column[std::size_t(r)], 0x100 + std::uint32_t(r));
    Put(r, 1, {TSortCell::Number, double(10 * r), ""});
    // The formula refers to its left neighbour.
    char f[16];
    std::snprintf(f, sizeof f, "=B%d+1", r + 1);
    Formula(r, 2, f);
  }
  const std::uint32_t undoBefore = v_->PDTA->UndoSerial();
  v_->SelectBlock(false, 0, 0, 0, 7, 2);
  SortCommand();
  EXPECT_EQ(sortDialogs, 1u);
  const std::vector<std::string> up = {"1", "2", "3", "a", "b", "F", "T", ""};
  EXPECT_EQ(Column(0, 8), up);
  for (std::int32_t r = 0; r < 8; ++r) {
    // Formats stayed in their rows; the formula still adds one to its left neighbour.
    EXPECT_EQ(Cell(r, 0).paper.paperColor, 0x100u + std::uint32_t(r)) << r;
    const gr_dta::TItem& c = Cell(r, 2);
    ASSERT_EQ(c.type, gr_dta::ctFormulaNumber) << r;
    const sw_expr::CExprListElem2* e = v_->Expression.ElemOfRef(c.exprRef);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->formula), "=B" + std::to_string(r + 1) + "+1") << r;
    const double left = gr_dta::ItemReal(Cell(r, 1));
    EXPECT_DOUBLE_EQ(gr_dta::ItemReal(Cell(r, 2)), left + 1) << r << " " << e->formula << " " << e->row << " " << e->col;
  }
  // The sort records no undo step: an undo takes back what came before it.
  EXPECT_EQ(v_->PDTA->UndoSerial(), undoBefore);
  CommandTo(*v_, dv_grid::cmUndo);
  EXPECT_EQ(Column(0, 8), up);

  sortAnswer.ascending1 = 0;
  v_->SelectBlock(false, 0, 0, 0, 7, 2);
  SortCommand();
  const std::vector<std::string> down(up.rbegin(), up.rend());
  EXPECT_EQ(Column(0, 8), down);
}

TEST_F(TableSort, ASecondKeyDecidesAmongEqualFirstKeysAndLocaleEqualTextsAreEqual) {
  const std::vector<std::pair<TSortCell, double>> rows = {{{TSortCell::Text, 0, "abc"}, 1},
                                                          {{TSortCell::Number, 5, ""}, 2},
                                                          {{TSortCell::Text, 0, "ABC"}, 3},
                                                          {{TSortCell::Number, 5, ""}, 4}};
  for (std::int32_t r = 0; r < 4; ++r) {
    Put(r, 0, rows[std::size_t(r)].first);
    Put(r, 1, {TSortCell::Number, rows[std::size_t(r)].second, ""});
  }
  sortAnswer.key2 = 1;
  sortAnswer.ascending2 = 0;
  v_->SelectBlock(false, 0, 0, 0, 3, 1);
  SortCommand();
  EXPECT_EQ(Column(0, 4), (std::vector<std::string>{"5", "5", "ABC", "abc"}));
  EXPECT_EQ(Column(1, 4), (std::vector<std::string>{"4", "2", "3", "1"}));
}

TEST_F(TableSort, AOneRowAreaStaysAndTwoAreasAreRefused) {
  Put(0, 0, {TSortCell::Number, 2, ""});
  Put(0, 1, {TSortCell::Number, 1, ""});
  Put(1, 0, {TSortCell::Number, 1, ""});
  v_->SelectBlock(false, 0, 0, 0, 0, 1);
  SortCommand();
  EXPECT_EQ(Column(0, 2), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(Shown(0, 1), "1");

  // Two areas: the message, no dialog and no change.
  sortDialogs = 0;
  v_->SelectBlock(false, 0, 0, 0, 1, 0);
  v_->SelectBlock(true, 0, 0, 2, 1, 2);
  SortCommand();
  EXPECT_EQ(sortDialogs, 0u);
  EXPECT_EQ(Column(0, 2), (std::vector<std::string>{"2", "1"}));
}

// Rows of equal keys end in the order the sort's quicksort gives (its
// middle item the pivot, swaps from both ends), not in their old order.
TEST_F(TableSort, EqualRowsEndInTheOrderOfTheQuicksort) {
  const char* labels[] = {"A", "B", "C", "D", "E"};
  const struct {
    std::int32_t rows;
    std::vector<std::string> want;
  } cases[] = {{4, {"C", "D", "A", "B"}}, {5, {"D", "E", "B", "C", "A"}}};
  for (const auto& c : cases) {
    for (std::int32_t r = 0; r < c.rows; ++r) {
      Put(r, 0, {TSortCell::Number, 1, ""});
      Put(r, 1, {TSortCell::Text, 0, labels[r]});
    }
    v_->SelectBlock(false, 0, 0, 0, c.rows - 1, 1);
    SortCommand();
    EXPECT_EQ(Column(1, c.rows), c.want) << c.rows;
  }
}

// By columns the keys are rows; a formula moved to another column keeps
// referring to the key cell above it in its own column.
TEST_F(TableSort, ColumnsSortByARowAndTheirFormulasMoveAlong) {
  const double keys[] = {3, 1, 2, 0};
  const char* labels[] = {"c", "a", "b", "z"};
  const char* names = "ABCD";
  for (std::int32_t c = 0; c < 4; ++c) {
    Put(0, c, {TSortCell::Number, keys[c], ""});
    Put(1, c, {TSortCell::Text, 0, labels[c]});
    Formula(2, c, (std::string("=") + names[c] + "1*10").c_str());
  }
  sortAnswer = sw_dlg::TParamsRec{0, 0, 1, -1, 1, -1, 1};
  v_->SelectBlock(false, 0, 0, 0, 2, 3);
  SortCommand();
  const char* wantLabels[] = {"z", "a", "b", "c"};
  for (std::int32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(Shown(0, c), std::to_string(c)) << c;
    EXPECT_EQ(Shown(1, c), wantLabels[c]) << c;
    const gr_dta::TItem& f = Cell(2, c);
    ASSERT_EQ(f.type, gr_dta::ctFormulaNumber) << c;
    const sw_expr::CExprListElem2* e = v_->Expression.ElemOfRef(f.exprRef);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->formula), std::string("=") + names[c] + "1*10") << c;
    EXPECT_DOUBLE_EQ(gr_dta::ItemReal(f), 10.0 * c) << c;
  }
}

// Without a marked area the sort stops after its dialog, even where the
// block corners span rows.
TEST_F(TableSort, NothingIsSortedWithoutAMarkedArea) {
  for (std::int32_t r = 0; r < 3; ++r) Put(r, 0, {TSortCell::Number, double(3 - r), ""});
  v_->SelectBlock(false, 0, 0, 0, 2, 0);
  v_->SelectAreas.Clear();
  SortCommand();
  EXPECT_EQ(sortDialogs, 1u);
  EXPECT_EQ(Column(0, 3), (std::vector<std::string>{"3", "2", "1"}));
}

}  // namespace

}  // namespace dv_grid_edit
