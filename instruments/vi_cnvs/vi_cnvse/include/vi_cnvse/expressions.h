// The expression table of a draw instrument: every compiled expression of
// its drawing (coordinates, texts, colour conditions, pen widths, named
// expressions) is an entry here, and properties hold references to
// entries. With sharing on, expressions that rebuild to the same source
// text share one entry, found through a text index.
//
// Ownership: the table owns its entries and their compiled expressions;
// the instrument is not owned. A property owns one reference and gives it
// back with Release. Values handed out by Evaluate and EvaluateValue are
// copies the caller ends with qk_def::DoneValue. Threads: the thread that
// compiles and runs the instrument; no lock. Errors: parse errors go to
// the instrument's compiler with the instrument's name; without an
// instrument every operation yields no entry, no value or false; a failed
// evaluation yields a value of type 1, kept until the caches are marked
// stale.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/value.h"
#include "utilkit/tree.h"
#include "utilkit/tree2.h"

namespace qk_expr {
struct TExprTreeRecord;
}
namespace qk_vinst {
class CInstrument;
}
namespace vstream {
class CStream;
}

namespace vi_cnvse {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// Type codes asked of Evaluate (those of the value types).
inline constexpr DWORD kTypeNoValue = 1;
inline constexpr DWORD kTypeAny = 13;
// The longest rebuilt source text.
inline constexpr DWORD kExpressionTextHigh = 4095;
// The expression-information bits a check looks at.
inline constexpr DWORD kCheckInfoMask = 0x9AFFFF;
// Stream modes of the reference forms.
inline constexpr DWORD kModeBound = 0;
inline constexpr DWORD kModeUnbound = 1;

class TExprEntry : public vtree::CAVLTreeElem {
 public:
  qk_expr::TExprTreeRecord* Expression = nullptr;  // owned
  qk_def::TValue Value{};                          // the last value evaluated
  DWORD References = 0;
  BYTE Valid = 0;
  BYTE Keep = 0;  // a constant: never marked stale

  INT Compare(vtree::CAVLTreeElem* other) override;  // by address
  void Done() override;
};

class TExprKey : public vtree::CAVLTreeElem2 {
 public:
  char* Text = nullptr;  // allocated, terminated
  DWORD Length = 0;      // characters with the terminator
  TExprEntry* Entry = nullptr;

  INT Compare1(vtree::CAVLTreeElem2* other) override;  // by text, unsigned bytes
  INT Compare2(vtree::CAVLTreeElem2* other) override;  // by entry address
  void Done() override;
};

class CDrawExpressions final : public vtree::CAVLTree {
 public:
  vtree::CAVLTree2 TextIndex;
  qk_vinst::CInstrument* Instrument = nullptr;
  bool Sharing = true;

  CDrawExpressions() = default;

  void SetInstrument(qk_vinst::CInstrument* instrument) { Instrument = instrument; }
  // Takes effect only while the table is empty.
  void SetSharing(bool on);

  // On false the caller still owns the expression.
  bool AddExpression(qk_expr::TExprTreeRecord* expression, TExprEntry*& entry);
  bool AddExpressionText(DWORD high, const char* text, TExprEntry*& entry);
  // Reads an expression of the type from the instrument's source; an empty
  // result gives true and no entry.
  bool ReadExpression(DWORD high, char* err, TExprEntry*& entry, DWORD type);
  bool GetExpressionText(TExprEntry* entry, DWORD high, char* text);
  TExprEntry* CloneReference(TExprEntry* entry);
  void Release(TExprEntry*& entry);

  void Evaluate(TExprEntry* entry, DWORD type, qk_def::TValue& value);
  void EvaluateValue(TExprEntry* entry, qk_def::TValue& value);
  bool EvaluateInt(TExprEntry* entry, std::int32_t& value);
  void InvalidateAll();

  bool SameExpression(TExprEntry* a, TExprEntry* b);
  bool MatchType(TExprEntry* entry, DWORD& type);
  bool CheckExpression(TExprEntry* entry, DWORD allowed);
  void Clear();

  // Stream forms: with a 32-bit flags word (read from version 0x40000 on)
  // and without it.
  bool ReadReference(vstream::CStream& stream, DWORD version, TExprEntry*& entry, DWORD& flags, DWORD mode);
  bool WriteReference(vstream::CStream& stream, TExprEntry* entry, DWORD flags, DWORD mode);
  bool ReadReferenceText(vstream::CStream& stream, DWORD version, TExprEntry*& entry, DWORD mode);
  bool WriteReferenceText(vstream::CStream& stream, TExprEntry* entry, DWORD mode);

 private:
  void Rebuild(TExprEntry* entry, DWORD high, char* text);
  TExprEntry* NewEntry(qk_expr::TExprTreeRecord* expression);
};

// First call only: the modules the table builds on.
void Init_();

// 32-bit float forms of the angle functions, with the platform's double
// result.
double CosF(float x);
double SinF(float x);
double ArcTan2F(float y, float x);

}  // namespace vi_cnvse
