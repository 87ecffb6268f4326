// The records of the table's formula engine: the tagged value TValue, the
// matrix value, the expression tree node with its codes, the argument
// arrays of calls, the value list of cell references, the name table
// CAtomium, the stack frame with its three trees of named values, the
// data-element handle, the formula reader over a formula text and the
// expression list element.
//
// Ownership: a string value owns its 256-byte block (rtbase storage); a
// matrix value does not own its matrix. A node owns its operand nodes, the
// block of a string literal and the argument arrays of calls; nodes of
// named values point into the frames' trees and own nothing there. Nodes
// and list elements come from the engine's pool (expr_engine.h) and never
// leave memory. Threads: the owning view's; no locks. Errors: results as
// described at each operation; nothing here shows a message.
#pragma once

#include <cstdint>

#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "views/vtape.h"

namespace sw_expr {

// Value type codes.
enum : std::uint32_t {
  vtCleared = 0,
  vtError = 1,
  vtBoolean = 2,
  vtByte = 3,
  vtCardinal = 4,
  vtLongCard = 5,
  vtInteger = 6,
  vtLongInt = 7,
  vtShortReal = 8,
  vtReal = 9,
  vtString = 10,
  vtAny = 11,
  vtMatrix = 12,
};

inline constexpr std::uint32_t kStringBlock = 256;  // a string value's block
inline constexpr std::uint32_t kStringHigh = 255;

struct TMatrix;

struct TValue {
  std::uint32_t type = vtCleared;
  union {
    double real;  // 9
    float single;  // 8
    std::uint32_t word;  // 3 to 7 (and the error code byte of 1, the boolean byte of 2)
    std::uint8_t byte;
  };
  char* str = nullptr;  // 10: a 256-byte block or null
  TMatrix* matrix = nullptr;  // 12: not owned
  TValue() : real(0) {}
};

struct TMatrixElem {
  std::uint8_t status = 0;  // 0: a number, otherwise an error code
  double value = 0;
};

struct TMatrix {
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::uint8_t* status = nullptr;
  double* values = nullptr;
};

// Node codes (9 to 89: operators and the functions of the second table).
enum : std::uint32_t {
  ncLiteral = 0,
  ncConst = 1,
  ncVar = 2,
  ncArrayElem = 3,
  ncMacro = 4,
  ncArea = 5,
  ncCell = 6,
  ncFunction = 7,
  ncProcedure = 8,
  ncAdd = 9,
  ncSub = 10,
  ncMul = 11,
  ncDiv = 12,
  ncRand = 13,
  ncToday = 14,
  ncAsc = 15,
  ncSqrt = 16,
  ncAcosh = 28,
  ncAtanh = 29,
  ncPow = 36,
  ncRound2 = 48,
  ncPos = 45,
  ncLength = 46,
  ncFact = 52,
  ncEq = 58,
  ncNe = 59,
  ncGt = 60,
  ncLt = 61,
  ncGe = 62,
  ncLe = 63,
  ncAnd = 64,
  ncOr = 65,
  ncNot = 66,
  ncXor = 67,
  ncTrue = 68,
  ncFalse = 69,
  ncConcat2 = 86,
  ncInInterval = 87,
  ncCellCall = 88,
  ncRefused = 89,
  ncUnset = 90,
};

struct TExprTreeRecord;

// One argument of a procedure call.
struct TParameter {
  std::uint8_t byRef = 0;  // written with a leading "&"
  TExprTreeRecord* node = nullptr;
};
inline constexpr std::int32_t kParameterStep = 16;
inline constexpr std::int32_t kMaxArguments = 16;

// A node. The fields used depend on the code (see the comments); the rest
// are left as they were.
// The argument array of a function call (code 7): one node per argument,
// at most kMaxArguments.
using TExprArray = TExprTreeRecord**;

struct TExprTreeRecord {
  std::uint32_t code = ncUnset;
  std::uint32_t type = 0;   // 0, 1, 4: value type; 6: type at parse; 7, 8: result type; 3: element type; 58-63: operand type
  TValue value;             // 0, 1, 4: the value (a literal string owns its block)
  TExprTreeRecord* op[3] = {};  // 5: the ends; 3: op[0] the index; 9-89: operands
  std::uint32_t separator = 0;  // 5: 0 ":", 1 ".."
  std::int32_t index = 0;   // 6: value-list index; 7: function code; 8: method identifier
  std::uint32_t atom = 0;   // 1 to 4
  TValue* var = nullptr;    // 2: the variable's current value
  void* storage = nullptr;  // 3: the array's elements
  std::int32_t low = 0, high = 0;  // 3
  std::int32_t count = 0;   // 7, 8: argument count (7: -1 any)
  std::uint32_t* paramTypes = nullptr;  // 7: 16 owned words
  TExprArray args = nullptr;            // 7: owned
  TParameter* params = nullptr;         // 8: owned
  std::int32_t capacity = 0;            // 8: room in params
  std::uint32_t second = 0;  // 8: the compiler's second word
  std::uint32_t pos = 0;     // text position where the node was read
  std::uint32_t height = 1;  // levels of the tree below and including the node
};

// Evaluated arguments of procedure calls.
using TValueArray = TValue*;

// Value operations.
void ClearValue(TValue& v);
void CopyTValue(TValue& dst, const TValue& src);
void SetValueBoolean(TValue& v, std::uint8_t b);
void SetValueCardinal(TValue& v, std::uint16_t x);
void SetValueLongCard(TValue& v, std::uint32_t x);
void SetValueInteger(TValue& v, std::int16_t x);
void SetValueLongInt(TValue& v, std::int32_t x);
void SetValueReal(TValue& v, float x);
void SetValueLongReal(TValue& v, double x);
void SetValuePString(TValue& v, std::uint32_t high, const char* text);
void FreeValueString(TValue& v);
// Also frees a held string block.
void SetValueError(TValue& v, std::uint8_t code);
bool CheckTypeCompatibility(std::uint32_t high, char* msg, std::uint32_t t1, std::uint32_t t2);
bool IsNumericType(std::uint32_t type);
// A new 256-byte block holding the text (cut at 255).
char* NewStringBlock(const char* text);
void FreeStringBlock(char*& block);

// Data-element handles: kind in the high word, handle in the low.
enum : std::uint32_t { dkConst = 1, dkVar = 2, dkArray = 0x20002 };
inline std::uint32_t GetDEKind(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }
inline std::uint32_t GetDEHandle(std::uint64_t h) { return static_cast<std::uint32_t>(h); }
inline void CreateDELongHandle(std::uint64_t& h, std::uint32_t kind, std::uint32_t handle) {
  h = (std::uint64_t(kind) << 32) | handle;
}
inline void SetDEKind(std::uint64_t& h, std::uint32_t kind) { h = (std::uint64_t(kind) << 32) | std::uint32_t(h); }
inline void SetDEHandle(std::uint64_t& h, std::uint32_t handle) { h = (h & 0xFFFFFFFF00000000ull) | handle; }
inline void WriteExpr(void*, std::uint32_t, char*) {}

// The cell references of all parsed formulas.
inline constexpr std::int32_t kAbsolute = 0x8000;
inline constexpr std::int32_t kValueListStep = 4096;

class CValueList {
 public:
  struct TEntry {
    std::int32_t layer, row, col;
  };
  CValueList() = default;
  ~CValueList();
  CValueList(const CValueList&) = delete;
  CValueList& operator=(const CValueList&) = delete;

