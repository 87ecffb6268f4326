// Formula evaluation through the expression list over a real storage:
// error values, short-circuits, CELL by context, floating-point protection,
// string comparisons, array formulas, recalculation order and a long chain
// recalculated against a plain loop.
#include <cfenv>
#include <random>
#include <string>
#include <vector>

#include "dv_grid/texts.h"
#include "formula_test.h"
#include "rtbase/fpu.h"
#include "qk/cp1250.h"

namespace formulatest {
namespace {

// The table's formulas go into column A from row 11 down and are checked by the code Enter
// returns, GetError's text and the floating-point state left behind. After the loop, single
// formulas entered in rows 2 and 3 are checked by what they write into their cells.
TEST_F(FormulaTest, EvaluationTable) {
  Text(0, 0, "abc");  // A1 holds text
  Number(0, 1, 4);    // B1
  struct TCase {
    const char* formula;
    // Code 0 also comes with "#ERROR", so the text alone does not tell a good formula from a
    // failed one; the code does.
    const char* text;  // GetError's text
    std::uint32_t code;
  } cases[] = {
      {"1/0", "#DIV", 6},
      {"0/0", "#DIV", 6},
      {"1/0+1", "#DIV", 6},
      {"ARR[0]", "#ERROR", 9},
      {"ARR[6]", "#ERROR", 9},
      {"ARR[5] + 1", "#ERROR", 0},
      {"A1 * 1", "#VALUE", 4},
      {"CELL(0, 1, 1) * 1", "#NUM", 7},
      {"NOT CELL(0, 1, 1)", "#VALUE", 4},
      {"CELL(0, 8193, 1) + 0", "#ADDR", 8},
      {"CELL(0, 1, 257) + 0", "#ADDR", 8},
      {"CELL(-1, 1, 1) + 0", "#ADDR", 8},
      {"CELL('Nope', 1, 1) + 0", "#ADDR", 8},
      {"TRUE OR (1/0 = 1)", "#ERROR", 0},
      {"FALSE AND (1/0 = 1)", "#ERROR", 0},
      {"ROUND(1E10)", "#ERROR", 255},
      {"LN(0)", "#NUM", 7},
      {"SQRT(0 - 1)", "#NUM", 7},
      {"EXP(1000)", "#ERROR", 255},
      {"1E300 * 1E300", "#ERROR", 255},
      {"MOD(5, 0)", "#ERROR", 255},
      {"'a' = 'b'", "#ERROR", 0},
      {"SUM(B1) / 0", "#DIV", 6},
  };
  // Starting at 0-based row 10 keeps the formulas off A1 and B1, which they read.
  std::int32_t row = 10;
  for (const TCase& c : cases) {
    // The control word is read before the entry and compared after it, so an evaluation that
    // changes rounding or exception masks has to put them back, also when it ends in an error.
    const std::uint32_t control = rtbase::GetFloatControl();
    std::string text;
    EXPECT_EQ(c.code, Enter(row, 0, c.formula, &text)) << c.formula;
    EXPECT_EQ(c.text, text) << c.formula;
    EXPECT_EQ(control, rtbase::GetFloatControl()) << c.formula;
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW);
    // Exception flags are sticky: one raised by 1/0 or 1E300 * 1E300 would stay set for whatever
    // runs next. A zero here means none of the four is left raised.
    EXPECT_EQ(0, std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW)) << c.formula;
    ++row;
  }
  // Values written into the cells.
  Enter(1, 0, "TRUE OR (1/0 = 1)");
  // The left operand decides the OR. Had the division been evaluated, the entry would have ended
  // in code 6, as 1/0 does in the table.
  EXPECT_EQ(gr_dta::ctFormulaLogical, Cell(1, 0).type);
  EXPECT_EQ(1, Cell(1, 0).value[0]);
  Enter(1, 1, "'a' < 'b'");
  EXPECT_EQ(1, Cell(1, 1).value[0]);
  Enter(1, 2, "'a' = 'a'");
  EXPECT_EQ(1, Cell(1, 2).value[0]);
  // The same call gives #NUM under "* 1" and #VALUE under NOT in the table, because there the
  // operator asks for a number or a logical. Here nothing asks for a type.
  Enter(1, 3, "CELL(0, 1, 1)");  // any type: the text
  EXPECT_EQ(gr_dta::ctFormulaText, Cell(1, 3).type);
  EXPECT_STREQ("abc", gr_dta::ItemText(Cell(1, 3)));
  // With K 7 and B1 4 the product alone is 28, so ARR[5] has to read as 0. It is the last valid
  // index: ARR[6] gives code 9.
  Enter(1, 4, "ARR[5] + K * B1");
  EXPECT_DOUBLE_EQ(28, gr_dta::ItemReal(Cell(1, 4)));  // K is the inner frame's 7
  // Empty cells read as 0, FALSE and "".
  Enter(2, 0, "Z99 + 1");
  EXPECT_DOUBLE_EQ(1, gr_dta::ItemReal(Cell(2, 0)));
  Enter(2, 1, "NOT Z99");
  EXPECT_EQ(1, Cell(2, 1).value[0]);
  EXPECT_EQ(0u, Enter(2, 2, "'' = Z99"));
  EXPECT_EQ(1, Cell(2, 2).value[0]);
  // A procedure call through the compiler.
  Enter(2, 3, "Draw(1, 'xyz', A1) * 2");
  EXPECT_DOUBLE_EQ(8, gr_dta::ItemReal(Cell(2, 3)));
  EXPECT_EQ(1, compiler.calls);
}

