// IIF, CHOOSE, INDEX, HLOOKUP and VLOOKUP entered into cells of a real
// storage: the chosen value keeps its type, the errors of their arguments
// and the key rules of the lookups; a logical choice read as text in the
// table's words.
#include <string>

#include "dv_grid/areas.h"
#include "formula_test.h"

namespace formulatest {
namespace {

using GeneralTest = FormulaTest;

TEST_F(GeneralTest, ChoicesIndexAndLookups) {
  // A1:B5: 10 "a" / 20 "b" / 30 "c" / apple 1 / banana 2; A7:A8 cherry, TRUE.
  const double keys[] = {10, 20, 30};
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    Number(i, 0, keys[i]);
    Text(i, 1, names[i]);
  }
  Text(3, 0, "apple");
  Number(3, 1, 1);
  Text(4, 0, "banana");
  Number(4, 1, 2);
  Text(5, 0, "cherry");
  Number(5, 1, 3);
  Logical(6, 0, true);
  Number(6, 1, 4);
  Number(9, 0, 5);  // A10: a number as a condition
  struct TCase {
    const char* formula;
    const char* text;
  } cases[] = {
      {"IIF(1 = 1, 'yes', 2)", "yes"},  // a string branch stays a string
      {"IIF(1 = 2, 'yes', 2)", "2"},
      {"IIF(A7, B1, 1/0)", "a"},       // only the chosen branch is evaluated
      {"IIF(A10, 1, 2)", "#VALUE"},    // a number cell as the condition
      {"IIF(5, 1, 2)", "#NUM"},        // no boolean
      {"IIF(1/0 = 1, 1, 2)", "#NUM"},
      {"CHOOSE(0, 'x', 'y')", "x"},
      {"CHOOSE(9, 'x', 'y')", "y"},
      {"CHOOSE(2.7, 'x', 'y', 'z')", "y"},
      {"CHOOSE(A1, 'x', 'y')", "y"},   // 10 kept at the last choice
      {"CHOOSE(B1, 'x', 'y')", "x"},   // a text cell gives 1
      {"INDEX(A1:B5, 1, 1)", "10"},
      {"INDEX(A1:B5, 3, 2)", "c"},
      {"INDEX(A1:B5, 6, 1)", "#REF"},
      {"INDEX(A1:B5, 0, 1)", "#REF"},
      {"INDEX(A1:B5, 1, 3)", "#REF"},
      {"INDEX(5, 1, 1)", "#VALUE"},
      {"VLOOKUP(15, A1:B3, 2)", "b"},  // 20 is the first value >= 15
      {"VLOOKUP(99, A1:B3, 2)", "c"},  // no match: the last row
      {"VLOOKUP('b*', A4:B6, 2)", "2"},
      {"VLOOKUP('BANANA', A4:B6, 2)", "2"},
      {"VLOOKUP('avocado', A4:B6, 2)", "2"},  // banana comes after it
      {"VLOOKUP(TRUE, A1:B7, 2)", "4"},
      {"VLOOKUP(15, A1:B3, 3)", "#REF"},
      {"VLOOKUP(15, A1:B3, 0)", "#REF"},
      {"VLOOKUP(15, 7, 1)", "#VALUE"},
      {"HLOOKUP('a', A1:B3, 3)", "c"},
      {"HLOOKUP(5, A1:B3, 2)", "20"},
      {"HLOOKUP(25, A1:B1, 1)", "a"},  // no match: the last column
      {"HLOOKUP(5, A1:B1, 1)", "10"},
  };
  std::int32_t row = 20;
  for (const TCase& c : cases) EXPECT_EQ(c.text, Shown(row++, c.formula)) << c.formula;
}

// A logical value that a text function reads gives the table's word for it,
// or TRUE/FALSE while the table has set no words.
TEST_F(GeneralTest, LogicalValuesReadAsTextTakeTheTablesWords) {
  Logical(0, 0, false);  // A1
  const char* formula = "APPEND(CHOOSE(1, 1 = 1, A1), '!')";
  const char* second = "APPEND(CHOOSE(2, 1 = 1, A1), '!')";
  EXPECT_EQ("TRUE!", Shown(10, formula));
  sw_dlg::CLogicalValue words;
  words.format = 1;
  engine.logicalValues = &words;
  EXPECT_EQ("ANO!", Shown(11, formula));
  EXPECT_EQ("NE!", Shown(12, second));
  words.format = sw_dlg::kLogicalCustom;
  words.SetCustom("Yes", "No");
  EXPECT_EQ("Yes!", Shown(13, formula));
  engine.logicalValues = nullptr;
  // A number chosen where a text is read: fifteen significant digits; a
  // string chosen stays as it is.
  EXPECT_EQ("0.333333333333333!", Shown(14, "APPEND(CHOOSE(1, 1 / 3, 'x'), '!')"));
  EXPECT_EQ("x!", Shown(15, "APPEND(CHOOSE(2, 1 / 3, 'x'), '!')"));
}

}  // namespace
}  // namespace formulatest