  void Init();
  std::int32_t AppendValue(std::int32_t layer, std::int32_t row, std::int32_t col, bool absLayer, bool absRow,
                           bool absCol);
  void GetValue(std::int32_t index, std::int32_t& layer, std::int32_t& row, std::int32_t& col, bool& absLayer,
                bool& absRow, bool& absCol) const;
  void InsertLayer(std::int32_t layer);
  void DisposeValue();

  std::int32_t count = 0;
  std::int32_t capacity = 0;
  TEntry* entries = nullptr;
};

// Names and their atoms.
inline constexpr std::uint32_t kAtomNameMax = 127;
inline constexpr std::uint32_t kAtomFull = 0xFFFFFFFF;

class CAtomium : public vtree::CAVLTree {
 public:
  CAtomium();
  ~CAtomium();
  CAtomium(const CAtomium&) = delete;
  CAtomium& operator=(const CAtomium&) = delete;

  std::int32_t AddAtomA(std::uint32_t high, const char* name);
  std::int32_t GetAtom(std::uint32_t high, const char* name);
  void GetAtomNameA(std::uint32_t atom, std::uint32_t high, char* buffer);
  bool AtomExists(std::uint32_t atom);
  bool AtomNameExists(std::uint32_t high, const char* name);
  void RemoveAtom(std::uint32_t atom);
  void RemoveAtomName(std::uint32_t high, const char* name);
  void Anihilate();

