// An application compiled for editing into the environment window's
// compiler, under a background panel of its own, as the environment
// compiles it outside the project manager's run (its continue event set
// while it compiles). The text must outlive the compiled data.
//
// Threads: the GUI thread (the test's). Errors: null with the compiler's
// message in error.
#pragma once

#include <cstring>
#include <string>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/textbuffer.h"
#include "qk_main/core.h"
#include "qk_main/project_manager.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/error_record.h"
#include "w32/codepage.h"
#include "w32/sync.h"

namespace ide_test {

inline constexpr char kRootClass[] = "panel";

// The text of a buffer compiled so (a text view's buffer gives the
// compiler the path of the file the view shows, to which the names of the
// application's files are relative).
inline qk_vinst::CInstrument* CompileBufferForEditing(qk_comp::CCompiler* compiler, qk_expr::CSourceTextBuffer* buffer,
                                                      std::string& error) {
  qk::DWORD flags = 0;
  qk_vinst::CInstrument* root = qk_main::PInstrumentManager->MakeInstrument(
      qk_main::PInstrumentManager->GetClassHandle(qk::DWORD(std::strlen(kRootClass)), kRootClass), compiler, flags);
  if (root == nullptr) return nullptr;
  qk_vinst::TErrorRecord record;
  w32::HANDLE go = qk_main::PProjectManager->ContinueEvent;
  if (go != nullptr) w32::SetEvent(go);
  const bool ok = compiler->CompileData(record, qk_comp::kModeFullEdit, buffer, root) && compiler->CompileCode(record);
  if (go != nullptr) w32::ResetEvent(go);
  if (!ok) error = w32::Cp1250ToUtf8(record.Message);
  return root;
}

inline qk_vinst::CInstrument* CompileForEditing(qk_comp::CCompiler* compiler, const std::string& text,
                                                std::string& error) {
  qk_comp::CLinkBuffer buffer;
  buffer.Init(text.data(), qk::DWORD(text.size()));
  return CompileBufferForEditing(compiler, &buffer, error);
}

}  // namespace ide_test
