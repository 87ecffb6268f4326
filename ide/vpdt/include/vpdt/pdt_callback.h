// The contract between the driver inspector and the development
// environment that hosts it (namespace vpdt): the callback through which
// the inspector asks the environment for the driver's files, the other
// drivers, the drivers' directory and the language, and tells it which
// files it edits and that it wants to be closed; and the configurator
// through which the environment asks the inspector whether it may close
// and tells it that its window is shown.
//
// Both sides include this header and link the vpdt library, which holds
// the defaults; neither links the other. Texts cross as highest index and
// pointer (CP1250); out buffers are filled up to their highest index and
// terminated.
//
// Defaults: ShowDriverHelp to GetDriversDirectory are meant to be
// overridden; their defaults report the failed assertion "FALSE" with the
// source position, leave out buffers empty and answer false.
// ConfigurationUpdated, CloseConfigurator and GetLanguage do nothing
// (GetLanguage leaves its out value as it was). QueryClose reports the
// assertion and answers true; Activate does nothing.
//
// Threads: the GUI thread only. Ownership: the environment owns its
// callback object; it owns the configurator once the inspector's factory
// has returned it. Errors: none; results say whether something was found.
#pragma once

#include "qk/types.h"

namespace vpdt {

using qk::DWORD;

// The languages GetLanguage answers.
enum : DWORD { lgCzech = 0, lgEnglish = 1, lgGerman = 2, lgJapanese = 3 };

// Writes the failed assertion "FALSE" with the source position to the
// trace output (an operation a side was meant to give and did not). The
// position is the caller's, by the compiler's built-ins, which both
// compilers of the tree offer.
void ReportAbstractCall(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

class CAbstractPdtIdeCallBack {
 public:
  virtual ~CAbstractPdtIdeCallBack() = default;
  // The environment shows the driver's documentation.
  virtual void ShowDriverHelp(DWORD nameHigh, const char* name);
  // The driver's parameter, channel map, library and description files.
  virtual void GetParameterFile(DWORD nameHigh, const char* name, DWORD pathHigh, char* path);
  virtual void GetChannelMapFile(DWORD nameHigh, const char* name, DWORD pathHigh, char* path);
  virtual void GetDriverFile(DWORD nameHigh, const char* name, DWORD pathHigh, char* path);
  virtual void GetConfiguratorFile(DWORD nameHigh, const char* name, DWORD pathHigh, char* path);
  // The description file of another driver library (a library parameter
  // names it); empty when it has none.
  virtual void GetDriverConfiguratorFile(DWORD fileHigh, const char* file, DWORD pathHigh, char* path);
  // The installed drivers one by one: a name and the path of its library;
  // false after the last.
  virtual bool GetFirstDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path);
  virtual bool GetNextDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path);
  // The folder the driver libraries are found in.
  virtual bool GetDriversDirectory(DWORD pathHigh, char* path);
  // The two files the inspector edits (after every save).
  virtual void ConfigurationUpdated(DWORD mapHigh, const char* mapFile, DWORD parameterHigh,
                                    const char* parameterFile);
  // The inspector asks to be closed and destroyed.
  virtual void CloseConfigurator();
  // lgCzech ... lgJapanese.
  virtual void GetLanguage(DWORD& language);
};

class CAbstractDriverConfigurator {
 public:
  virtual ~CAbstractDriverConfigurator() = default;
  // The inspector may close now (after offering to save).
  virtual bool QueryClose();
  // After the environment showed the inspector's window.
  virtual void Activate();
};

}  // namespace vpdt
