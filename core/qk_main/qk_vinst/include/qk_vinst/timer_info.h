// An instrument's `timer` entry (CTimerInfo) and its `grouped_in` list
// (CGroupInfo), with the one-line text forms that the inspector shows and
// edits.
//
// Ownership: a timer record owns its two texts; its condition belongs to
// the record but is freed through the engine that compiled it (Clear with
// the engine). A group list holds instrument pointers it does not own.
// Threads: GUI thread only. Errors: parsers answer false with a Czech
// message in the caller's buffer (highest index, characters).
#pragma once

#include <vector>

#include "qk/types.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CExpressionEngine;
class CDataElement;
struct TExprTreeRecord;
}  // namespace qk_expr

namespace qk_vinst {

using qk::DWORD;
using qk::INT;

class CInstrument;
class CLastListElem;

// Flags of the timer record; masked with tfKindMask they read 0 (no
// timer), tfPresent (a named timer) or tfPresent | tfTimeStep.
inline constexpr DWORD tfPresent = 1u << 0;
inline constexpr DWORD tfTimeStep = 1u << 1;
inline constexpr DWORD tfKindMask = tfPresent | tfTimeStep;

// Steps in milliseconds: infinite, and "no second step given".
inline constexpr DWORD kInfiniteStep = 0xFFFFFFFF;
inline constexpr DWORD kNoSecondStep = 0xFFFFFFFE;
// No order number after the timer's name.
inline constexpr INT kNoTimerOffset = -1;

// The longest text of one item of the text form.
inline constexpr DWORD kTimerItemHigh = 255;

class CTimerInfo {
 public:
  DWORD Flags = 0;
  char* TimerId = nullptr;        // the timer instrument's name, owned
  char* SelectorCase = nullptr;   // the selector case after the dot, owned
  CLastListElem* PCase = nullptr; // the case the instrument was registered in
  INT Offset = kNoTimerOffset;
  DWORD Step = kInfiniteStep;
  DWORD Step2 = kNoSecondStep;
  qk_expr::CDataElement* PStepElement = nullptr;   // none: null
  qk_expr::CDataElement* PStep2Element = nullptr;  // none: null
  qk_expr::TExprTreeRecord* Condition = nullptr;

  CTimerInfo() { Clear(nullptr); }
  ~CTimerInfo();
  CTimerInfo(const CTimerInfo&) = delete;
  CTimerInfo& operator=(const CTimerInfo&) = delete;

  // Frees the texts (and, with an engine, the condition); the cleared
  // values. PCase is kept.
  void Clear(qk_expr::CExpressionEngine* engine);
  // An own time step.
  void SetTimerStep(DWORD step, DWORD step2, qk_expr::CExpressionEngine* engine);
  // Everything but the condition.
  void CopyFrom(const CTimerInfo& other);

  void GetTimerId(DWORD high, char* buf) const;
  void GetSelectorCase(DWORD high, char* buf) const;
  void SetTimerId(DWORD high, const char* text);
  void SetSelectorCase(DWORD high, const char* text);
  // "timer" or "timer.case".
  void GetTimerName(DWORD high, char* buf) const;
  // Splits at the first dot into timer id and case.
  void SetTimerName(DWORD high, const char* text);

  DWORD Kind() const { return Flags & tfKindMask; }

  // The text form: "", "clock.fast, 3", "0.5, infinite", "1, undefined, x > 3".
  void ToString(DWORD high, char* buf, qk_expr::CExpressionEngine* engine, bool longNames) const;
  // Replaces the content from the text form (the condition is not part of
  // it and is left to the reader).
  bool FromString(DWORD errHigh, char* errBuf, const char* text, qk_expr::CExpressionEngine* engine);
};

// The instrument groups an instrument is in, in the order given.
class CGroupInfo {
 public:
  std::vector<CInstrument*> Groups;

  // The group names joined by ", ".
  void ToString(DWORD high, char* buf) const;
  // Parses names separated by "," and ended by ";" or the end of the text;
  // each must name a group the compiler knows.
  bool FromString(DWORD errHigh, char* errBuf, DWORD textHigh, const char* text, qk_comp::CCompiler* engine);
  // The same list read from the instrument's section through its token
  // reader; unknown names are compile errors and reading goes on.
  bool FromTokens(DWORD errHigh, char* errBuf, CInstrument* instrument);

  bool Empty() const { return Groups.empty(); }
  bool GetGroup(DWORD index, CInstrument*& out) const;
  void ChangeGroup(CInstrument* old, CInstrument* replacement);
};

}  // namespace qk_vinst
