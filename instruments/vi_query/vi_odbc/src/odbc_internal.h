// Private helpers of the ODBC classes' sources: the ODBC headers (after
// every header of ours, as they define BOOL as a macro) and the small text
// helpers the sources share.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "dbgcon/dbgcon.h"
#include "odbclink/command.h"
#include "odbclink/filedsn.h"
#include "odbclink/odbc.h"
#include "odbclink/sqltext.h"
#include "odbclink/texts.h"
#include "qk/cp1250.h"
#include "qk_expr/convert.h"
#include "qk_expr/tree.h"
#include "qk_sdiv/path_boxes.h"
#include "qk_vinst/instrument.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "rtbase/wildcard.h"
#include "utilkit/storage_new.h"
#include "views/vdate.h"
#include "vi_odbc/command.h"
#include "vi_odbc/odbc.h"
#include "vi_odbc/value.h"
#include "w32/locale.h"

#include <sql.h>
#include <sqlext.h>
#undef BOOL

namespace vi_odbc {

static_assert(sizeof(SQLLEN) == sizeof(std::int64_t), "indicators are pointer-sized words");

// The characters of a dynamic string (empty for nil).
inline std::string DText(const utilkit::TDStringA* s) {
  const char* c = nullptr;
  DWORD n = 0;
  utilkit::DStrGet(s, c, n);
  return n ? std::string(c, n) : std::string();
}

// The text of a bounded string.
inline std::string Bounded(DWORD high, const char* text) {
  if (text == nullptr) return {};
  return std::string(text, rtbase::StrLength(high, text));
}

// The text into a buffer of capacity characters with its terminator.
inline void CopyTo(const std::string& s, std::size_t capacity, char* out) {
  const std::size_t n = std::min(s.size(), capacity - 1);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
}

// The text into a bounded string (high + 1 characters, a terminator when
// there is room).
inline void CopyOut(const std::string& s, DWORD high, char* buffer) {
  if (buffer == nullptr) return;
  const std::size_t n = std::min(s.size(), std::size_t(high) + 1);
  std::memcpy(buffer, s.data(), n);
  if (n <= high) buffer[n] = 0;
}

}  // namespace vi_odbc
