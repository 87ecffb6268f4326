// Every function the formula parser accepts, by each of its codes, called
// with arguments it takes: each gives a value, none the error of a code
// that no evaluator computes (the four names without a signature are
// refused as they are parsed); NEXTPOS by its examples.
#include <map>
#include <set>
#include <string>

#include "formula_test.h"

namespace formulatest {
namespace {

using FunctionsTest = FormulaTest;

// A call of each function with arguments it accepts (A1 = 5, A2 = 7,
// B1 = 'x', B2 = 2).
const std::map<std::string, std::string>& Calls() {
  // The table is built at the first call and kept for the whole run. Its keys must be spelled
  // exactly as FunctionName gives them, since the test looks them up by that name. AND, OR and XOR
  // stand between their operands here, so a sample is a whole formula and can't be built from the
  // name alone. The financial samples keep the rate above 0, because a rate of 0 gives "#ERROR".
  static const std::map<std::string, std::string> calls = {
      // The first table.
      {"ACOL", "ACOL()"}, {"AROW", "AROW()"}, {"AVG", "AVG(A1:A2)"}, {"CAVG", "CAVG(A1:A2, TRUE)"},
      {"CCOUNT", "CCOUNT(A1:A2, TRUE)"}, {"CHOOSE", "CHOOSE(2, 3, 4)"}, {"CLEAN", "CLEAN('ab')"},
      {"COL", "COL(A1)"}, {"COLS", "COLS(A1:B2)"}, {"CONCAT", "CONCAT('a', 'b')"}, {"COUNT", "COUNT(A1:A2)"},
      {"CSUM", "CSUM(A1:A2, TRUE)"}, {"DATE", "DATE(15, 3, 2005)"}, {"DAY", "DAY(DATE(15, 3, 2005))"},
      {"DAYN", "DAYN(DATE(15, 3, 2005))"}, {"DAYOFWEEK", "DAYOFWEEK(DATE(15, 3, 2005))"},
      {"DAYS", "DAYS(DATE(15, 3, 2005), DATE(1, 3, 2005))"}, {"DAYSINMONTH", "DAYSINMONTH(2, 2004)"},
      {"DDB", "DDB(1000, 100, 5, 1)"}, {"DMYTOJD", "DMYTOJD(15, 3, 2005, 0)"}, {"DSTR", "DSTR(DATE(15, 3, 2005))"},
      {"EXACT", "EXACT('a', 'a')"}, {"FVAL", "FVAL(100, 5, 10, 0, 0)"}, {"HLOOKUP", "HLOOKUP(5, A1:B2, 1)"},
      {"HOUR", "HOUR(TIME(10, 20, 30))"}, {"IIF", "IIF(TRUE, 1, 2)"}, {"INDEX", "INDEX(A1:B2, 1, 1)"},
      {"ISBLANK", "ISBLANK(C9)"}, {"ISDATE", "ISDATE(A1)"}, {"ISERROR", "ISERROR(A1)"},
      {"ISFORMULA", "ISFORMULA(A1)"}, {"ISLOGICAL", "ISLOGICAL(TRUE)"}, {"ISNUMBER", "ISNUMBER(A1)"},
      {"ISODD", "ISODD(A1)"}, {"ISTEXT", "ISTEXT(B1)"}, {"ISTIME", "ISTIME(A1)"},
      {"JDTODATE", "JDTODATE(2453445)"}, {"LEFT", "LEFT('abc', 2)"}, {"MAX", "MAX(A1:A2)"},
      {"MDETERM", "MDETERM(A1:B2)"}, {"MIN", "MIN(A1:A2)"}, {"MINUTE", "MINUTE(TIME(10, 20, 30))"},
      {"MINVERSE", "MINVERSE(A1:B2)"}, {"MMULT", "MMULT(A1:B2, A1:B2)"}, {"MONTH", "MONTH(DATE(15, 3, 2005))"},
      {"MONTHN", "MONTHN(DATE(15, 3, 2005))"}, {"MTRANS", "MTRANS(A1:B2)"}, {"NEXTPOS", "NEXTPOS('abcABC', 'c', 3)"},
      {"NOW", "NOW()"}, {"NPV", "NPV(10, A1:A2, 0)"}, {"NSTR", "NSTR(5, 2)"}, {"NUMTOHEX", "NUMTOHEX(255)"},
      {"NUMTOSTR", "NUMTOSTR(5, 2)"}, {"PAYMT", "PAYMT(1000, 5, 10, 0)"}, {"PROPER", "PROPER('ab cd')"},
      {"PVAL", "PVAL(100, 5, 10, 0, 0)"}, {"RANGE", "RANGE(1, 1, 1, 2, 2, 0)"},
      {"REPLACE", "REPLACE('abcd', 1, 2, 'x')"}, {"REPT", "REPT('ab', 2)"}, {"RIGHT", "RIGHT('abc', 2)"},
      {"ROW", "ROW(A2)"}, {"ROWS", "ROWS(A1:B2)"}, {"SEC", "SEC(TIME(10, 20, 30))"},
      {"SPACE", "SPACE(3)"}, {"STDEVP", "STDEVP(A1:A2)"}, {"STDEV", "STDEV(A1:A2)"},
      {"SUM", "SUM(A1:A2)"},
      {"TIME", "TIME(10, 20, 30)"}, {"TSTR", "TSTR(TIME(10, 20, 30))"}, {"VALUE", "VALUE('12.5')"},
      {"VARP", "VARP(A1:A2)"}, {"VARS", "VARS(A1:A2)"}, {"VLOOKUP", "VLOOKUP(5, A1:B2, 1)"},
      {"YEAR", "YEAR(DATE(15, 3, 2005))"},
      // The second table.
      {"ABS", "ABS(0 - 2)"}, {"ACOS", "ACOS(0.5)"}, {"ACOSH", "ACOSH(2)"}, {"ADDDAYS", "ADDDAYS(A1, 1)"},
      {"ADDHOURS", "ADDHOURS(A1, 1)"}, {"ADDMINS", "ADDMINS(A1, 1)"}, {"ADDMONTHS", "ADDMONTHS(DATE(15, 3, 2005), 1)"},
      {"ADDSECS", "ADDSECS(A1, 1)"}, {"ADDYEARS", "ADDYEARS(DATE(15, 3, 2005), 1)"}, {"AND", "TRUE AND TRUE"},
      {"APPEND", "APPEND('a', 'b')"}, {"ASC", "ASC('a')"}, {"ASIN", "ASIN(0.5)"}, {"ASINH", "ASINH(1)"},
      {"ATAN", "ATAN(1)"}, {"ATAN2", "ATAN2(1, 1)"}, {"ATANH", "ATANH(0.5)"}, {"CAPS", "CAPS('a')"},
      {"CELL", "CELL(0, 1, 1)"}, {"CHAR", "CHAR(65)"}, {"CENTER", "CENTER('a', '*', 3)"}, {"COS", "COS(1)"},
      {"COSH", "COSH(1)"}, {"DEGREES", "DEGREES(1)"}, {"DELETE", "DELETE('abc', 1, 1)"}, {"EXP", "EXP(1)"},
      {"FACT", "FACT(4)"}, {"FALSE", "FALSE()"}, {"FRAC", "FRAC(2.5)"}, {"HEXTONUM", "HEXTONUM('FF')"},
      {"ININTERVAL", "ININTERVAL(2, 1, 3)"}, {"INSERT", "INSERT('ac', 'b', 1)"}, {"INT", "INT(2.5)"},
      {"ITEM", "ITEM('a b', 1)"}, {"ITEMS", "ITEMS('a;b', ';', 1)"}, {"LENGTH", "LENGTH('abc')"}, {"LN", "LN(2)"},
      {"LOG", "LOG(100)"}, {"LOWS", "LOWS('A')"}, {"LPAD", "LPAD('a', '*', 3)"}, {"LTRIM", "LTRIM(' a')"},
      {"MAX2", "MAX2(1, 2)"}, {"MIN2", "MIN2(1, 2)"}, {"MOD", "MOD(7, 3)"}, {"NOT", "NOT(FALSE)"},
      {"OR", "TRUE OR FALSE"}, {"POS", "POS('abc', 'b')"}, {"POW", "POW(2, 3)"}, {"PREPEND", "PREPEND('a', 'b')"},
      {"RADIANS", "RADIANS(90)"}, {"RAND", "RAND()"}, {"ROUND", "ROUND(2.5)"}, {"ROUND2", "ROUND2(2.555, 2)"},
      {"RPAD", "RPAD('a', '*', 3)"}, {"RTRIM", "RTRIM('a ')"}, {"SIGN", "SIGN(0 - 2)"}, {"SIN", "SIN(1)"},
      {"SINH", "SINH(1)"}, {"SUBSTR", "SUBSTR('abc', 1, 1)"}, {"SQR", "SQR(3)"}, {"SQRT", "SQRT(9)"},
      {"STRTONUM", "STRTONUM('101', 2)"}, {"TAN", "TAN(1)"}, {"TANH", "TANH(1)"}, {"TODAY", "TODAY()"},
      {"TRIM", "TRIM(' a ')"}, {"TRUE", "TRUE()"}, {"TRUNC", "TRUNC(2.5)"}, {"XOR", "TRUE XOR FALSE"},
  };
  // Returned by reference because the test compares find() from one call with end() from another;
  // copies would give iterators of two different maps.
  return calls;
}

// These names have codes in the tables but no entry in Calls(), so the test must check this set
// before it looks for a sample.
const std::set<std::string>& Unparsed() {
  static const std::set<std::string> names = {"SLN", "SLN2", "SYD", "SYD2"};
  return names;
}

// Walks the codes of both tables, turns each into its name and enters that name's sample as a
// formula. Only the error code is checked, not the result, so a function that computes a wrong
// number still passes here.
TEST_F(FunctionsTest, EveryFunctionCodeIsComputed) {
  // Rows and columns count from 0, so these four fill A1, A2, B1 and B2, the cells the samples
  // read.
  Number(0, 0, 5);
  Number(1, 0, 7);
  Text(0, 1, "x");
  Number(1, 1, 2);
  // Formulas go into column 7 from row 10 down, one row each, so none overwrites A1:B2 or the
  // blank C9 that ISBLANK reads.
  std::int32_t row = 10, seen = 0;
  for (const bool first : {true, false})
    for (std::int32_t code = 0; code < 1000; ++code) {
      const char* name = FunctionName(code, first);
      // Codes may have gaps: one without a name in this table is skipped and not counted.
      if (name == nullptr) continue;
      // Counted before the refused names are sorted out, so these are part of the total below.
      ++seen;
      // The names without a signature, which the parser refuses.
      if (Unparsed().count(name) != 0) {
        // Enter returns 0 for success, so any other value means the formula was refused.
        EXPECT_NE(0u, Enter(row++, 7, std::string(name) + "(1, 2, 3, 4)")) << name;
        continue;
      }
      const auto call = Calls().find(name);
      if (call == Calls().end()) {
        // A function without a sample is reported by name and the loop goes on, so one run lists
        // all that are missing.
        ADD_FAILURE() << name << " (" << code << ") has no call in this test";
        continue;
      }
      std::string error;
      EXPECT_EQ(0u, Enter(row++, 7, call->second, &error)) << call->second << " " << error;
    }
  // Both tables' codes (the shared ones once).
  EXPECT_EQ(78 + 69, seen);
}

TEST_F(FunctionsTest, NextPosFindsFromAPositionWithoutRegardToCase) {
  // Positions count from 0 and the start itself is searched: from 3, 'c' matches the "C" at 5. A
  // start of 5.9 is cut to 5, as 6 would find nothing and give -1. A start of -3 searches from the
  // beginning and finds 'b' at 1.
  Check({{"NEXTPOS('abcABC', 'c', 3)", 5, nullptr},
         {"NEXTPOS('abcABC', 'C', 0)", 2, nullptr},
         {"NEXTPOS('abcABC', 'c', 5.9)", 5, nullptr},
         {"NEXTPOS('abcABC', 'c', 6)", -1, nullptr},
         {"NEXTPOS('abc', 'x', 0)", -1, nullptr},
         {"NEXTPOS('abc', 'b', 0 - 3)", 1, nullptr}});
}

}  // namespace
}  // namespace formulatest
