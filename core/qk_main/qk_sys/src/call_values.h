// The argument and result conventions the procedure bodies of the system
// instrument share: texts of by-value string arguments, cut at a highest
// index, and the result of a call that uses one.
#pragma once

#include <string>

#include "qk_expr/convert.h"
#include "qk_sys/system.h"
#include "rtbase/str.h"

namespace qk_sys::calls {

// The text of a by-value argument (any value as text), at most high + 1
// characters.
inline std::string ArgumentText(const qk_def::TValue& v, DWORD high) {
  std::string buffer(high + 1, '\0');
  qk_expr::ValueToString(v, high, buffer.data());
  buffer.resize(rtbase::StrLength(high, buffer.data()));
  return buffer;
}

inline void ResultCard32(const TSystemCall& call, DWORD x) {
  if (call.Result == nullptr) return;
  qk_def::DoneValue(call.Result);
  qk_def::SetValueCard32(call.Result, x);
}
inline void ResultReal(const TSystemCall& call, double x) {
  if (call.Result == nullptr) return;
  qk_def::DoneValue(call.Result);
  qk_def::SetValueLongReal(call.Result, x);
}
inline void ResultBoolean(const TSystemCall& call, bool b) {
  if (call.Result == nullptr) return;
  qk_def::DoneValue(call.Result);
  qk_def::SetValueBoolean(call.Result, b ? 1 : 0);
}
inline void ResultText(const TSystemCall& call, const std::string& text) {
  if (call.Result == nullptr) return;
  qk_def::DoneValue(call.Result);
  *call.Result = qk_def::TValue{};
  qk_def::SetValueString(call.Result, DWORD(text.size()), text.c_str());
}

}  // namespace qk_sys::calls