TEST_F(FormulaTest, ErrorTextsAndElements) {
  CExprListElem2* e = engine.AddExpressionElem(1, 0, 0, 1, "=1", 0, nullptr, 0);
  // Lengths passed to the engine leave out the terminator: 15 goes with 16 bytes here, 80 with the
  // 81 of msg.
  char text[16];
  EXPECT_EQ(0u, engine.GetError(e, 15, text));
  EXPECT_STREQ("#ERROR", text);
  EXPECT_EQ(0xFFFFFFFFu, engine.GetError(nullptr, 15, text));
  EXPECT_STREQ("", text);
  // An element that was not added through the engine is answered like a null pointer, with
  // 0xFFFFFFFF instead of its own error field.
  CExprListElem2 outside;
  EXPECT_EQ(0xFFFFFFFFu, engine.GetError(&outside, 15, text));
  const char* want[16] = {"#OK", "#NAME", "#PARAMS", "#NA", "#VALUE", "#REF", "#DIV", "#NUM",
                          "#ADDR", "#AREA", "", "", "", "", "", "#ERROR"};
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(want[i], dv_grid_::CError[i]);
  // GetError does not simply index CError: codes 0, 1, 2 and 9 come out as "#ERROR", where the
  // table holds "#OK", "#NAME", "#PARAMS" and "#AREA".
  const char* texts[] = {"#ERROR", "#ERROR", "#ERROR", "#NA", "#VALUE", "#REF", "#DIV", "#NUM", "#ADDR", "#ERROR"};
  for (std::uint32_t code = 0; code < 10; ++code) {
    e->error = static_cast<std::uint8_t>(code);
    EXPECT_EQ(code, engine.GetError(e, 15, text));
    EXPECT_STREQ(texts[code], text);
  }
  // A formula that does not parse: kind 2, error 15, the cell a logical formula.
  char msg[81];
  // The 0 reports the syntax error, yet the cell still gets an element, which keeps the typed text
  // so that GetFormula can give it back.
  EXPECT_EQ(0, engine.AddExprList(1, 3, 3, 5, "=1 + )", 80, msg));
  EXPECT_STREQ("Syntaktická chyba ve výrazu"_cz, msg);
  const gr_dta::TItem item = Cell(3, 3);
  EXPECT_EQ(gr_dta::ctFormulaLogical, item.type);
  CExprListElem2* bad = engine.ElemOfRef(item.exprRef);
  ASSERT_NE(nullptr, bad);
  EXPECT_EQ(2u, bad->kind);
  EXPECT_EQ(15u, engine.GetError(bad, 15, text));
  engine.GetFormula(bad, 15, text);
  EXPECT_STREQ("=1 + )", text);
}

