// The catalogue of functions, operators and quick buttons: the lists of
// the groups, their rows and the records the editor shows word for word.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qk_iex/catalogue.h"

namespace {

using namespace qk_iex;

// Checks the static catalogue behind the editor's function and operator tables and its quick
// buttons: rows per group, their order, the limits of the text fields and selected texts word for
// word. Rows are fetched by group and number from 1, with null outside the list.
TEST(ExpressionCatalogue, GroupListsHoldTheirRowsInTableOrder) {
  // The five groups add up to the whole list, 26 + 6 + 14 + 9 + 3 = 58, and a number past the last
  // group has no rows.
  struct {
    DWORD Group;
    DWORD Rows;
  } const functions[] = {{fgAll, 58}, {fgMathematic, 26}, {fgConversion, 6}, {fgText, 14}, {fgBits, 9}, {fgHelp, 3},
                         {6, 0}};
  for (const auto& c : functions) EXPECT_EQ(c.Rows, FunctionRows(c.Group)) << c.Group;
  // Here 5 + 8 + 6 = 19.
  const DWORD operators[][2] = {{ogAll, 19}, {ogArithmetic, 5}, {ogLogical, 8}, {ogRelational, 6}, {4, 0}};
  for (const auto& c : operators) EXPECT_EQ(c[1], OperatorRows(c[0])) << c[0];

  // Each row of a group's list is the next record of that group.
  for (DWORD g = 1; g <= kFunctionGroups; ++g) {
    const TFunctionRecord* last = nullptr;
    for (DWORD r = 1; r <= FunctionRows(g); ++r) {
      const TFunctionRecord* f = FunctionRow(g, r);
      ASSERT_NE(nullptr, f);
      EXPECT_EQ(g, f->Group);
      // The records lie in one array, so a growing address proves table order and rules out a
      // repeated row.
      EXPECT_LT(last, f);
      last = f;
    }
  }
  EXPECT_EQ(nullptr, FunctionRow(fgBits, 10));
  EXPECT_EQ(nullptr, FunctionRow(fgBits, 0));
  EXPECT_STREQ("bitxor( set1, set2 : real ) : real", FunctionRow(fgBits, 9)->Signature);
  EXPECT_STREQ(" ~ ", OperatorRow(ogLogical, 4)->Text);
  EXPECT_STREQ(" and ", OperatorRow(ogLogical, 5)->Text);
  EXPECT_EQ(nullptr, OperatorRow(ogRelational, 7));
  EXPECT_STREQ("val( s : string; base : real ) : real", FunctionRow(fgAll, 58)->Signature);
}

TEST(ExpressionCatalogue, RecordsFitTheirFieldsAndTheSignaturesNameTheirFunctions) {
  for (const TFunctionRecord& f : Functions) {
    EXPECT_LE(std::strlen(f.Name), kFunctionNameChars);
    EXPECT_LE(std::strlen(f.Signature), kSignatureChars);
    EXPECT_LE(std::strlen(f.Description), kFunctionDescriptionChars);
    // InsertText cuts the signature at its first parenthesis, so the name must stand directly
    // before it.
    EXPECT_EQ(std::string(f.Name) + "(", std::string(f.Signature).substr(0, std::strlen(f.Name) + 1)) << f.Name;
    EXPECT_NE(0u, std::strlen(f.Description)) << f.Name;
  }
  EXPECT_STREQ("last_error() : longcard", FunctionRow(fgHelp, 2)->Signature);
  for (const TOperatorRecord& o : Operators) {
    const std::string t = o.Text;
    EXPECT_LE(t.size(), kOperatorTextChars);
    EXPECT_EQ(' ', t.front());
    EXPECT_EQ(' ', t.back());
  }
  // Needs an entry for each of the kButtonCount buttons, in the order of their commands.
  const char* const texts[] = {"+", "-", "*", "/", "(", ")", "[", "]", "=", "<", "<=", ">=", ">", "<>", "'"};
  for (DWORD i = 0; i < kButtonCount; ++i) {
    EXPECT_STREQ(texts[i], Buttons[i].Text);
    EXPECT_EQ(cmFirstQuickButton + i, Buttons[i].Command);
    EXPECT_EQ(&Buttons[i], ButtonOfCommand(cmFirstQuickButton + i));
  }
  // The first command past the range must not find a button.
  EXPECT_EQ(nullptr, ButtonOfCommand(cmLastQuickButton + 1));
}

}  // namespace
