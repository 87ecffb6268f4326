// Diagnostics of the history database: the debug switches (cleared when the
// module starts; nothing in the system turns them on), the profiler that
// they enable, and the text of a time stamp for traces.
//
// Threads: the profiler is used on one thread at a time (the GUI thread).
#pragma once

#include "qk/types.h"
#include "utilkit/list.h"

namespace qk_db {

using qk::DWORD;
using qk::INT;

// Debug switches of the module.
extern DWORD DebugSwitches;
inline constexpr DWORD dsTrace = 1u << 0;
inline constexpr DWORD dsProfile = 1u << 1;

class CProfiler {
public:
  struct TMeasurement : vlist::CListElem {
    qk::LONGLONG Start = 0;
    qk::LONGLONG Elapsed = 0;
    char Name[256] = {};
    char Text[256] = {};
  };
  vlist::CList Measurements;
  char FileName[260] = {};

  CProfiler();
  ~CProfiler();
  void Init(const char* fileName);
  // Appends a measurement started now; handle: its number from 1.
  void Start(DWORD& handle, const char* name);
  void Stop(DWORD handle, const char* text);
  // Writes the log (created anew) and empties the list.
  void Done();

private:
  void Clear();
};

extern CProfiler Profiler;

// "dd.mm.yyyy | hh:mm:ss,mmm:" and the sequence word (at least 3 digits)
// unless it is 0xFFFFFFFF.
void DBTimeToString(double julianDate, INT utcBias, INT dstBias, DWORD sequence, DWORD high,
                    char* text);

} // namespace qk_db
