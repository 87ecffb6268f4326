// What the inspector asks of the development environment: its language,
// its run directory, the drivers it knows and where a library's PDT lies.
//
// Threads: the window thread only. Ownership: the environment owns the
// callback; the module global does not. Errors: by results.
#pragma once
#include "qk_pdt/value.h"

namespace qk_pdt {

class CPdtIdeCallBack {
 public:
  virtual ~CPdtIdeCallBack() = default;
  // The index of the environment's language (0 Czech, 1 English, ...).
  virtual DWORD GetLanguage() = 0;
  // The folder the environment runs from, with or without a trailing "/".
  virtual void GetRunDirectory(DWORD high, char* directory) = 0;
  // The known drivers one by one: a name and the path of its library;
  // false after the last.
  virtual bool FirstDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path) = 0;
  virtual bool NextDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path) = 0;
  // The full path of a library's PDT named by the parameter file (the
  // library's name with the extension "pdt"); the name as given when the
  // environment knows no better place.
  virtual void GetPdtPathOf(DWORD high, const char* name, DWORD resultHigh, char* result);
};

// The environment's callback; null in an inspector opened as a stand-alone
// editor.
extern CPdtIdeCallBack* IdeCallBack;

}  // namespace qk_pdt
