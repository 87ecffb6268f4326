// The value objects of a 3D instrument's transformation components: a
// plain expression, a limit interpolator (an expression mapped linearly
// from one interval onto another, clamped at the ends) and a value
// interpolator (an expression mapped through a table of keys and values,
// piecewise linear); the reader of their source forms after an axis
// keyword, and their source writer.
//
//   x = expr ;
//   x = limit_interpolator { source = expr ; lowmap = expr , expr ;
//                            highmap = expr , expr ; } ;
//   x = value_interpolator { source = expr ; map = real , real ; ... } ;
//
// Ownership: an object owns its compiled expressions (given back through
// the instrument's FreeExpression by Release) and its key table; the
// caller of ReadAxisValue owns the object it gets.
// Threads: reading and writing on the GUI thread; Evaluate where the
// instrument is activated. The objects keep no state between evaluations
// and take no lock.
// Errors: faults inside a form are compile errors of the instrument at the
// current position; ReadAxisValue answers false only without an
// instrument, at a lexical error before the form or without the closing
// ";", with the message in the buffer. Evaluation never fails: what
// cannot be computed is 0.0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "qk_expr/tree.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"

namespace qk_3de {

using qk::DWORD;

// Kinds of value objects (GetKind).
inline constexpr DWORD vkBase = 0;
inline constexpr DWORD vkExpression = 1;
inline constexpr DWORD vkLimitInterpolator = 2;
inline constexpr DWORD vkValueInterpolator = 3;

// The display texts of the compiler's token kinds, for "Očekáván <text>".
inline constexpr DWORD kTokenKinds = 39;
extern const char* const TokenNames[kTokenKinds];

// A set of token kinds (bit k: kind k) at which skipping stops.
using TStopSet = std::uint64_t;
constexpr TStopSet StopOf(std::initializer_list<DWORD> kinds) {
  TStopSet s = 0;
  for (DWORD k : kinds) s |= TStopSet(1) << k;
  return s;
}
inline constexpr TStopSet S1 = StopOf({1, 12});
inline constexpr TStopSet S2 = StopOf({1, 3, 4, 5, 11, 12});
inline constexpr TStopSet S3 = S2 | StopOf({22});

// Rows of a value interpolator's table are added in steps of this many.
inline constexpr DWORD kMapStep = 4;
// Significant digits of the numbers a value object writes.
inline constexpr qk::INT kWriteDigits = 15;

class CValueObject {
 public:
  virtual ~CValueObject() = default;
  virtual DWORD GetKind() const { return vkBase; }
  // Gives back what the object holds; the object stays.
  virtual void Release(qk_vinst::CInstrument* instrument) { (void)instrument; }
  virtual double Evaluate(qk_vinst::CInstrument* instrument) {
    (void)instrument;
    return 0.0;
  }
  // A new object of the same kind holding copies; null without an instrument.
  CValueObject* Clone(qk_vinst::CInstrument* instrument);
  // Copies into an object of the same kind (nothing when either is null).
  virtual void CopyTo(qk_vinst::CInstrument* instrument, CValueObject* target) { (void)instrument, (void)target; }
  virtual bool IsDefined() const { return false; }
  // Reads the form after "=" (the base must never be asked).
  virtual bool Read(qk_vinst::CInstrument* instrument);
  // Writes "name = form;" through the enumerator's lines.
  virtual bool Write(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* out, DWORD nameHigh,
                     const char* name);
  // For the inspector one row edited by a new CValueEditPane loaded from
  // this object; for any other enumerator the written form when defined.
  void Describe(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* out, DWORD nameHigh,
                const char* name, DWORD hintHigh, const char* hint);

 protected:
  virtual CValueObject* MakeEmpty() const { return nullptr; }
};

class CExpressionValue : public CValueObject {
 public:
  DWORD GetKind() const override { return vkExpression; }
  void Release(qk_vinst::CInstrument* instrument) override;
  double Evaluate(qk_vinst::CInstrument* instrument) override;
  void CopyTo(qk_vinst::CInstrument* instrument, CValueObject* target) override;
  bool IsDefined() const override { return Source != nullptr; }
  bool Read(qk_vinst::CInstrument* instrument) override;
  bool Write(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* out, DWORD nameHigh,
             const char* name) override;

  qk_expr::TExprTreeRecord* Source = nullptr;

 protected:
  CValueObject* MakeEmpty() const override { return new CExpressionValue; }
  // The value of one expression as a long real; false for any other outcome.
  static bool EvaluateReal(qk_vinst::CInstrument* instrument, qk_expr::TExprTreeRecord* tree, double& value);
};

class CLimitInterpolator : public CExpressionValue {
 public:
  DWORD GetKind() const override { return vkLimitInterpolator; }
  void Release(qk_vinst::CInstrument* instrument) override;
  double Evaluate(qk_vinst::CInstrument* instrument) override;
  void CopyTo(qk_vinst::CInstrument* instrument, CValueObject* target) override;
  bool IsDefined() const override;
  bool Read(qk_vinst::CInstrument* instrument) override;
  bool Write(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* out, DWORD nameHigh,
             const char* name) override;

  qk_expr::TExprTreeRecord* LowIn = nullptr;
  qk_expr::TExprTreeRecord* HighIn = nullptr;
  qk_expr::TExprTreeRecord* LowOut = nullptr;
  qk_expr::TExprTreeRecord* HighOut = nullptr;

 protected:
  CValueObject* MakeEmpty() const override { return new CLimitInterpolator; }
};

class CValueInterpolator : public CExpressionValue {
 public:
  DWORD GetKind() const override { return vkValueInterpolator; }
  void Release(qk_vinst::CInstrument* instrument) override;
  double Evaluate(qk_vinst::CInstrument* instrument) override;
  // Copies the source and the key table.
  void CopyTo(qk_vinst::CInstrument* instrument, CValueObject* target) override;
  bool IsDefined() const override { return Source != nullptr || MapCount > 0; }
  bool Read(qk_vinst::CInstrument* instrument) override;
  bool Write(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* out, DWORD nameHigh,
             const char* name) override;
  // Appends a row (the capacity grows by kMapStep rows).
  void AddRow(double key, double value);

  DWORD MapCount = 0;
  std::vector<double> MapKeys;
  std::vector<double> MapValues;

 protected:
  CValueObject* MakeEmpty() const override { return new CValueInterpolator; }
};

// A number as the value objects write it, and an expression's source
// text rebuilt (empty for none).
std::string WrittenNumber(double x);
std::string RebuiltText(qk_vinst::CInstrument* instrument, qk_expr::TExprTreeRecord* tree);

// If the next token has the kind, takes it (true). Otherwise records
// "Očekáván <text>" (kinds with a text) and skips: a next token whose kind
// is in the stop set stays, else tokens are taken through the first one
// in the set or to the end of the text; false.
bool ExpectToken(qk_vinst::CInstrument* instrument, DWORD kind, TStopSet stop);

// "=", one of the three forms and ";" after an axis keyword: the new object
// in *value (null on failure or without an instrument).
bool ReadAxisValue(DWORD errHigh, char* errBuf, qk_vinst::CInstrument* instrument, CValueObject** value);

}  // namespace qk_3de
