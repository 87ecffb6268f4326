// What every object statement shares: its coordinate parameters (a value,
// optionally bound to an expression of the instrument, absolute or added to
// the value written) and its name and attribute block ("selectable",
// "mouse_shape"). The drawing object's members of the same names call
// these with their owner and fields.
//
// Ownership: a parameter holds one reference of the owner's expression
// table, given back with ReleaseCoordParam; an object name is an array of
// kObjectNameHigh + 1 characters from the storage service, owned by the
// object. Threads: the thread that compiles and runs the instrument.
// Errors: the readers report most faults as compile errors of the owner
// and read on; they answer false (message in the caller's buffer) for the
// faults named at each.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace vi_cnvs {
class CDrawHost;
}
namespace vi_cnvse {
class CDrawExpressions;
class TExprEntry;
}  // namespace vi_cnvse

namespace vi_cnvso {

using qk::DWORD;
using qk::INT;

// Flag bit of a parameter: the expression's result is added to the constant.
inline constexpr DWORD kCoordRelative = 1u << 0;

struct TCoordParam {
  INT Value = 0;     // drawing units
  INT Constant = 0;  // the literal of the statement
  INT Screen = 0;    // the value under the zoom
  vi_cnvse::TExprEntry* Expression = nullptr;
  DWORD Flags = 0;
};

// Object flag bits the name block reads and writes.
inline constexpr DWORD kObjectSelectable = 1u << 4;
inline constexpr DWORD kObjectNeverSelectable = 1u << 27;
inline constexpr DWORD kObjectNameHigh = 79;

// A parameter: an integer, then ": expression", or "relative" and/or
// "{ expression }". False only when the text ends after the integer.
bool ReadCoordParam(vi_cnvs::CDrawHost* owner, DWORD high, char* err, TCoordParam& param);
// The next token must be ",".
bool ReadParamComma(vi_cnvs::CDrawHost* owner, DWORD high, char* err);
// Appends the value and, with an expression, [" relative"] " {" text "}".
void WriteCoordParam(vi_cnvs::CDrawHost* owner, DWORD high, char* line, const TCoordParam& param);
void ReleaseCoordParam(vi_cnvs::CDrawHost* owner, TCoordParam& param);
// Value, flags and constant, and a duplicate of the expression.
void CopyCoordParam(vi_cnvs::CDrawHost* owner, TCoordParam& target, const TCoordParam& source);
// The expression's integer (plus the constant when relative) becomes the
// value; true when it changed. Nothing without an expression or when the
// evaluation fails.
bool EvaluateCoordParam(TCoordParam& param, vi_cnvse::CDrawExpressions* table, bool invalidate);
// A point: two consecutive parameters, x first.
bool EvaluatePointParams(TCoordParam* first, vi_cnvse::CDrawExpressions* table, bool invalidate);

// The optional name and the optional block "{" items "}" after an object
// keyword. False for an item that is no identifier or no known word, a
// mouse shape name that is none, and a text that ends inside the block.
bool ReadNameBlock(vi_cnvs::CDrawHost* owner, DWORD high, char* err, char*& name, DWORD& flags, DWORD& mouseShape);
void WriteNameBlock(DWORD high, char* line, const char* name, DWORD flags, DWORD mouseShape);
// Gives an object name's array back.
void FreeObjectName(char*& name);

}  // namespace vi_cnvso
