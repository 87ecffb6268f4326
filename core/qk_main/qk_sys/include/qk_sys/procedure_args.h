// How the bodies of the system procedures read their arguments and deliver
// their outputs: by-value arguments through the engine's conversions (texts
// cut at the capacity a procedure gives), by-reference arguments written
// through to the element they name, and the result only where the call
// takes one.
//
// Threads: the GUI thread, inside CSystem::Invoke. Errors: none; a
// by-reference argument reports its own write failures.
#pragma once

#include <string>

#include "qk_expr/convert.h"
#include "qk_net/value.h"
#include "qk_sys/system.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"

namespace qk_sys {

// Highest indices of the texts the procedures read: a name or other text,
// and a file path.
inline constexpr DWORD kArgTextHigh = 255;
inline constexpr DWORD kArgPathHigh = 259;

inline std::uint32_t ArgCard(const TSystemCall& call, DWORD i) { return qk_expr::ValueToCard32(call.Params[i]); }
inline std::int32_t ArgInt(const TSystemCall& call, DWORD i) { return qk_expr::ValueToInt32(call.Params[i]); }
inline double ArgReal(const TSystemCall& call, DWORD i) { return qk_expr::ValueToLongReal(call.Params[i]); }
inline bool ArgBool(const TSystemCall& call, DWORD i) { return qk_expr::ValueToBoolean(call.Params[i]) != 0; }
// The text of an argument, cut after high + 1 characters.
inline std::string ArgText(const TSystemCall& call, DWORD i, DWORD high = kArgTextHigh) {
  std::string text(high + 1, '\0');
  qk_expr::ValueToString(call.Params[i], high, text.data());
  text.resize(rtbase::StrLength(high, text.data()));
  return text;
}

// By-reference outputs.
inline void OutInt16(TSystemCall& call, DWORD i, std::int32_t x) {
  qk_expr::AssignValueInt16Ex(&call.Params[i], std::int16_t(x), call.Self);
}
inline void OutCard16(TSystemCall& call, DWORD i, std::uint32_t x) {
  qk_expr::AssignValueCard16Ex(&call.Params[i], std::uint16_t(x), call.Self);
}
inline void OutCard8(TSystemCall& call, DWORD i, std::uint32_t x) {
  qk_expr::AssignValueCard8Ex(&call.Params[i], std::uint8_t(x), call.Self);
}
inline void OutCard(TSystemCall& call, DWORD i, std::uint32_t x) {
  qk_expr::AssignValueCard32Ex(&call.Params[i], x, call.Self);
}
inline void OutBool(TSystemCall& call, DWORD i, bool x) {
  qk_expr::AssignValueBooleanEx(&call.Params[i], x, call.Self);
}
inline void OutReal(TSystemCall& call, DWORD i, double x) {
  qk_expr::AssignValueLongRealEx(&call.Params[i], x, call.Self);
}
// Every byte of the text, zeros included.
inline void OutText(TSystemCall& call, DWORD i, const std::string& text) {
  vdstr::TDStringA* str = nullptr;
  if (!text.empty()) utilkit::DStrAssignChars(str, text.data(), DWORD(text.size()));
  qk_expr::AssignValueDStringEx(&call.Params[i], str, call.Self);
  if (str != nullptr) rtbase::StorageFree(str);
}

// Results (nothing when the call takes none).
inline void ResultReal(TSystemCall& call, double x) {
  if (call.Result == nullptr) return;
  qk_def::DoneValue(call.Result);
  qk_def::SetValueLongReal(call.Result, x);
}
inline void ResultBool(TSystemCall& call, bool x) {
  if (call.Result == nullptr) return;
  qk_def::DoneValue(call.Result);
  qk_def::SetValueBoolean(call.Result, x);
}
inline void ResultCard8(TSystemCall& call, std::uint32_t x) {
  if (call.Result == nullptr) return;
  qk_def::DoneValue(call.Result);
  qk_def::SetValueCard8(call.Result, std::uint8_t(x));
}
inline void ResultCard(TSystemCall& call, std::uint32_t x) {
  if (call.Result == nullptr) return;
  qk_def::DoneValue(call.Result);
  qk_def::SetValueCard32(call.Result, x);
}
inline void ResultText(TSystemCall& call, const std::string& text) {
  if (call.Result == nullptr) return;
  qk_def::DoneValue(call.Result);
  qk_def::SetValueString(call.Result, 0, "");
  if (!text.empty()) utilkit::DStrAssignChars(call.Result->String, text.data(), DWORD(text.size()));
}

}  // namespace qk_sys