  vtree::CAVLTree names;
  std::uint32_t ownCounter = 0;
  std::uint32_t* counter = &ownCounter;
};

// Named values (their operations are the engine's).
class CConstTreeElem : public vtree::CAVLTreeElem {
 public:
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;
  std::uint32_t atom = 0xFFFFFFFF;
  TValue value;
  char* comment = nullptr;
  std::uint32_t commentSize = 0;
};

class CVarTreeElem : public vtree::CAVLTreeElem {
 public:
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;
  std::uint32_t atom = 0xFFFFFFFF;
  TValue value;
  TValue initial;
  std::uint32_t declaredType = 0;
  std::int32_t initialConst = -1;
  char* comment = nullptr;
  std::uint32_t commentSize = 0;
};

inline constexpr std::int32_t kMaxArrayElements = 100000;

class CArrayTreeElem : public vtree::CAVLTreeElem {
 public:
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;
  std::uint32_t atom = 0xFFFFFFFF;
  std::uint32_t elemType = 0;
  std::uint32_t declaredType = 0;
  std::int32_t count = 0;
  std::int32_t low = 0, high = 0;
  void* storage = nullptr;  // bytes, doubles or string block pointers
  TValue initial;
  std::int32_t initialConst = -1, lowConst = -1, highConst = -1;
  char* comment = nullptr;
  std::uint32_t commentSize = 0;
};

class CStackFrame : public vlist::CListElem {
 public:
  CStackFrame() = default;
  ~CStackFrame();
  void DeallocateData();

  CAtomium atoms;
  vtree::CAVLTree consts;
  vtree::CAVLTree vars;
  vtree::CAVLTree arrays;
};

// The reader over a formula text, under the tape reader.
class CTextTapeReader : public vtape::CTapeReader {
 public:
  void Init(const char* text, std::uint32_t size, std::uint32_t value);
  void SetText(const char* text, std::uint32_t size);
  // Skips "=" and a second "=" after it; one ";" follows the last character.
  void SetFormulaText(const char* text, std::uint32_t size);
  bool ReadCharacter(std::uint32_t& error, char& ch, bool peek) override;
  std::uint32_t Size() const { return size_; }
  std::uint32_t GetPos() const { return pos_; }
  void Seek(std::uint32_t position);

 private:
  std::uint32_t word0_ = 0;
  const char* cur_ = nullptr;
  const char* start_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t pos_ = 0;
  bool endDelivered_ = true;
  std::uint32_t running_ = 0;
  std::uint32_t value_ = 0;
  std::uint32_t word1_ = 0;
};

// One formula cell of the expression list.
inline constexpr std::uint32_t kExprTag = 0x34566543;

class CExprListElem2 : public vlist::CListElem {
 public:
  std::uint32_t tag = kExprTag;
  TExprTreeRecord* tree = nullptr;
  std::uint32_t kind = 0;
  double lastNumber = 0;
  std::int32_t layer = 0, row = 0, col = 0;
  std::int32_t matrixCols = 0, matrixRows = 0;
  std::uint8_t error = 0;
  char formula[256] = {};
  std::uint32_t* deps = nullptr;
  std::int32_t sortIndex = -1;
  std::uint32_t handle = 0;  // the cells' reference to the element (item exprRef)
};

class CParamListElem : public vlist::CListElem {};

void Init_();

}  // namespace sw_expr
