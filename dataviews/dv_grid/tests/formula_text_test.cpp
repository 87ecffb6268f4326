// The string functions of the second function table and its text
// functions with a numeric result, entered into cells of a real storage:
// the cuts at 255 characters, negative and huge counts, the order in which
// operands are read, and ININTERVAL reading its high end only when due.
#include <string>

#include "formula_test.h"
#include "qk/cp1250.h"

namespace formulatest {
namespace {

using TextTest = FormulaTest;

// Each case enters its formula into a cell of its own and compares the text shown there. Square
// brackets make edge blanks and empty results visible, and negative numbers are written as 0 - n.
// Positions count from 0, so SUBSTR('abcdef', 2, 3) starts at c. CHAR(321) keeps 321 - 256 = 65,
// which is A. LPAD repeats just the first character of its pad text, and CENTER puts the odd one
// on the right: five stars for width 7 split into 2 and 3.
TEST_F(TextTest, SecondTableStrings) {
  struct TCase {
    std::string formula;
    std::string text;
  } cases[] = {
      {"CAPS('žluťoučký kůň')"_cz, "ŽLUŤOUČKÝ KŮŇ"_cz},
      {"LOWS('ŽLUŤOUČKÝ Kůň')"_cz, "žluťoučký kůň"_cz},
      {"APPEND(APPEND('[', LTRIM(' \t a b ')), ']')", "[a b ]"},
      {"APPEND(APPEND('[', RTRIM(' a b \t')), ']')", "[ a b]"},
      {"APPEND(APPEND('[', TRIM('  a  ')), ']')", "[a]"},
      {"CHAR(65)", "A"},
      {"CHAR(321)", "A"},  // the low 8 bits
      {"APPEND(APPEND('[', CHAR(0)), ']')", "[]"},
      {"APPEND('ab', 'cd')", "abcd"},
      {"PREPEND('ab', 'cd')", "cdab"},
      {"ITEM('  one two   three', 2)", "three"},
      {"APPEND(APPEND('[', ITEM('one two', 2)), ']')", "[]"},
      {"ITEMS('a;b,,c', ';,', 2)", "c"},
      {"SUBSTR('abcdef', 2, 3)", "cde"},
      {"SLICE('abcdef', 2, 0 - 1)", "cdef"},
      {"SUBSTR('abcdef', 4, 99)", "ef"},
      {"APPEND(APPEND('[', SUBSTR('abcdef', 6, 1)), ']')", "[]"},
      {"APPEND(APPEND('[', SUBSTR('abcdef', 0 - 1, 2)), ']')", "[]"},
      {"DELETE('abcdef', 1, 2)", "adef"},
      {"DELETE('abcdef', 3, 99)", "abc"},
      {"INSERT('abef', 'cd', 2)", "abcdef"},
      {"INSERT('ab', 'cd', 99)", "abcd"},
      {"LPAD('ab', '*-', 5)", "***ab"},
      {"RPAD('ab', '*', 4)", "ab**"},
      {"CENTER('ab', '*', 7)", "**ab***"},
      {"LPAD('abc', '*', 2)", "abc"},
      {"LPAD('abc', '*', 0 - 5)", "abc"},
      {"LPAD('abc', '', 9)", "abc"},
      {"LPAD('abc', SUBSTR('x', 1E10, 1), 2)", "abc"},  // the pad text is not read
      {"LPAD('abc', SUBSTR('x', 1E10, 1), 9)", "#ERROR"},
      {"SUBSTR('abc', 1E10, 1)", "#ERROR"},
      {"LENGTH(RPAD('a', '*', 1000))", "255"},
      {"ASC('Abc')", "65"},
      {"ORD('')", "0"},
      {"ASC('š')"_cz, "154"},
      {"LENGTH('abc')", "3"},
      {"POS('abcabc', 'ca')", "2"},
      {"POS('abc', 'x')", "-1"},
      {"HEXTONUM('ff')", "255"},
      {"HEXTONUM('12g')", "18"},  // the value read so far
      {"STRTONUM('101', 2)", "5"},
      {"STRTONUM('777', 8)", "511"},
      {"ININTERVAL(5, 1, 10)", "T"},
      {"ININTERVAL(0, 1, 1/0)", "F"},  // the high end is not read
      {"ININTERVAL(5, 1, 1/0)", "#DIV"},
      {"ININTERVAL(11, 1, 10)", "F"},
  };
  // A new row for each case keeps every formula in place while the later ones are entered.
  std::int32_t row = 20;
  for (const TCase& c : cases) EXPECT_EQ(c.text, Shown(row++, c.formula.c_str())) << c.formula;
}

// Covers cuts and fallbacks that differ between similar functions. REPT stops at 255 even inside a
// copy: 127 copies of 'ab' give 254 characters and half of another fills the last place. SPACE
// does not stop there, as 256 leaves a length of 1. LEFT with a negative count returns the whole
// text, while RIGHT with 0 returns none. NUMTOSTR falls back to decimal for base 99, and NUMTOHEX
// shows -1 as 32 bits in two's complement.
TEST_F(TextTest, FirstTableTexts) {
  // Needed before the loop, because ISODD(A1) reads this cell; the other cases work on literals.
  Number(0, 0, 5);  // A1
  struct TCase {
    std::string formula;
    std::string text;
  } cases[] = {
      {"CLEAN(APPEND(APPEND('a', CHAR(9)), 'b'))", "ab"},
      {"CONCAT('a', 'bc', '', 'd')", "abcd"},
      {"LENGTH(CONCAT(SPACE(200), SPACE(200)))", "255"},
      {"LEFT('abcdef', 2)", "ab"},
      {"LEFT('abc', 0 - 1)", "abc"},
      {"RIGHT('abcdef', 2)", "ef"},
      {"RIGHT('abc', 9)", "abc"},
      {"APPEND(APPEND('[', RIGHT('abc', 0)), ']')", "[]"},
      {"REPT('ab', 3)", "ababab"},
      {"APPEND(APPEND('[', REPT('ab', 0 - 2)), ']')", "[]"},
      {"LENGTH(REPT('abc', 1E9))", "255"},
      {"LENGTH(REPT('ab', 1E9))", "255"},
      {"LENGTH(CONCAT(REPT('ab', 200), 'c'))", "255"},
      {"REPLACE('abcdef', 1, 2, 'XYZ')", "aXYZdef"},
      {"PROPER('jan novák')"_cz, "Jan Novák"_cz},
      {"PROPER('žluťoučký-kůň 2x')"_cz, "Žluťoučký-Kůň 2X"_cz},
      {"LENGTH(SPACE(252))", "252"},
      {"LENGTH(SPACE(256))", "1"},
      {"LENGTH(SPACE(0 - 1))", "0"},
      {"NSTR(3.14159, 2)", "3.14"},
      {"NUMTOHEX(0 - 1)", "FFFFFFFF"},
      {"NUMTOHEX(255)", "FF"},
      {"NUMTOSTR(5, 2)", "101"},
      {"NUMTOSTR(5, 99)", "5"},
      {"DAYN(DATE(3, 1, 2000))", "Pondělí"_cz},
      {"DAYN(DATE(9, 1, 2000))", "Neděle"_cz},
      {"MONTHN(DATE(9, 12, 2000))", "Prosinec"},
      {"VALUE('12.5') + 1", "13.5"},
      {"VALUE('abc') + 1", "1"},  // no number: 0 and no error
      {"EXACT('Ab', 'Ab')", "T"},
      {"EXACT('Ab', 'ab')", "F"},
      {"ISODD(0 - 3.5)", "T"},
      {"ISODD(4)", "F"},
      {"ISODD(A1)", "T"},
  };
  // Starting at row 20 keeps the formulas clear of row 0, where the operand is.
  std::int32_t row = 20;
  for (const TCase& c : cases) EXPECT_EQ(c.text, Shown(row++, c.formula.c_str())) << c.formula;
}

}  // namespace
}  // namespace formulatest
