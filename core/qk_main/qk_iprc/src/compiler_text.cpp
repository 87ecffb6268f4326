// Reading a short text through a compiler (compiler_text.h).
#include "compiler_text.h"

#include "qk_comp/compiler.h"
#include "qk_expr/engine.h"
#include "qk_expr/source_buffer.h"
#include "qk_vinst/instrument.h"

namespace qk_iprc {

// Makes a text the compiler's active source for the life of one object: the constructor starts the
// compile and pushes frames, and the destructor undoes only the steps that succeeded. The buffer
// works on the characters of text_ itself, so the object must live until reading ends.
CCompilerText::CCompilerText(qk_comp::CCompiler& compiler, std::string text, qk_vinst::CInstrument* instrument,
                             qk_expr::CStackFrame* frame)
    : compiler_(compiler), text_(std::move(text)), instrument_(instrument) {
  qk_comp::CLinkBuffer* buffer = &own_;
  qk_expr::CSourceTextBuffer* shared = nullptr;
  if (compiler_.GetSourceBuffer(qk_expr::kLinkBufferId, shared))
    if (auto* link = dynamic_cast<qk_comp::CLinkBuffer*>(shared)) buffer = link;
  buffer->Init(text_.data(), qk::DWORD(text_.size()));
  started_ = compiler_.StartCompileText(buffer, false, instrument) == 0;
  if (!started_) return;
  // The instrument's local names are visible while its frame is pushed.
  if (instrument_ != nullptr && instrument_->StackDepth == 0) {
    instrument_->PushStackFrame(false);
    instrumentFrame_ = true;
  }
  if (frame != nullptr) {
    bool held = false;
    // A frame already on the stack is not pushed again; callerFrame_ then stays false and the
    // destructor leaves that frame alone.
    for (vlist::CListElem* f = compiler_.Stack.first; f != nullptr; f = f->next) held = held || f == frame;
    if (!held) {
      compiler_.PushStackFrame(frame, false);
      callerFrame_ = compiler_.TopFrame() == frame;
    }
  }
}

CCompilerText::~CCompilerText() {
  if (!started_) return;
  // Frames come off in reverse order of pushing.
  if (callerFrame_) compiler_.PopStackFrame();
  if (instrumentFrame_) instrument_->PopStackFrame();
  compiler_.StopCompileText();
}

}  // namespace qk_iprc
