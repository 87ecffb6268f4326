// One call of an sql procedure: the arguments read as the procedures read
// them (texts bounded, counts truncated toward zero, by-reference values
// through their elements), the result or the "ok" of an earlier form, the
// busy rule, the own error reports and the trace lines.
//
// Threads: the GUI thread. Errors: reported through the instrument's
// OnError; nothing here fails the call itself.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"

namespace vi_query {

using qk::DWORD;

class CSQLInstrument;

// A data type of the numeric group (the cardinals, integers and reals).
inline bool IsNumericType(DWORD type) { return type >= qk_def::vtCard8 && type <= qk_def::vtLongReal; }

struct TSqlCall {
  CSQLInstrument& I;
  DWORD Id;      // the record called
  DWORD Listed;  // the listed procedure it runs as
  qk_def::TValue* A;
  qk_def::TValue* Result;
  int OkIndex;   // the earlier form's "ok" parameter, -1 none

  TSqlCall(CSQLInstrument& instrument, DWORD id, qk_def::TValue* arguments, qk_def::TValue* result);

  // An argument as text of at most high characters; as a dynamic string
  // (the caller frees it); a count (ValueToLongReal, truncated); a
  // cardinal; a boolean; the data type (by-reference marks removed).
  std::string Text(DWORD index, DWORD high) const;
  utilkit::TDStringA* DText(DWORD index) const;
  std::int32_t Count(DWORD index) const;
  DWORD Card(DWORD index) const;
  bool Flag(DWORD index) const;
  DWORD TypeOf(DWORD index) const;

  // The success flag into the result or "ok".
  void Answer(bool ok);
  // While a job runs: OnError 1011 and a false answer; true.
  bool Busy();
  // OnError with an own code and its text.
  void Fail(DWORD code);
  void Trace(const char* label, const std::string& text);
  void TraceResult(bool ok);
  void TraceError(DWORD code);
};

}  // namespace vi_query
