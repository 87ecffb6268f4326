// Failing a call the Win32 way, shared by the sources of the library: the
// thread's last error is set and the call answers FALSE.
#pragma once

#include "qk/types.h"
#include "w32/errors.h"

namespace w32 {

inline BOOL Fail(DWORD err) {
  SetLastError(err);
  return 0;
}

}  // namespace w32
