// Private helpers of the library's sources: the ODBC headers, the lock
// guard of QueueLock and small text helpers.
#pragma once

#include <string>

// Our headers come before the ODBC headers, which define BOOL as a macro.
#include "odbclink/command.h"
#include "odbclink/connection.h"
#include "odbclink/odbc.h"
#include "views/view.h"
#include "w32/handle.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/time.h"

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#undef BOOL

namespace odbclink {

static_assert(sizeof(SQLLEN) == sizeof(std::int64_t) && sizeof(SQLULEN) == sizeof(std::uint64_t),
              "indicators and row counts are pointer-sized words");

class QueueGuard {
 public:
  explicit QueueGuard(w32::CRITICAL_SECTION& cs) : cs_(cs) { w32::EnterCriticalSection(&cs_); }
  ~QueueGuard() { w32::LeaveCriticalSection(&cs_); }
  QueueGuard(const QueueGuard&) = delete;
  QueueGuard& operator=(const QueueGuard&) = delete;

 private:
  w32::CRITICAL_SECTION& cs_;
};

// The text of a bounded string.
inline std::string Bounded(qk::DWORD high, const char* s) {
  if (s == nullptr) return {};
  std::size_t n = 0;
  while (n <= high && s[n] != 0) ++n;
  return std::string(s, n);
}

// Copies text into a bounded string of high + 1 characters, cut to fit,
// terminated when there is room.
void CopyBounded(const std::string& text, qk::DWORD high, char* out);

// A failed assertion of the library: its text goes to stderr, and the
// caller continues with a defined result.
void ReportAssertion(const char* expression);

inline const SQLCHAR* Sql(const std::string& s) { return reinterpret_cast<const SQLCHAR*>(s.c_str()); }

}  // namespace odbclink
