// Formula maintenance on structure edits over the real storage and engine:
// relative and absolute references after row, column and band edits,
// layer-qualified references, the element moves, layer renames, the
// relative form of macros and their expansion (a cycle among macros gives
// "#ERROR"), the macro editor's checks and the copy of named values.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "formula_test.h"
#include "views/vcont.h"

namespace {

using formulatest::FormulaTest;
using namespace sw_expr;

class Maintain : public FormulaTest {
 protected:
  // The element of the formula cell and its text.
  CExprListElem2* Elem(std::int32_t row, std::int32_t col, std::int32_t layer = 1) {
    for (vlist::CListElem* l = engine.exprList.first; l; l = l->next) {
      auto* e = static_cast<CExprListElem2*>(l);
      if (e->layer == layer && e->row == row && e->col == col) return e;
    }
    return nullptr;
  }
  std::string Formula(std::int32_t row, std::int32_t col, std::int32_t layer = 1) {
    CExprListElem2* e = Elem(row, col, layer);
    if (!e) return "(none)";
    char text[256];
    engine.GetFormula(e, 255, text);
    return text;
  }
  std::string Error(std::int32_t row, std::int32_t col, std::int32_t layer = 1) {
    char text[32];
    return engine.GetError(Elem(row, col, layer), 31, text) == 0 ? "" : text;
  }
  std::string Changed(std::int32_t rowStep, std::int32_t colStep, const char* text) {
    char buffer[256];
    std::strcpy(buffer, text);
    EXPECT_EQ(1, engine.ChangeExprString(rowStep, colStep, 255, buffer));
    return buffer;
  }
  void Macro(const char* name, const char* text) {
    char msg[81];
    TValue v;
    SetValuePString(v, 255, text);
    ASSERT_GE(engine.AddMacro(80, msg, std::uint32_t(std::strlen(name) - 1), name, v), 0) << msg;
    FreeValueString(v);
  }
  std::string Convert(bool toRelative, std::int32_t row, std::int32_t col, const char* text) {
    char buffer[256];
    std::strcpy(buffer, text);
    if (toRelative) engine.ConvertMacroToRel(1, row, col, 255, buffer);
    else engine.ConvertMacroToAbs(1, row, col, 255, buffer);
    return buffer;
  }
};

TEST_F(Maintain, RowsInsertedAndDeleted) {
  Enter(0, 5, "=A5 + A4 + $A$5 + A$5 + $A5");
  Enter(10, 5, "=A9 + A6");
  Enter(12, 5, "=A2");
  // Two rows before row number 5: the formula in row 11 moves with them.
  engine.InsertRows(1, 4, 2);
  engine.ChangeExpression(1, 4, 0, 2, 0);
  // A replaced name takes the blanks before it.
  EXPECT_EQ("=A7 + A4 + $A$5 + A$5 +$A7", Formula(0, 5));
  EXPECT_EQ("=A11 +A8", Formula(12, 5));
  EXPECT_EQ("=A2", Formula(14, 5));

  // Rows with numbers 7 to 9 deleted: A11 to A8, A8 (deleted) to A6.
  engine.DeleteRows(1, 6, 8);
  engine.ChangeExpression(1, 6, 0, -3, 0);
  EXPECT_EQ("=A8 +A5", Formula(9, 5));
  // Rows 1 to 3 deleted: row number 2 becomes row 1, never 0.
  engine.DeleteRows(1, 0, 2);
  engine.ChangeExpression(1, 0, 0, -3, 0);
  EXPECT_EQ("=A1", Formula(8, 5));
  EXPECT_EQ("=A5 +A2", Formula(6, 5));
  // The formula in row 1 went with its row.
  EXPECT_EQ(nullptr, Elem(0, 5));
  // A moved formula still evaluates on its new place.
  Number(0, 0, 21);
  engine.EvaluateAll();
  EXPECT_EQ(21, gr_dta::ItemReal(Cell(8, 5)));
}

TEST_F(Maintain, ColumnsAndLayerQualifiedReferences) {
  Enter(0, 7, "=B1 + Costs.B7 + $B1", nullptr, 2);
  // An edit of layer 2 moves its own references only.
  engine.ChangeExpression(2, 0, 1, 0, 2);
  EXPECT_EQ("=D1 + Costs.B7 + $B1", Formula(0, 7, 2));
  // The same edit on layer 3 moves Costs.B7.
  engine.ChangeExpression(3, 0, 1, 0, 2);
  EXPECT_EQ("=D1 + Costs.D7 + $B1", Formula(0, 7, 2));
  // Columns left of the edit stay; deleted ones end at column A at least.
  engine.ChangeExpression(2, 0, 2, 0, -5);
  EXPECT_EQ("=A1 + Costs.D7 + $B1", Formula(0, 7, 2));
  EXPECT_EQ("", Error(0, 7, 2));
}

TEST_F(Maintain, BandsOfCells) {
  Enter(0, 5, "=B4 + C4 + SUM(B2..B10) + SUM(B5:C6)");
  Enter(1, 5, "=B2:Costs");  // a layer name without "." ends no reference
  Enter(2, 5, "=B5 + Costs.B5 + SUM(A1:Costs.B9)");
  Enter(6, 1, "=1");          // in the band: moves down
  // Cells of column B shifted down by 3 from row number 4.
  engine.InsertXArea(1, 3, 1, 3, 1, 0);
  engine.ChangeExpressionXArea(1, 3, 1, 1, 3, 0);
  EXPECT_EQ("=B7 + C4 + SUM(B2:B13) + SUM(B5:C6)", Formula(0, 5));
  EXPECT_EQ("=B2:Costs", Formula(1, 5));
  // Later formulas are still adjusted; a second end on another layer is not
  // in the band.
  EXPECT_EQ("=B8 + Costs.B5 + SUM(A1:Costs.B9)", Formula(2, 5));
  EXPECT_EQ("=1", Formula(9, 1));

  // Cells of row 1 shifted right from column B: A1:C1 becomes A1:E1.
  Enter(4, 6, "=SUM(A1:C1) + C2");
  engine.ChangeExpressionXArea(1, 1, 0, 0, 2, 1);
  EXPECT_EQ("=SUM(A1:E1) + C2", Formula(4, 6));
}

TEST_F(Maintain, ElementMoves) {
  struct TCase {
    const char* what;
    std::function<void()> edit;
    std::vector<std::array<int, 2>> places;  // of the formulas at (2,2) (2,5) (6,2) (6,5), -1 removed
  };
  const std::vector<TCase> cases = {
      {"insert rows", [&] { engine.InsertRows(1, 3, 2); }, {{2, 2}, {2, 5}, {8, 2}, {8, 5}}},
      {"delete rows", [&] { engine.DeleteRows(1, 1, 2); }, {{-1, 0}, {-1, 0}, {4, 2}, {4, 5}}},
      {"insert cols", [&] { engine.InsertCols(1, 5, 3); }, {{2, 2}, {2, 8}, {6, 2}, {6, 8}}},
      {"delete cols", [&] { engine.DeleteCols(1, 0, 2); }, {{-1, 0}, {2, 2}, {-1, 0}, {6, 2}}},
      {"cells down", [&] { engine.InsertXArea(1, 2, 2, 3, 1, 0); }, {{5, 2}, {2, 5}, {9, 2}, {6, 5}}},
      {"cells right", [&] { engine.InsertXArea(1, 6, 0, 1, 2, 1); }, {{2, 2}, {2, 5}, {6, 4}, {6, 7}}},
      {"cells up", [&] { engine.DeleteVArea(1, 1, 2, 2, 1); }, {{-1, 0}, {2, 5}, {4, 2}, {6, 5}}},
      {"cells left", [&] { engine.DeleteHArea(1, 2, 1, 1, 2); }, {{-1, 0}, {2, 3}, {6, 2}, {6, 5}}},
      {"another layer", [&] { engine.DeleteRows(2, 0, 100); }, {{2, 2}, {2, 5}, {6, 2}, {6, 5}}},
  };
  for (const TCase& c : cases) {
    engine.Clear();
    std::vector<CExprListElem2*> elems;
    for (auto [r, col] : {std::array{2, 2}, {2, 5}, {6, 2}, {6, 5}}) {
      Enter(r, col, "=1");
      elems.push_back(Elem(r, col));
    }
    c.edit();
    std::int32_t listed = 0;
    for (vlist::CListElem* l = engine.exprList.first; l; l = l->next) ++listed;
    std::int32_t kept = 0;
    for (std::size_t i = 0; i < elems.size(); ++i) {
      if (c.places[i][0] < 0) {
        EXPECT_EQ(nullptr, elems[i]->tree) << c.what << " " << i;
        continue;
      }
      ++kept;
      EXPECT_EQ(c.places[i][0], elems[i]->row) << c.what << " " << i;
      EXPECT_EQ(c.places[i][1], elems[i]->col) << c.what << " " << i;
    }
    EXPECT_EQ(kept, listed) << c.what;
  }
}

TEST_F(Maintain, LayersMovedAndDeleted) {
  Number(0, 0, 3, 1);
  Number(0, 0, 5, 2);
  Enter(0, 5, "=A1 * 2", nullptr, 1);
  Enter(1, 5, "=A1 * 3", nullptr, 3);
  EXPECT_EQ(6, gr_dta::ItemReal(Cell(0, 5, 1)));
  engine.MoveLayer(1, 2);
  EXPECT_EQ("=A1 * 2", Formula(0, 5, 2));
  EXPECT_EQ(10, gr_dta::ItemReal(Cell(0, 5, 2)));
  engine.DeleteLayer(2);
  EXPECT_EQ(nullptr, Elem(0, 5, 2));
  EXPECT_EQ("=A1 * 3", Formula(1, 5, 2));  // layer 3 became layer 2
  engine.InsertLayer(1);
  EXPECT_EQ("=A1 * 3", Formula(1, 5, 3));
}

TEST_F(Maintain, RenameLayerChangesQualifiedNamesOnly) {
  TValue v;
  SetValueLongReal(v, 4);
  char msg[81];
  ASSERT_GE(engine.AddConst(80, msg, 4, "Sales", v), 0);
  layers.SetName(2, 5, "Sales");
  Macro("MS", "Sales.B1+1");
  Enter(0, 5, "=Sales.A1 + SALES.A1 + $Sales.A1 + Sales + SalesX.A1");
  layers.SetName(2, 5, "North");
  engine.RenameLayer(4, "Sales", 4, "North");
  EXPECT_EQ("=North.A1 +North.A1 +$North.A1 + Sales + SalesX.A1", Formula(0, 5));
  TValue m;
  engine.GetMacro(std::uint32_t(engine.GetNameHandle(1, "MS")), m);
  ASSERT_EQ(vtString, m.type);
  EXPECT_STREQ("North.B1+1", m.str);
}

TEST_F(Maintain, MacrosInTheRelativeForm) {
  // Defined at C10 as D9: one row up, one column right.
  EXPECT_EQ("B8192", Convert(true, 9, 2, "D9"));
  EXPECT_EQ("A1+$D$9+B$1", Convert(true, 9, 2, "=C10+$D$9+D$1"));
  EXPECT_EQ("G2", Convert(false, 2, 5, "B8192"));
  // Wrapping both ways.
  EXPECT_EQ("IV8192", Convert(false, 0, 0, "IV8192"));
  EXPECT_EQ("A1", Convert(false, 8191, 255, "B2"));
  for (const char* text : {"A1+B7", "$C$3*X9", "SUM(A1:IV8192)"})
    EXPECT_EQ(text, Convert(false, 40, 30, Convert(true, 40, 30, text).c_str())) << text;

  Macro("UP", "B8192");
  Number(1, 6, 5);
  std::string error;
  ASSERT_EQ(0u, Enter(2, 5, "=UP + 1", &error)) << error;
  EXPECT_EQ(6, gr_dta::ItemReal(Cell(2, 5)));
  EXPECT_EQ("=UP + 1", Formula(2, 5));

  // Macros in macros, each for the formula's cell.
  Macro("TWICE", "=UP*2");
  ASSERT_EQ(0u, Enter(2, 5, "=TWICE+UP"));
  EXPECT_EQ(15, gr_dta::ItemReal(Cell(2, 5)));
  char text[1024] = "=TWICE";
  ASSERT_TRUE(engine.ExpandMacro(1, 2, 5, nullptr, 1023, text));
  EXPECT_STREQ("=G2*2", text);
}

TEST_F(Maintain, MacroCyclesAndChecks) {
  Macro("M_1", "M_2+1");
  Macro("M_2", "M_1+1");
  std::string error;
  EXPECT_EQ(ecExpr, Enter(0, 5, "=M_1", &error));
  EXPECT_EQ("#ERROR", error);
  char text[256] = "=M_2*2";
  EXPECT_FALSE(engine.ExpandMacro(1, 0, 5, nullptr, 255, text));
  EXPECT_STREQ("=M_2*2", text);
  // A long chain that ends is expanded.
  Macro("CH_0", "1");
  for (int i = 1; i < 20; ++i) {
    const std::string name = "CH_" + std::to_string(i), body = "CH_" + std::to_string(i - 1) + "+1";
    Macro(name.c_str(), body.c_str());
  }
  EXPECT_EQ(0u, Enter(1, 5, "=CH_19"));
  EXPECT_EQ(20, gr_dta::ItemReal(Cell(1, 5)));

  // Only a direct self-reference, and only of an existing macro.
  EXPECT_EQ(1, engine.RecurenceMacro(2, "m_1", 4, "M_1+1"));
  EXPECT_EQ(0, engine.RecurenceMacro(2, "M_1", 4, "M_2+1"));
  EXPECT_EQ(0, engine.RecurenceMacro(2, "M_9", 4, "M_9+1"));

  std::uint32_t code = 0;
  EXPECT_EQ(1, engine.TestMacro(1, 0, 0, nullptr, 6, "A1+CH_0", code));
  EXPECT_EQ(ncAdd, code);
  EXPECT_EQ(0, engine.TestMacro(1, 0, 0, nullptr, 2, "A1+", code));
  EXPECT_EQ(0, engine.TestMacro(1, 0, 0, nullptr, 2, "M_1", code));
}

// The macro editor passes its lines ("NAME = text") in place of the tree:
// the first line whose name matches gives its text, converted for the cell
// and expanded further from the same lines; the tree is not asked.
TEST_F(Maintain, MacrosFromTheEditorsListBox) {
  Macro("UP", "B1");  // the tree's definition, not used with a list box
  vcont::CListBox box;
  box.Init(vcore::TRect{0, 0, 200, 100});
  for (const char* line : {"  left = B8192", "Twice=LEFT*2", "LEFT = A1", "cyc1 = CYC2", "CYC2=cyc1", "EMPTY"})
    box.AddString(line);
  char text[256] = "=twice+UP";
  ASSERT_TRUE(engine.ExpandMacro(1, 2, 5, &box, 255, text));
  EXPECT_STREQ("=G2*2+UP", text);  // LEFT from its first line, UP left alone
  char cycle[256] = "=CYC1";
  EXPECT_FALSE(engine.ExpandMacro(1, 0, 0, &box, 255, cycle));
  char empty[256] = "=EMPTY+1";
  ASSERT_TRUE(engine.ExpandMacro(1, 0, 0, &box, 255, empty));
  EXPECT_STREQ("=+1", empty);
  std::uint32_t code = 0;
  EXPECT_EQ(1, engine.TestMacro(1, 2, 5, &box, 7, "TWICE-1", code));
  EXPECT_EQ(ncSub, code);
  EXPECT_EQ(0, engine.TestMacro(1, 2, 5, &box, 4, "CYC2", code));
}

TEST_F(Maintain, LongFormulasAreNotCut) {
  std::string f = "=A9";
  while (f.size() < 247) f += "+A9";
  ASSERT_EQ(0u, Enter(20, 5, f));
  Enter(21, 5, "=A9");
  engine.InsertRows(1, 0, 1);
  engine.ChangeExpression(1, 0, 0, 1, 0);
  EXPECT_EQ(f, Formula(21, 5));
  EXPECT_EQ("#ERROR", Error(21, 5));
  EXPECT_EQ(nullptr, Elem(21, 5)->tree);
  EXPECT_EQ("=A10", Formula(22, 5));
  EXPECT_EQ("", Error(22, 5));
}

TEST_F(Maintain, TextsMovedBySteps) {
  EXPECT_EQ("=B1+$B$1", Changed(0, 1, "=A1+$B$1"));
  EXPECT_EQ("=A3 +$A3 + A$1", Changed(2, 0, "=A1 + $A1 + A$1"));
  EXPECT_EQ("=Costs.B2*K", Changed(1, 1, "=Costs.A1*K"));
  EXPECT_EQ("=IV8192", Changed(-1, -1, "=A1"));  // wraps
  EXPECT_EQ("=A1", Changed(0, 0, "=A1"));
  // The blank before a moved name stays where the names would run together.
  EXPECT_EQ("=NOT B1", Changed(0, 1, "=NOT A1"));

  // An element moved to another cell and parsed there.
  ASSERT_EQ(0u, Enter(0, 2, "=A1+$B$1"));
  Number(0, 1, 10);
  Number(0, 3, 7);
  CExprListElem2* e = Elem(0, 2);
  engine.ChangeExpressionElem(1, 0, 4, 0, 2, e);
  EXPECT_EQ("=C1+$B$1", Formula(0, 4));
  EXPECT_NE(nullptr, e->tree);
  EXPECT_EQ(0, e->error);
}

TEST_F(Maintain, CopyElementsTakesWhatIsMissing) {
  sw_dta::CDataTable other;
  other.Init(nullptr, 8192, 256);
  CTableExprEngine source;
  source.Init(&other, &layers, nullptr, nullptr);
  char msg[81];
  TValue v;
  SetValueLongReal(v, 0.25);
  ASSERT_GE(source.AddConst(80, msg, 4, "QRATE", v), 0);
  SetValuePString(v, 255, "A1*2");
  ASSERT_GE(source.AddMacro(80, msg, 1, "MX", v), 0);
  FreeValueString(v);
  SetValueLongReal(v, 9);
  ASSERT_GE(source.AddConst(80, msg, 0, "K", v), 0);  // K is known here already
  engine.CopyElements(21, "=QRATE*mx + K + PI + Z", source);
  TValue got;
  const std::int32_t rate = engine.GetHandleOfName(4, "QRATE");
  ASSERT_GE(rate, 0);
  engine.GetConst(std::uint32_t(rate), got);
  EXPECT_EQ(0.25, got.real);
  TExprTreeRecord node;
  EXPECT_TRUE(engine.IsMacro(std::uint32_t(engine.GetNameHandle(1, "MX")), &node));
  const std::int32_t k = engine.GetNameHandle(0, "K");
  engine.GetConst(std::uint32_t(k), got);
  EXPECT_EQ(2, got.real);
  source.Done();
  other.Done();
}

}  // namespace
