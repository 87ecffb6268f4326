// The contract between the driver inspector and the development
// environment that hosts it: the callback through which the inspector asks
// the environment for its files, drivers, run directory and language and
// tells it which files it edits and that it wants to be closed, and the
// configurator through which the environment activates the inspector and
// asks whether it may close.
//
// Both sides include this header; neither links the other. Texts cross as
// highest index and pointer (CP1250); out buffers are filled up to their
// highest index and terminated.
//
// The environment's operations 0 to 8 have no meaning of their own here:
// their defaults report a failed assertion (and leave out buffers empty);
// FilesUsed and Close do nothing by default, and GetLanguage leaves its
// out value as it was.
//
// Threads: the GUI thread only. Ownership: the environment owns its
// callback object; it owns the configurator once the inspector's factory
// has returned it. Errors: none; results say whether something was found.
#pragma once
#include "qk/types.h"
#include "rtbase/trace.h"

namespace vpdt {

using qk::DWORD;

// The failed assertion of an operation the implementer did not give.
inline void ReportAbstractCall() {
  constexpr char kText[] = "vpdt: assertion failed: FALSE";
  rtbase::TraceStr(sizeof kText - 2, kText);
  rtbase::TraceLn();
}

class CAbstractPdtIdeCallBack {
 public:
  virtual ~CAbstractPdtIdeCallBack() = default;
  // The environment shows the driver's description.
  virtual void ShowDriverDescription(DWORD, const char*) { ReportAbstractCall(); }
  // The driver's PAR, DMF, library and PDT files.
  virtual void GetParPath(DWORD, const char*, DWORD, char* out) { Empty(out); }
  virtual void GetDmfPath(DWORD, const char*, DWORD, char* out) { Empty(out); }
  virtual void GetDriverPath(DWORD, const char*, DWORD, char* out) { Empty(out); }
  virtual void GetPdtPath(DWORD, const char*, DWORD, char* out) { Empty(out); }
  // The PDT registered for another library named by a library parameter;
  // empty when there is none.
  virtual void GetPdtPathOf(DWORD, const char*, DWORD, char* out) { Empty(out); }
  // The configured drivers one by one: a name and the path of its
  // library; false after the last.
  virtual bool FirstDriver(DWORD, char* name, DWORD, char* path) { return Nothing(name, path); }
  virtual bool NextDriver(DWORD, char* name, DWORD, char* path) { return Nothing(name, path); }
  // The folder searched for libraries.
  virtual bool GetRunDirectory(DWORD, char* directory) {
    Empty(directory);
    return false;
  }
  // The two files the inspector edits (after a build and every save).
  virtual void FilesUsed(DWORD, const char*, DWORD, const char*) {}
  // The inspector asks to be closed and destroyed.
  virtual void Close() {}
  // 0 "CZ", 1 "EN", 2 "GE", 3 "JP".
  virtual void GetLanguage(DWORD&) {}

 private:
  static void Empty(char* out) {
    ReportAbstractCall();
    if (out) out[0] = 0;
  }
  static bool Nothing(char* name, char* path) {
    Empty(name);
    if (path) path[0] = 0;
    return false;
  }
};

class CAbstractDriverConfigurator {
 public:
  virtual ~CAbstractDriverConfigurator() = default;
  // The inspector may close now (after offering to save).
  virtual bool QueryClose() {
    ReportAbstractCall();
    return true;
  }
  // After the environment showed the inspector's window.
  virtual void Activate() {}
};

}  // namespace vpdt