// Names the cells in the order the engine's list is linked, as "A1" on layer 1 and "A1@2" on layer
// 2. Rows are stored from 0 but named from 1, hence the + 1; columns are passed from 0. The
// leading blanks of the name are cut off before comparing.
std::vector<std::string> Order(CTableExprEngine& engine) {
  std::vector<std::string> names;
  for (vlist::CListElem* l = engine.exprList.first; l; l = l->next) {
    const auto* e = static_cast<CExprListElem2*>(l);
    char cell[13];
    sw_dlg::GetItemName2(e->row + 1, e->col, false, false, cell);
    std::string s(cell);
    s.erase(0, s.find_first_not_of(' '));
    if (e->layer != 1) s += "@" + std::to_string(e->layer);
    names.push_back(s);
  }
  return names;
}

// A formula is placed once the formulas it reads are placed. In the first case B1 has to wait for
// A3 and A9; A3 is placed, which readies A9 in the same pass, C1 follows, and B1 comes last. An
// address computed by CELL does not count as a dependency, so in the third case A1 stays ahead of
// B1.
TEST_F(FormulaTest, RecalculationOrder) {
  struct TCase {
    std::vector<std::pair<const char*, const char*>> formulas;  // cell, formula, entered in mode 0
    // Formulas that can never become ready, such as A1 reading itself or B1 and C1 reading each
    // other, go to the end in the order they were entered.
    std::vector<std::string> order;
  } cases[] = {
      {{{"B1", "=SUM(A1:A10)"}, {"A3", "=1"}, {"A9", "=A3 + 1"}, {"C1", "=2"}}, {"A3", "A9", "C1", "B1"}},  // A3 placed early in the pass readies A9
      {{{"A1", "=A1 + 1"}, {"B1", "=C1"}, {"C1", "=B1"}, {"D1", "=5"}, {"E1", "=D1"}},
       {"D1", "E1", "A1", "B1", "C1"}},
      {{{"A1", "=CELL(1, 1, 2) + 1"}, {"B1", "=3"}}, {"A1", "B1"}},
      {{{"A1", "=D1 + 1"}, {"C1", "=2"}}, {"A1", "C1"}},  // a plain value cell: ready in the first pass
      {{{"A1", "=B1 * 2"}, {"B1", "=C1"}, {"C1", "=1"}}, {"C1", "B1", "A1"}},
      {{{"A1", "=List2.A1"}, {"A1@2", "=1"}}, {"A1@2", "A1"}},
      {{{"B1", "=SUM(A2:List2.A5)"}, {"A3@2", "=1"}, {"A9@2", "=1"}}, {"A3@2", "A9@2", "B1"}},
  };
  for (const TCase& c : cases) {
    engine.Clear();
    for (const auto& [cell, formula] : c.formulas) {
      std::string name = cell;
      std::int32_t layer = 1;
      // "A3@2" splits into layer 2 and the name "A3"; a name without "@" stays on layer 1.
      if (const std::size_t at = name.find('@'); at != std::string::npos) {
        layer = std::stoi(name.substr(at + 1));
        name.erase(at);
      }
      std::int32_t row, col;
      bool ar, ac;
      // The parsed row counts from 1 and the column from 0, so "B1" gives 1 and 1, and the call
      // below subtracts 1 from the row alone.
      ASSERT_TRUE(sw_dlg::IsTableItem2(static_cast<std::uint32_t>(name.size() - 1), name.c_str(), row, col, ar, ac));
      engine.AddExpressionElem(layer, row - 1, col, 255, formula, 0, nullptr, 0);
    }
    EXPECT_EQ(0, engine.orderValid);
    engine.SortExprList();
    EXPECT_EQ(1, engine.orderValid);
    EXPECT_EQ(c.order, Order(engine)) << c.formulas[0].second;
  }
  // Mode 1 places B1's formula before the first formula that reads B1.
  engine.Clear();
  engine.AddExpressionElem(1, 0, 2, 255, "=5", 0, nullptr, 0);      // C1
  engine.AddExpressionElem(1, 0, 0, 255, "=B1 + 1", 0, nullptr, 0);  // A1
  engine.AddExpressionElem(1, 0, 1, 255, "=C1", 0, nullptr, 1);      // B1
  // SortExprList is not called here: the order comes from the insertion itself.
  EXPECT_EQ((std::vector<std::string>{"C1", "B1", "A1"}), Order(engine));
  engine.AddExpressionElem(1, 0, 3, 255, "=9", 0, nullptr, 1);  // D1: read by nobody
  EXPECT_EQ((std::vector<std::string>{"C1", "B1", "A1", "D1"}), Order(engine));
}

