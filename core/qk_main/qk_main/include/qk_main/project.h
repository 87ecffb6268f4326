// The project manager as the compiler and the kernel reach it: compile
// messages filed under a module's project element, the project's top
// element and its compiler, the progress display, stop requests, run-time
// errors and the manager's state word.
//
// The project manager proper derives from CProjectManager and installs
// itself with SetProjectManager; until one is installed GetProjectManager
// answers null and the callers fall back to the core's log sink (qk_main/log.h) and
// progress sink (qk_main/session.h). A project element is the manager's
// record of one module; the compiler only asks it for its file path.
//
// Ownership: the installer owns the manager and the elements; uninstall
// (SetProjectManager(nullptr)) before ending it. Threads: the compile
// operations and the progress display run on the GUI thread; RuntimeError
// and the log may be called from any thread, so a manager's RuntimeError
// must be safe there. Errors: operations that can fail answer false.
#pragma once

#include "qk/types.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CExpressionEngine;
}

namespace qk_main {

using qk::DWORD;
using qk::INT;

// Bits of the manager's state word.
inline constexpr DWORD kPmStopping = (1u << 8) | (1u << 9);  // while it stops the application
inline constexpr DWORD kPmRunning = 1u << 29;                // the application runs

// Capacities of the progress display's texts (highest indices).
inline constexpr DWORD kProgressTitleHigh = 259;
inline constexpr DWORD kProgressTotalHigh = 79;

// One module of the project.
class CProjectElement {
 public:
  virtual ~CProjectElement() = default;
  // The full path of the module's source file ("" when it has none).
  virtual void GetFilePath(DWORD high, char* buf) = 0;
  // The compiler of the module, null when it has none.
  virtual qk_comp::CCompiler* GetCompiler() = 0;
};

class CProjectManager {
 public:
  virtual ~CProjectManager() = default;

  DWORD State = 0;  // kPm... bits

  // Files a compile message under the element (null: the project itself).
  // code 0: the label and message are given; else the status code alone.
  virtual void AddCompileWarning(CProjectElement* element, INT position, DWORD code, DWORD labelHigh,
                                 const char* label, DWORD messageHigh, const char* message) = 0;
  virtual void AddCompileError(CProjectElement* element, INT position, DWORD code, DWORD labelHigh,
                               const char* label, DWORD messageHigh, const char* message) = 0;
  // The project's top element; false when there is none.
  virtual bool GetTopElement(CProjectElement*& element) = 0;
  // The top element's compiler; false without a top element or compiler.
  virtual bool GetTopCompiler(qk_comp::CCompiler*& compiler) = 0;
  // True when a compile should stop (the manager's go-on event is reset).
  virtual bool CompileShouldStop() = 0;
  // Dispatches pending messages; true when a stop was requested.
  virtual bool CheckStopRequest() = 0;
  // The progress display.
  virtual void ProgressBarInit(DWORD titleHigh, const char* title, DWORD textHigh, const char* text,
                               DWORD totalHigh, const char* totalText, DWORD total) = 0;
  virtual void ProgressBarUpdate(DWORD position) = 0;
  virtual void ProgressBarDone() = 0;
  // The main module's settings block was compiled to be run: the manager
  // takes the settings of the top compiler and starts the data server; a
  // failing status (also reported by the manager) is returned.
  virtual DWORD SystemSettingsCompiled() = 0;
  // A fatal run-time error of a running application: logged (unless the
  // text is "system.StopApplication") and the application stopped.
  virtual void RuntimeError(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name,
                            DWORD textHigh, const char* text) = 0;
};

// The installed manager, null when none is (safe from any thread).
CProjectManager* GetProjectManager();
void SetProjectManager(CProjectManager* manager);

}  // namespace qk_main
