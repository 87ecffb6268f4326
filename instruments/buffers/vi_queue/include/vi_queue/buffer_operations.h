// The buffer operations: buffer_summator adds weighted input buffers,
// sample by sample, into one output buffer on every activation;
// buffer_convertor copies ranges of values between buffers and arrays, in
// either direction, converting the element types, on every activation and
// through its method "Convert#C". Both are non-visual and mark an output
// block as being written (state 2) while they fill it and as written
// (state 4) after.
//
// Ownership: each owns its items and their expressions; the buffer blocks
// are the elements'. Threads: the GUI thread. Errors: section errors in the
// caller's buffer (ReadSelf false); runtime errors stop the application
// (qk_main::RuntimeError with the instrument's name).
#pragma once

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"

namespace vi_queue {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kOperationOptions = qk_vinst::ioInvisible | qk_vinst::ioNoAccess;
inline constexpr DWORD kOperationEvents = 1;
// A reference's kind word of an input channel, its array bit and the bit
// of an element the core fetches on demand.
inline constexpr DWORD kInputChannelKind = 0x30400;
inline constexpr DWORD kArrayKindBit = 1u << 16;
inline constexpr DWORD kFetchedKindBit = 1u << 29;
// The whole buffer's range.
inline constexpr DWORD kAllSamples = 0xFFFFFFFF;
// The convertor's procedure.
inline constexpr DWORD prConvert = 0;

class CSummandItem final : public vlist::CListElem {
 public:
  qk_expr::TExprTreeRecord* Condition = nullptr;
  qk_expr::TExprTreeRecord* Coefficient = nullptr;
  qk_expr::TExprTreeRecord* AddAllBuffer = nullptr;
  qk_expr::TExprTreeRecord* FirstSample = nullptr;
  qk_expr::TExprTreeRecord* LastSample = nullptr;
  qk_expr::TDELongHandle Name = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* NameIndex = nullptr;
};

class CConversionItem final : public vlist::CListElem {
 public:
  qk_expr::TExprTreeRecord* Condition = nullptr;
  qk_expr::TDELongHandle Input = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* InputIndexFrom = nullptr;
  qk_expr::TExprTreeRecord* InputIndexTo = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndexFrom = nullptr;
  qk_expr::TExprTreeRecord* OutputIndexTo = nullptr;
  BYTE InputIsArray = 0;
  BYTE OutputIsArray = 0;
};

class CBufferSummator : public qk_vinst::CInstrument {
 public:
  CBufferSummator();
  ~CBufferSummator() override;

  vlist::CList Summands;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;

  void Done() override;
  void InitInstrument() override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

 private:
  void FreeItems();
  bool ReadSummand(DWORD high, char* err);
  qk_expr::TExprTreeRecord* outputIndex_ = nullptr;
  CSummandItem* described_ = nullptr;
};

class CBufferConvertor : public qk_vinst::CInstrument {
 public:
  CBufferConvertor();
  ~CBufferConvertor() override;

  vlist::CList Conversions;

  void Done() override;
  void InitInstrument() override;
  bool NeedsTiming() override;
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // Converts one item; false with the message (empty when the core
  // reported the fault) in message.
  bool Convert(CConversionItem* item, const char*& message);

 private:
  void FreeItems();
  bool ReadConversion(DWORD high, char* err);
  bool ReadElementEntry(DWORD high, char* err, DWORD access, qk_expr::TDELongHandle& reference, BYTE& isArray,
                        bool output);
  CConversionItem* described_ = nullptr;
};

qk_vinst::CInstrument* MakeBufferSummator();
qk_vinst::CInstrument* MakeBufferConvertor();

}  // namespace vi_queue
