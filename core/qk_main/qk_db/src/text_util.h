// Small text helpers shared by the files of the history database.
#pragma once

#include <string>

#include "qk/types.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "w32/codepage.h"
#include "w32/path.h"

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

// A file name of the application (a drive, "\" separators, as the
// file-name redirection gives it) as the native path the database driver
// and the C library take: the platform layer's one mapping (the drive's
// folder, "/" separators, the spelling found on disk), kept in code page
// 1250 as the rest of the database's texts. A network name ("\\server")
// stays as it is.
inline void ToHostPath(qk::DWORD high, char* path) {
  if (path[0] == '\\' && path[1] == '\\') return;
  const std::string native = w32::Utf8ToCp1250(w32::MapPathA(path));
  rtbase::StrAssign(high, path, qk::DWORD(native.size()), native.c_str());
}

} // namespace qk_db::detail
