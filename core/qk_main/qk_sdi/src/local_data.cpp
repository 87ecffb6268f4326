// The local data frame of an edited instrument (qk_sdi/local_data.h).
#include "qk_sdi/local_data.h"

#include <string_view>

#include "qk_comp/compiler.h"
#include "qk_expr/engine.h"
#include "qk_expr/source_buffer.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "views/vtape.h"

namespace qk_sdi {

namespace {

// The compiler's read-write source buffer, and the frame kind of local data.
constexpr qk::DWORD kReadWriteBuffer = 7;
constexpr qk_expr::TIdTreeKind kLocalDataFrame = qk_expr::TIdTreeKind(2);
constexpr qk::DWORD kTokenHigh = 79;

}  // namespace

qk_expr::CStackFrame* ReadLocalData(qk_vinst::CInstrument* instrument) {
  if (instrument == nullptr || instrument->PCompiler == nullptr) return nullptr;
  qk_comp::CCompiler& compiler = *instrument->PCompiler;
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  if (!compiler.GetSourceBuffer(kReadWriteBuffer, buffer) || buffer == nullptr ||
      !compiler.PrepareGenerate(qk_vinst::kErrorTextHigh, err, buffer, true))
    return nullptr;
  instrument->PushStackFrame(false);
  const bool written = instrument->WriteDataElements(qk_vinst::kErrorTextHigh, err);
  instrument->PopStackFrame();
  buffer->WrittingFinished();

  if (!written || compiler.StartCompileText(buffer, false, instrument) != 0) return nullptr;
  // The instrument reads its sections into its own frame: the new frame
  // stands in for it while they are read.
  auto* frame = new qk_expr::CStackFrame;
  frame->Init(kLocalDataFrame, &compiler);
  qk_expr::CStackFrame* own = instrument->PStackFrame;
  instrument->PStackFrame = frame;
  for (;;) {
    vtape::TToken t;
    if (!instrument->ReadToken(kTokenHigh, err, t, false) || t.Kind == vtape::tkEnd) break;
    if (t.Kind != vtape::tkIdentifier) continue;
    const std::string_view word(t.Text, t.Length);
    bool ok = true;
    if (word == "const") ok = instrument->ReadConst(qk_vinst::kErrorTextHigh, err);
    else if (word == "var") ok = instrument->ReadVar(qk_vinst::kErrorTextHigh, err);
    else if (word == "static") ok = instrument->ReadStatic(qk_vinst::kErrorTextHigh, err);
    if (!ok) break;
  }
  instrument->PStackFrame = own;
  compiler.StopCompileText();
  return frame;
}

void DisposeLocalData(qk_expr::CStackFrame*& frame) {
  if (frame == nullptr) return;
  frame->DeallocateData();
  delete frame;
  frame = nullptr;
}

}  // namespace qk_sdi
