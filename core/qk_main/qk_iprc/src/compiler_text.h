// Reading a short text of the application language through a compiler:
// the compiler's link buffer (a buffer of the text when it has none) over
// the text, pushed as the active source for the instrument (none for a
// text without one), the instrument's and the caller's frames visible
// while it is read. The procedure editors read headers and call texts so.
//
// Ownership: the reader keeps its own copy of the text for its life; the
// compiler, instrument and frame stay their owners'. Threads: the GUI
// thread. Errors: Started() is false when the compiler refused the text;
// nothing is then read and nothing is left to undo.
#pragma once

#include <string>

#include "qk_comp/buffers.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CStackFrame;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_iprc {

class CCompilerText {
 public:
  CCompilerText(qk_comp::CCompiler& compiler, std::string text, qk_vinst::CInstrument* instrument,
                qk_expr::CStackFrame* frame);
  ~CCompilerText();
  CCompilerText(const CCompilerText&) = delete;
  CCompilerText& operator=(const CCompilerText&) = delete;
  bool Started() const { return started_; }

 private:
  qk_comp::CCompiler& compiler_;
  std::string text_;
  qk_comp::CLinkBuffer own_;
  qk_vinst::CInstrument* instrument_ = nullptr;
  bool started_ = false;
  bool instrumentFrame_ = false;
  bool callerFrame_ = false;
};

}  // namespace qk_iprc
