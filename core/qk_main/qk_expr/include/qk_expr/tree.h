// Expression trees: the node record, the node kinds and the words of the
// expression language with their codes and argument classes.
//
// A node is a block of the engine's expression memory; the parser builds
// trees, the evaluator walks them, and whoever keeps a tree gives it back
// through the engine's FreeExpression. Words 1-6 hold operands and data by
// kind; a word that holds a pointer or a value is pointer-sized here.
// Threads: trees belong to the thread of their engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk/types.h"
#include "qk_net/value.h"

namespace qk_expr {

using qk::DWORD;

class CExprPage;
class CDataElement;

// Node kinds (TExprKind). Functions are et + their word.
enum TExprKind : DWORD {
  etConst = 0,
  etConstElement = 1,
  etElement = 2,
  etCall = 3,
  etAttribute = 4,
  etAdd = 5,
  etSub = 6,
  etMul = 7,
  etDiv = 8,
  etMod = 9,
  etSqrt = 10, etSin, etCos, etTan, etAsin, etAcos, etAtan, etSinh, etCosh, etTanh,
  etPow = 20, etAtan2, etMin2, etMax2,
  etLog = 24, etLn, etExp, etAbs, etSgn,
  etBitset = 29, etBitclr, etBitget, etBitand, etBitor, etBitxor,
  etBitnot = 35, etBitshr, etBitshl,
  etPos = 38, etLength, etVal, etOrd, etRound, etRound2, etRand, etLast_error,
  etFloor = 46, etCeil, etFrac, etTrunc,
  etEq = 50, etNe, etGt, etLt, etGe, etLe,
  etAnd = 56, etOr, etXor, etNot,
  etConcat = 60, etSlice, etItem, etInsert, etDelete, etReplace, etSubst,
  etStr = 67, etStre, etStrf, etChar,
  etCaps = 71, etLows, etLtrim, etRtrim, etTrim,
  etLoindex = 76, etHiindex,
  etTrue = 78, etFalse,
  etNone = 80,  // no word; also the kind of a node being filled
};
inline constexpr DWORD kLastNodeKind = etHiindex;

// Expression classes (EncodeValueType).
inline constexpr DWORD ecBoolean = qk_def::vtBoolean;   // 2
inline constexpr DWORD ecReal = qk_def::vtLongReal;     // 10
inline constexpr DWORD ecUnknown = qk_def::vtUnknown;   // 13
inline constexpr DWORD ecString = qk_def::vtString;     // 14
inline constexpr DWORD ecFailed = qk_def::vtNotAValue;  // 1: a failed evaluation or initialisation

// Instrument id of a call of the own instrument; method id before
// initialisation; the module of a call that has none.
inline constexpr DWORD kOwnInstrument = 0xFFFFFFFD;
inline constexpr DWORD kNoMethod = 0xFFFFFFFF;
inline constexpr DWORD kNoModule = 0xFFFFFFFF;
// Name flags: the name was qualified.
inline constexpr DWORD nfQualified = 1u << 0;

// One node. Word 0 the kind; words 1-6 by kind (Word1..Word6 below);
// word 7 the source offset; words 8 and 9 the memory page and the index
// in it (written only by expression memory).
struct TExprTreeRecord {
  DWORD Kind;
  union {
    std::uintptr_t W[6];         // words 1-6
    qk_def::TValue Value;        // etConst: words 1-3
    struct {
      CDataElement* Element;     // word 1
      qk_def::TValue Value;      // words 2-4
      std::uintptr_t Unused;
      std::uintptr_t NameFlags;  // word 5
    } Held;                      // etConstElement
  };
  DWORD SourceOffset;
  CExprPage* Page;
  DWORD Index;
};

// Typed views of words 1-6 (1-based as the words are numbered).
inline TExprTreeRecord* Sub(const TExprTreeRecord* n, int word) {
  return reinterpret_cast<TExprTreeRecord*>(n->W[word - 1]);
}
inline void SetSub(TExprTreeRecord* n, int word, TExprTreeRecord* sub) {
  n->W[word - 1] = reinterpret_cast<std::uintptr_t>(sub);
}
inline DWORD Word(const TExprTreeRecord* n, int word) { return DWORD(n->W[word - 1]); }
inline void SetWord(TExprTreeRecord* n, int word, std::uintptr_t v) { n->W[word - 1] = v; }
inline CDataElement* ElementOf(const TExprTreeRecord* n) { return reinterpret_cast<CDataElement*>(n->W[0]); }

// Arity groups of the operator and function kinds.
bool IsUnaryKind(DWORD kind);    // one-argument functions and not
bool IsBinaryKind(DWORD kind);   // + - * / %, comparisons, and/or/xor, two-argument functions
bool IsTernaryKind(DWORD kind);  // slice ... subst
// Binary operator nodes with two operands (+ - * / %, comparisons, and/or/xor).
bool IsBinaryOperator(const TExprTreeRecord* n);
// Word 2 holds the class of unary kinds; word 4 that of binary and
// ternary kinds.
int ClassWord(DWORD kind);

// The block that holds a call's procedure name (127 characters and a zero).
inline constexpr DWORD kProcNameBlock = 128;

// Writes a text or a message record into a message buffer (cut at its
// capacity).
void SayText(DWORD high, char* buf, const char* text, DWORD length);
template <std::size_t N>
void SayRecord(DWORD high, char* buf, const char (&record)[N]) {
  SayText(high, buf, record, DWORD(N - 1));
}
// The type collision message of a wanted class (boolean, real, string);
// nothing for another class.
void SayCollision(DWORD high, char* buf, DWORD cls);

// A broken precondition of this module: traced, and the caller goes on.
void AssertionFailed(const char* expression);
// Assertions failed so far in this process (for diagnostics and tests).
DWORD AssertionCount();

// A word of the expression language: its code, argument classes (0 ends
// the list; a factor argument is marked by kWordFactor) and result class.
inline constexpr DWORD kWordFactor = 0x100;
struct TWordInfo {
  const char* Text;
  DWORD Kind;
  DWORD Args[3];
  DWORD Result;
};
// The word of an identifier, null for any other name (case-sensitive).
const TWordInfo* FindWord(const char* text, DWORD length);
// The word of a node kind, null for kinds that have none.
const TWordInfo* WordOfKind(DWORD kind);

}  // namespace qk_expr