// Dropping a cell's formula unlinks its element and clears the item's
// reference; DisposeExprList keeps the element in the pool (the undo names
// it by its handle), ClearExpressionElem frees it. A plain cell is left.
TEST_F(FormulaTest, DroppingACellsFormula) {
  char msg[81];
  ASSERT_EQ(1, engine.AddExprList(1, 0, 0, 255, "=1 + 1", 80, msg)) << msg;
  ASSERT_EQ(1, engine.AddExprList(1, 1, 0, 255, "=A1 * 2", 80, msg)) << msg;
  Number(2, 0, 7);
  // The handles are saved first, because dropping a formula clears the reference in the item.
  const std::uint32_t first = Cell(0, 0).exprRef;
  const std::uint32_t second = Cell(1, 0).exprRef;
  ASSERT_NE(0u, first);
  ASSERT_NE(0u, second);
  EXPECT_EQ((std::vector<std::string>{"A1", "A2"}), Order(engine));
  // Called for its side effect: it makes A1 the table's current item, and DisposeExprList, which
  // takes no address, works on that item.
  Cell(0, 0);
  engine.DisposeExprList();
  EXPECT_EQ(0u, table.item.exprRef);
  EXPECT_NE(nullptr, engine.ElemOfRef(first));
  EXPECT_EQ((std::vector<std::string>{"A2"}), Order(engine));
  Cell(1, 0);
  engine.ClearExpressionElem();
  EXPECT_EQ(0u, table.item.exprRef);
  EXPECT_EQ(nullptr, engine.ElemOfRef(second));
  EXPECT_TRUE(Order(engine).empty());
  Cell(2, 0);
  engine.DisposeExprList();
  engine.ClearExpressionElem();
  EXPECT_EQ(gr_dta::ctNumber, table.item.type);
  // The element disposed of earlier is still in the pool, so clearing A2 and the calls on the
  // plain cell did not free it.
  EXPECT_NE(nullptr, engine.ElemOfRef(first));
}

// The type of a formula that is a bare reference is settled at evaluation: the same element writes
// a number cell first and a text cell once A1 holds text.
TEST_F(FormulaTest, KindsAndItemTypes) {
  Number(0, 0, 2);  // A1
  CExprListElem2* e = engine.AddExpressionElem(1, 0, 5, 255, "=A1", 0, nullptr, 2);
  EXPECT_EQ(11u, e->kind);
  engine.EvaluateAll();
  EXPECT_EQ(gr_dta::ctFormulaNumber, Cell(0, 5).type);
  Text(0, 0, "now text");
  engine.EvaluateAll();
  EXPECT_EQ(gr_dta::ctFormulaText, Cell(0, 5).type);
  EXPECT_STREQ("now text", gr_dta::ItemText(Cell(0, 5)));
  CExprListElem2* a = engine.AddExpressionElem(1, 4, 4, 255, "==B1:C2*2", 0, nullptr, 0);
  EXPECT_STREQ("==B1:C2*2", a->formula);
  EXPECT_EQ(12u, a->kind);
  // This flag belongs to the engine, not to an element, so a value left over from the "==" entry
  // could reach the next one. The plain area below checks that: kind 11, not 12.
  EXPECT_EQ(0, engine.arrayFlag);
  // A single area entered normally afterwards is not a matrix.
  CExprListElem2* s = engine.AddExpressionElem(1, 6, 6, 255, "=B1:C2", 0, nullptr, 0);
  EXPECT_EQ(11u, s->kind);
}

