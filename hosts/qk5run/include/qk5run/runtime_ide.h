// The runtime host's own environment: a hidden qk_main::CIDE that does for
// a runtime what the development environment does. It loads the source of
// every module the project manager compiles (the file as its module names
// it, else found through the top module's `directories` rules), writes the
// compile messages to standard error in the form of qkcheck
// ("path:line:column: error|warning: [label: ]text", UTF-8; the box of a
// failed compile names the first error above the count), asks for the
// run once a compile that was started with the run flag has compiled, and
// tells the host when the project runs and when a full stop has ended the
// run.
//
// A module whose file has the extension "qkx" (any case) is a compiled
// application file: it is opened as the environment opens it (a QKX file
// buffer checked by qke_QKX::Load, headless: the password from the dialog
// script), the core compiles its token stream, and its messages give the
// path without line and column.
//
// Ownership: the environment owns the source text and buffer of every
// module it loaded until Done (or until the same module loads again).
// Threads: the GUI thread. Errors: LoadModule answers 2 for a module whose
// file cannot be found, or the platform's error of a file that cannot be
// read, or the code of qke_QKX::Load.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "qk_main/ide.h"


namespace qk5run {

using qk::DWORD;
using qk::INT;

// The project manager's notifications the environment acts on.
inline constexpr DWORD kNotifyCompileStart = 1;  // object: the compile flags
inline constexpr DWORD kNotifyRunning = 5;       // the project runs
inline constexpr DWORD kNotifyStopStart = 10;    // a stop begins; value: the stop kind
inline constexpr DWORD kNotifyStopped = 11;      // value: the stop kind

// The largest source file loaded (bytes).
inline constexpr DWORD kMaxSourceBytes = 64u << 20;

// Line and column (from 1) of a character offset of a text.
void SourceLineColumn(const std::string& text, INT offset, INT& line, INT& column);

class CRuntimeIDE : public qk_main::CIDE {
 public:
  CRuntimeIDE();
  ~CRuntimeIDE() override;

  // A full stop has ended the run; afterError: it followed a run-time error
  // (or a failed start).
  std::function<void(bool afterError)> OnStopped;
  // The project has started and runs.
  std::function<void()> OnRunning;
  // A full stop begins: the application's windows are still shown.
  std::function<void()> OnStopStart;
  // Where the compile messages go (standard error by default).
  int MessageFd = 2;

  void Done() override;
  void NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) override;
  DWORD LoadModule(qk_main::CProjectElement* element, qk_main::CProjectElement* module,
                   qk_expr::CSourceTextBuffer*& buffer) override;
  void AddCompileWarningInternal(bool isError, DWORD code, qk_main::CProjectElement* element, INT line, INT column,
                                 const char* nameSeparator, DWORD nameHigh, const char* name,
                                 const char* detailSeparator, DWORD detailHigh, const char* detail) override;
  // The compile's summary box ("Byla nalezena celkem 1 chyba.") names the
  // first error above the count, as standard error gave it.
  void DisplayError(const qk_vinst::TErrorRecord& record, bool withObject) override;

 private:
  struct TLoaded {
    std::string Path;  // CP1250, as found
    std::string Text;   // empty for a compiled application file
    bool Tokens = false;  // a compiled application file
    std::unique_ptr<qk_expr::CSourceTextBuffer> Buffer;
  };
  // The loaded source of an element (or of the top module); null: none.
  const TLoaded* SourceOf(qk_main::CProjectElement* element);
  std::map<qk_main::CProjectElement*, TLoaded> modules_;
  // The first compile error as standard error gave it (CP1250, without
  // its kind).
  std::string firstError_;
};

}  // namespace qk5run
