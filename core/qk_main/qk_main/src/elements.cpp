// The kinds of project elements: what the manager stores in them.
#include "qk_main/elements.h"

#include "qk_comp/compiler.h"
#include "qk_ipc/records.h"
#include "rtbase/str.h"
#include "w32/message.h"

namespace qk_main {

DWORD CLocalElement::Open(DWORD, CLogInADPHandler*) { return qk_ipc::stNotImplemented; }

DWORD CRemoteElement::OpeningAutomaton(DWORD, DWORD) { return qk_ipc::stNotImplemented; }

void CRemoteElement::ProceedWithOpening(DWORD state, DWORD, DWORD, DWORD error) {
  if (error != 0) {
    NotifyAsynchronousError(error);
    return;
  }
  w32::HWND window = Manager != nullptr ? Manager->ElementWindow() : nullptr;
  if (window != nullptr) w32::PostMessageW(window, kMsgOpeningStep, state, reinterpret_cast<qk::LPARAM>(this));
}

void CLocalModule::Init(CProjectManager* manager, CProjectElement* owner,
                        qk_expr::CDataElementSection* section, qk_comp::CCompiler* compiler) {
  CProjectElement::Init(manager, owner, section);
  PCompiler = compiler;
}

void CLocalModule::Done() {
  delete PCompiler;
  PCompiler = nullptr;
  CLocalElement::Done();
}

void CLocalModule::GetFilePath(DWORD high, char* buf) { rtbase::StrAssign(high, buf, kPathHigh, FilePath); }

void CLocalModule::SetFilePath(DWORD high, const char* path) {
  rtbase::StrAssign(kPathHigh, FilePath, high, path);
}

}  // namespace qk_main
