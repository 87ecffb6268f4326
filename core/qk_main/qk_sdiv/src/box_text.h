// Text helpers of the property editors' boxes: bounded texts in and out,
// trimming, property strings, and the height of a one-line field.
#pragma once

#include <cstdint>
#include <string>

#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace qk_sdiv {

// A bounded text (null: empty) as a string of at most high characters.
inline std::string BoundedText(std::uint32_t high, const char* text) {
  if (text == nullptr) return std::string();
  const std::uint32_t length = rtbase::StrLength(high, text);
  return std::string(text, length > high ? high : length);
}
// Without leading and trailing blanks and tabs.
inline std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
// Into a caller's buffer of high + 1 characters, cut to fit.
inline void CopyOut(const std::string& text, std::uint32_t high, char* out) {
  if (out) rtbase::StrAssign(high, out, std::uint32_t(text.size()), text.c_str());
}

// A property string's text.
inline std::string TextOf(const vdstr::TDStringA* value) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  utilkit::DStrGet(value, chars, length);
  return std::string(chars ? chars : "", length);
}
inline void AssignText(vdstr::TDStringA*& value, const std::string& text) {
  utilkit::DStrAssignChars(value, text.data(), qk::DWORD(text.size()));
}
// A one-line field of the default font in its sunken frame.
inline std::int32_t FieldHeight() {
  constexpr std::int32_t kFieldPadding = 2;
  return vgr::GetTextD(vgr::DefaultFont()) + 2 * vcore::HeightOfFieldFrame + kFieldPadding;
}

}  // namespace qk_sdiv