TEST_F(FormulaTest, ArrayFormulas) {
  Number(0, 0, 1);  // A1:B2 = 1 2 / 3 4
  Number(0, 1, 2);
  Number(1, 0, 3);
  Number(1, 1, 4);
  // A1:B2/0: every status 6, no evaluation error.
  EXPECT_EQ(0u, Enter(5, 0, "==A1:B2/0"));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const gr_dta::TItem it = Cell(5 + i, j);
      EXPECT_EQ(gr_dta::ctArrayError, it.type);
      EXPECT_EQ(6u, gr_dta::ItemCode(it));
      // The anchor, where i and j are both 0, holds the formula and lacks the member flag; the
      // other three cells carry it.
      EXPECT_EQ(i || j ? gr_dta::caArrayMember : 0, it.attrib & gr_dta::caArrayMember);
    }
  // With a single value the error is the formula's own code, whereas the area above kept it in its
  // elements and returned 0.
  EXPECT_EQ(6u, Enter(9, 0, "==1/0"));
  // ==A1*2 gives the number.
  EXPECT_EQ(0u, Enter(9, 1, "==A1*2"));
  EXPECT_DOUBLE_EQ(2, gr_dta::ItemReal(Cell(9, 1)));
  // Elements and the cells written.
  EXPECT_EQ(0u, Enter(0, 4, "==A1:B2*10 + 1"));
  // The anchor is E1, so F2 receives the element of B2: 4 * 10 + 1 = 41.
  EXPECT_DOUBLE_EQ(41, gr_dta::ItemReal(Cell(1, 5)));
  EXPECT_TRUE(engine.InPMatrix(1, 1, 5));
  EXPECT_FALSE(engine.InPMatrix(1, 2, 5));
  // The first column of a matrix does not count as inside it: E, index 4, gives false and F, index
  // 5, gives true.
  EXPECT_FALSE(engine.ColInPMatrix(1, 4));
  EXPECT_TRUE(engine.ColInPMatrix(1, 5));
  // SQRT over text cells gives status 4.
  Text(3, 0, "t");
  Text(3, 1, "u");
  EXPECT_EQ(0u, Enter(12, 0, "==SQRT(A4:B4)"));
  EXPECT_EQ(gr_dta::ctArrayError, Cell(12, 1).type);
  EXPECT_EQ(4u, gr_dta::ItemCode(Cell(12, 1)));
  // An anchor at row 8190 (0-based 8189) with 4 rows.
  std::string text;
  // Four rows from 8189 would need 8189 to 8192, and the table's last 0-based row is 8191.
  EXPECT_EQ(8u, Enter(8189, 10, "==A1:A4*1", &text));
  EXPECT_EQ("#ADDR", text);
  // A 100 x 100 area.
  EXPECT_EQ(5u, Enter(20, 20, "==A1:CV100*1", &text));
  EXPECT_EQ("#REF", text);
  // POS and LENGTH in an array formula.
  EXPECT_EQ(4u, Enter(30, 0, "==LENGTH('abc')"));
}

// Keeps the matrix-cleared data events and drops the rest, so comparing the whole vector also
// checks how many were sent.
struct TRecorder : view::CEventHandler {
  std::vector<std::uint32_t> codes;
  void ReceiveEvent(vcore::TEvent* ev) override {
    if (ev->Kind == sw_dta::kEventKindData && ev->Code == kEventMatrixCleared) codes.push_back(ev->Code);
  }
};

TEST_F(FormulaTest, ShrinkingResultClearsItsOldCells) {
  TRecorder view;
  engine.notifyView = &view;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Number(i, j, 1);
  ASSERT_EQ(0u, Enter(10, 10, "==A1:C3*1"));
  ASSERT_TRUE(view.codes.empty());
  CExprListElem2* e = engine.ElemOfRef(Cell(10, 10).exprRef);
  ASSERT_NE(nullptr, e);
  // Re-evaluate over a smaller area: the same element, a new tree.
  char msg[81];
  // The element's old tree is released before the pointer is overwritten, or it would be lost. The
  // element stays the same, so the evaluation meets the cells of the earlier 3 x 3 result.
  engine.DisposeExpression(e->tree);
  e->tree = engine.ParseFormula("=A1:B2*1", 1, 80, msg);
  engine.EvaluateExpressionElem(e);
  int cleared = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const bool inside = i < 2 && j < 2;
      const std::uint8_t type = Cell(10 + i, 10 + j).type;
      EXPECT_EQ(inside, type != gr_dta::ctEmpty) << i << "," << j;
      cleared += !inside && type == gr_dta::ctEmpty;
    }
  // Of the nine old cells the 2 x 2 result keeps four; the other five are emptied, and a single
  // event reports them together.
  EXPECT_EQ(5, cleared);
  EXPECT_EQ(std::vector<std::uint32_t>{kEventMatrixCleared}, view.codes);
  // The view is a local of this test while the engine belongs to the fixture, so the pointer must
  // not outlive the body.
  engine.notifyView = nullptr;
}

