// Small text helpers shared by the files of the history database.
#pragma once

#include <string>

#include "qk/types.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"

namespace qk_db::detail {

inline std::string Text(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return chars ? std::string(chars, length) : std::string();
}

inline std::string Upper(std::string s) {
  for (char& c : s)
    c = rtbase::CharUpper(c);
  return s;
}

inline std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

inline void SetError(qk::DWORD high, char* errorText, const std::string& text) {
  rtbase::StrAssign(high, errorText, qk::DWORD(text.size()), text.c_str());
}

inline void Assign(vdstr::TDStringA*& var, const std::string& text) {
  utilkit::DStrAssignChars(var, text.data(), qk::DWORD(text.size()));
}

// A path that the file-name redirection gave (its separators are "\") as
// this system's file functions take it: a rooted path without a drive
// gets "/" separators; other paths stay as they are.
inline void ToHostPath(char* path) {
  if (path[0] != '\\' || path[1] == '\\') return;
  for (char* p = path; *p != '\0'; ++p)
    if (*p == '\\') *p = '/';
}

} // namespace qk_db::detail
