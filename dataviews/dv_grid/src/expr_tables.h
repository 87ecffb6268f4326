// What the formula engine's sources share inside the library: the entries
// of the two function tables, their names and signatures, and the operand
// nodes of a node by its code group.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_grid/expr_engine.h"
#include "dv_grid/sw_expr.h"

namespace sw_expr {

struct TFunctionEntry {
  const char* name;
  std::int32_t code;
};

// The built-in function tables in their order: the first table (codes 3
// and 100 up, with signatures) and the second (codes below 100).
std::vector<TFunctionEntry> FirstTableFunctions();
std::vector<TFunctionEntry> SecondTableFunctions();
// The code of a second-table name (any letter case), or -1.
std::int32_t SecondTableCode(std::uint32_t length, const char* name);
bool FunctionSignature(std::int32_t code, std::uint32_t& result, std::int32_t& count, std::uint32_t* types);
// The operand nodes that a node of its code owns (not the arguments of calls).
std::vector<TExprTreeRecord*> OperandsOf(const TExprTreeRecord& n);

// dst (highest index high) := src cut to high characters, always terminated.
inline void PutText(std::uint32_t high, char* dst, const char* src) {
  std::uint32_t n = 0;
  while (src && n < high && src[n]) ++n;
  for (std::uint32_t i = 0; i < n; ++i) dst[i] = src[i];
  dst[n] = 0;
}

// Frees what a value owns (a string block, or a matrix of an evaluation);
// the value becomes type 1.
void Discard(TValue& v);

// The truncation toward zero of a finite value inside the 64-bit range;
// FALSE for anything else.
bool CheckedTruncate(double d, std::int64_t& out);
// The truncation to a 32-bit integer inside an evaluation; a value out of
// range ends the evaluation like a floating-point fault.
std::int32_t Trunc32(double x);

class CTableExprEngine;

// The first-table functions by family (one source file each). Each answers
// FALSE for a code that is not its own; otherwise result and ok hold the
// function's value.
bool AggregateFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                       double& result, bool& ok);
bool FinancialFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                       double& result, bool& ok);
// The matrix functions MINVERSE, MMULT and MTRANS (a matrix) and MDETERM
// (a number); an argument that is not an area gives the number 0.
bool MatrixFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                    TValue& result, bool& ok);
bool DateFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                  double& result, bool& ok);
// TODAY: the current date with the time of day.
double TodayValue();
// ADDDAYS to ADDYEARS (second-table codes 30 to 35) of a date or time and n.
bool IsDateAddition(std::uint32_t code);
double DateAddition(std::uint32_t code, double date, double n);
// The string functions of the second table: which operands a code reads
// (the string s, the text t, the numbers x and y; padding reads t only when
// there is padding to do), and the value over the operands read.
inline constexpr std::uint32_t kOpString = 1, kOpText = 2, kOpNumber = 4, kOpNumber2 = 8, kOpPadding = 16;
bool IsSecondTableString(std::uint32_t code);
std::uint32_t StringOperands(std::uint32_t code);
// trunc(width) - the length of s: the padding due.
std::int32_t Padding(const char* s, double width);
TStr255 SecondTableString(std::uint32_t code, const char* s, const char* t, double x, double y);
// ASC, POS, LENGTH, HEXTONUM and STRTONUM (s, the searched text t, the base x).
bool IsTextNumber(std::uint32_t code);
double TextNumber(std::uint32_t code, const char* s, const char* t, double x);
// The text functions of the first table, EXACT and ISODD, and VALUE and NEXTPOS.
bool TextFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                  TStr255& result, bool& ok);
bool TextTest(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& result,
              bool& ok);
bool ValueFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                   double& result, bool& ok);
// The number format categories (a format id's high byte) of dates and times.
inline constexpr std::uint32_t kDateCategory = 3, kTimeCategory = 4;
// The cell tests ISBLANK to ISTIME (FALSE for an invalid CELL address),
// and RANGE, the text of an area reference.
bool CellTest(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& result,
              bool& ok);
bool AreaText(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, TStr255& result,
              bool& ok);
// DSTR and TSTR: a date or time in the number format of the formula's own
// cell when that is a date (time) format, otherwise the category's first.
bool DateText(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, TStr255& result,
              bool& ok);
// IIF, CHOOSE, INDEX, HLOOKUP and VLOOKUP: a value of the chosen cell's or
// argument's type, type 0 with an error.
bool GeneralFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                     TValue& result, bool& ok);

}  // namespace sw_expr
