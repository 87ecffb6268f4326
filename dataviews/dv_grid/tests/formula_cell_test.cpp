// The cell tests ISBLANK to ISTIME over cells of a real storage, by
// reference and by CELL call, the text of an area reference, and the date
// and time texts following the formula's own cell's number format.
#include <string>
#include <vector>

#include "formula_test.h"
#include "qk/cp1250.h"

namespace formulatest {
namespace {

class CellTest : public FormulaTest {
 protected:
  // A number cell of layer 1 with a number format of its own.
  void Formatted(std::int32_t row, std::int32_t col, double v, std::uint16_t format) {
    table.ReadLayerElem(1, row, col);
    table.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(table.item, v);
    table.item.privateParts |= gr_dta::ppNumberFormat;
    table.item.numberFormat = format;
    ASSERT_TRUE(table.PutElem());
  }
  // Formulas entered one below the other in column H, each with what it shows.
  struct TShownCase {
    const char* formula;
    const char* shown;
  };
  void CheckShown(const std::vector<TShownCase>& cases) {
    std::int32_t row = 20;
    for (const TShownCase& c : cases) EXPECT_EQ(c.shown, Shown(row++, c.formula)) << c.formula;
  }
};

TEST_F(CellTest, IsFunctions) {
  Number(0, 0, 5);                // A1
  Text(0, 1, "x");                // B1
  Logical(0, 2, true);            // C1
  Formatted(0, 3, 38000, 0x0301);  // D1, a date
  Formatted(0, 4, 3600, 0x0400);  // E1, a time
  Enter(1, 0, "1/0");             // A2 shows #DIV
  Enter(1, 1, "2+3");             // B2
  ErrorCell(1, 2, ecNum);         // C2, an array member holding an error
  Enter(1, 3, "1>0");             // D2
  Enter(1, 4, "'ab'");            // E2
  // A3 does not exist.
  CheckShown({
      {"ISBLANK(A3)", "T"},
      {"ISBLANK(CELL(0, 3, 1))", "T"},
      {"ISBLANK(A1)", "F"},
      {"ISBLANK(CELL(0, 0, 1))", "F"},  // no such address
      {"ISBLANK(5)", "F"},
      {"ISDATE(D1)", "T"},
      {"ISDATE(E1)", "F"},
      {"ISDATE(A1)", "F"},
      {"ISDATE(A3)", "F"},
      {"ISTIME(E1)", "T"},
      {"ISTIME(D1)", "F"},
      {"ISFORMULA(B2)", "T"},
      {"ISFORMULA(CELL(0, 2, 'A'))", "T"},
      {"ISFORMULA(A1)", "F"},
      {"ISFORMULA(A3)", "F"},
      {"ISERROR(A2)", "T"},
      {"ISERROR(CELL(0, 2, 'A'))", "T"},
      {"ISERROR(C2)", "T"},
      {"ISERROR(B2)", "F"},
      {"ISERROR(A1)", "F"},
      {"ISERROR(A3)", "F"},
      {"ISERROR(CELL(0, 99999, 1))", "F"},
      {"ISLOGICAL(C1)", "T"},
      {"ISLOGICAL(D2)", "T"},
      {"ISLOGICAL(A1)", "F"},
      {"ISLOGICAL(A3)", "F"},
      {"ISLOGICAL(1 > 0)", "T"},
      {"ISNUMBER(A1)", "T"},
      {"ISNUMBER(B2)", "T"},
      {"ISNUMBER(B1)", "F"},
      {"ISNUMBER(C2)", "F"},
      {"ISNUMBER(A3)", "F"},
      {"ISNUMBER(1/0)", "T"},  // the type only: 1/0 is not evaluated
      {"ISNUMBER('a')", "F"},
      {"ISTEXT(B1)", "T"},
      {"ISTEXT(E2)", "T"},
      {"ISTEXT(A1)", "F"},
      {"ISTEXT('a')", "T"},
      {"ISTEXT(5)", "F"},
  });
}

TEST_F(CellTest, RangeText) {
  CheckShown({
      {"RANGE(0, 1, 0, 0, 5, 2)", "A1:C5"},
      {"RANGE(3, 1, 0, 3, 12, 27)", "Costs.A1:Costs.AB12"},
      {"RANGE(0, 2.9, 1.9, 3, 8192, 255)", "B2:Costs.IV8192"},
      {"RANGE(0, 1E10, 0, 0, 1, 0)", "#ERROR"},
  });
}

TEST_F(CellTest, DateAndTimeTextsFollowTheOwnCell) {
  // The texts of F1 and F2 follow their own formats; G1 and G2 have none.
  Formatted(0, 5, 0, 0x0301);
  Formatted(1, 5, 0, 0x0400);
  Enter(0, 5, "DSTR(DATE(15, 3, 2004))");
  Enter(1, 5, "TSTR(TIME(14, 5, 9))");
  EXPECT_EQ("15.3.2004", std::string(gr_dta::ItemText(Cell(0, 5))));
  EXPECT_EQ("14:05:09", std::string(gr_dta::ItemText(Cell(1, 5))));
  EXPECT_EQ("15.03.2004", Shown(0, "DSTR(DATE(15, 3, 2004))"));
  EXPECT_EQ("14:05:09", Shown(1, "TSTR(TIME(14, 5, 9))"));
  EXPECT_EQ("01.01.0001 př.n.l."_cz, Shown(2, "DSTR(DATE(1, 1, 0 - 1))"));
  // A time-formatted formula cell is evaluated first and the date text
  // again afterwards: the date still follows its own cell.
  Formatted(3, 0, 0, 0x0400);
  Enter(3, 0, "TIME(1, 0, 0)");  // A4
  Enter(0, 5, "IIF(A4 > 0, DSTR(DATE(15, 3, 2004)), '')");
  engine.EvaluateAll();
  EXPECT_EQ("15.3.2004", std::string(gr_dta::ItemText(Cell(0, 5))));
  EXPECT_EQ("#FORMAT", Shown(4, "TSTR(1E12)"));
}

}  // namespace
}  // namespace formulatest
