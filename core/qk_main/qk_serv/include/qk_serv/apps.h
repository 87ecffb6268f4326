// The application manager as the compiler reaches it: the programs that a
// module's `application` block names. In a module built to run it starts
// each program at once (through the platform's process start, with an
// argument vector, never a shell); otherwise it only records the entries.
//
// Ownership: the compiler that asked for it owns it (deletes it with its
// compiled data). Threads: GUI thread. Errors: MakeApplication answers
// false with a Czech message in the caller's buffer.
#pragma once

#include <string>

#include "qk/types.h"

namespace qk_serv {

// Where a program's window goes (pixels).
struct TAppRect {
  qk::INT X = 0, Y = 0, Width = 0, Height = 0;
};

// One entry as the manager keeps it.
struct TAppInfo {
  std::string File;
  std::string Params;  // "" for none
  TAppRect Rect;
  bool Minimized = false;
};

class CAppManager {
 public:
  virtual ~CAppManager() = default;
  // The entries in the order they were made, for writing the block back:
  // the first one (the cursor starts there), then the next after the
  // cursor; false when there is none (a manager that keeps no entries).
  virtual bool GetFirstApp(qk::DWORD& cursor, TAppInfo& info) {
    cursor = 0;
    return GetNextApp(cursor, info);
  }
  virtual bool GetNextApp(qk::DWORD& cursor, TAppInfo& info) {
    (void)cursor, (void)info;
    return false;
  }
  // One entry: the program file (full path when it was found), its
  // parameters ("" for none), its window, minimised or not; run: the module
  // is built to run and the program starts now.
  virtual bool MakeApplication(qk::DWORD fileHigh, const char* file, qk::DWORD paramsHigh, const char* params,
                               const TAppRect& rect, bool minimized, bool run, qk::DWORD high,
                               char* errorText) = 0;
};

}  // namespace qk_serv