// The matrix sizes are set by hand and nothing is evaluated, so the checks rest on the anchors and
// sizes alone. The first two matrices share no cell, but rows 1-2 touch rows 3-4, and that already
// counts as a collision; the one in row 11 stands apart.
TEST_F(FormulaTest, AndPMatrixCollisions) {
  CExprListElem2* a = engine.AddExpressionElem(1, 0, 0, 255, "==A1*2", 0, nullptr, 0);  // rows 1-2
  a->matrixRows = 2;
  a->matrixCols = 2;
  CExprListElem2* b = engine.AddExpressionElem(1, 2, 0, 255, "==A1*2", 0, nullptr, 0);  // from row 3
  b->matrixRows = 2;
  b->matrixCols = 2;
  CExprListElem2* c = engine.AddExpressionElem(1, 10, 0, 255, "==A1*2", 0, nullptr, 0);
  c->matrixRows = 1;
  c->matrixCols = 1;
  EXPECT_TRUE(engine.AndPMatrix(a));
  EXPECT_FALSE(engine.AndPMatrix(c));
  EXPECT_TRUE(engine.AreaInPMatrix(1, 1, 1, 5, 5));
  EXPECT_TRUE(engine.RowInPMatrix(1, 1));
  EXPECT_FALSE(engine.RowInPMatrix(1, 0));
  const struct {
    // The cut keeps a matrix within 8192 rows, 256 columns and 8192 elements. 100 x 200 keeps its
    // rows and gets 8192 / 100 = 81 columns; 100 x 100 becomes 90 x 90, since 91 x 91 is already
    // 8281; 64 x 128 is exactly 8192 and stays.
    std::int32_t rows, cols, cutRows, cutCols;
  } sizes[] = {{100, 100, 90, 90}, {1, 10000, 1, 256}, {10000, 1, 8192, 1}, {100, 200, 100, 81},
               {200, 100, 81, 100}, {64, 128, 64, 128}};
  for (const auto& z : sizes) {
    std::int32_t r = z.rows, c = z.cols;
    CTableExprEngine::CutPMatrixSize(r, c);
    EXPECT_EQ(std::make_pair(z.cutRows, z.cutCols), std::make_pair(r, c)) << z.rows << "x" << z.cols;
  }
  // A matrix without rows is a null pointer, and reading an element through null gives status 0
  // and value 0, so the reader copes with an empty matrix.
  EXPECT_EQ(nullptr, CTableExprEngine::AllocPMatrix(0, 3));
  const TMatrixElem z = CTableExprEngine::GetPMatrixElem(nullptr, 0, 0);
  EXPECT_EQ(0, z.status);
  EXPECT_EQ(0.0, z.value);
}

// 2,000 formulas of a chain entered in a random order and sorted once
// compute what a plain loop computes.
TEST_F(FormulaTest, LongChainMatchesALoop) {
  constexpr int kCount = 2000;
  Number(0, 0, 1.5);  // A1
  std::vector<int> rows(kCount);
  for (int i = 0; i < kCount; ++i) rows[i] = i + 1;
  // The fixed seed repeats the same order on every run with the same library, so a failure can be
  // reproduced.
  std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
  for (int r : rows) {
    // A(r+1) = A(r) * 1.001 + r
    const std::string f = "=A" + std::to_string(r) + " * 1.001 + " + std::to_string(r);
    // Row r counts from 0 while the names count from 1: r = 1 puts "=A1 * 1.001 + 1" into A2,
    // which gives 1.5 * 1.001 + 1 = 2.5015.
    engine.AddExpressionElem(1, r, 0, 255, f.c_str(), 0, nullptr, 0);
  }
  engine.SortExprList();
  engine.EvaluateAll();
  double v = 1.5;
  for (int r = 1; r <= kCount; ++r) {
    v = v * 1.001 + r;
    // The assertion stops at the first wrong row, because every later one builds on it.
    ASSERT_DOUBLE_EQ(v, gr_dta::ItemReal(Cell(r, 0))) << r;
  }
}

}  // namespace
}  // namespace formulatest
