// The catalogue of the expression editor: the built-in functions of the
// application language with their signatures and Czech descriptions, the
// operators, and the quick buttons that insert operator texts. Constant
// static data of the core library; nothing writes them.
//
// A list of a group holds, in table order, the records of that group; the
// n-th row of a list (from 1) is the n-th record that passes its filter.
// Threads: any (read-only data). Errors: a row outside its list gives null.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace qk_iex {

using qk::DWORD;

// The bounded fields of the records (characters, without the terminator).
inline constexpr DWORD kFunctionNameChars = 32;
inline constexpr DWORD kSignatureChars = 80;
inline constexpr DWORD kFunctionDescriptionChars = 256;
inline constexpr DWORD kOperatorTextChars = 6;
inline constexpr DWORD kOperatorDescriptionChars = 128;
inline constexpr DWORD kButtonTextChars = 8;

struct TFunctionRecord {
  DWORD Group;
  const char* Name;
  const char* Signature;    // shown in the first column, source of the inserted text
  const char* Description;  // CP1250
};

struct TOperatorRecord {
  DWORD Group;
  const char* Text;  // the operator with a blank before and after it
  const char* Description;
};

struct TButtonRecord {
  const char* Text;
  DWORD Command;
};

// Function groups (1 to 5) and operator groups (1 to 3); group 0 stands
// for the list of all records.
enum : DWORD { fgAll = 0, fgMathematic = 1, fgConversion = 2, fgText = 3, fgBits = 4, fgHelp = 5 };
enum : DWORD { ogAll = 0, ogArithmetic = 1, ogLogical = 2, ogRelational = 3 };

inline constexpr DWORD kFunctionCount = 58;
inline constexpr DWORD kOperatorCount = 19;
inline constexpr DWORD kButtonCount = 15;
inline constexpr DWORD kFunctionGroups = 5;
inline constexpr DWORD kOperatorGroups = 3;

// The quick buttons' commands: 1010 for the first, one more for each next.
inline constexpr DWORD cmFirstQuickButton = 1010;
inline constexpr DWORD cmLastQuickButton = cmFirstQuickButton + kButtonCount - 1;

extern const TFunctionRecord Functions[kFunctionCount];
extern const TOperatorRecord Operators[kOperatorCount];
extern const TButtonRecord Buttons[kButtonCount];

// The rows of a group's list (fgAll / ogAll: every record); 0 for an
// unknown group.
DWORD FunctionRows(DWORD group);
DWORD OperatorRows(DWORD group);
// The row-th record of a group's list (row from 1); null beyond the list.
const TFunctionRecord* FunctionRow(DWORD group, DWORD row);
const TOperatorRecord* OperatorRow(DWORD group, DWORD row);
// The button of a quick-button command; null for another command.
const TButtonRecord* ButtonOfCommand(DWORD command);

}  // namespace qk_iex
