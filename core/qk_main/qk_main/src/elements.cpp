// The kinds of project elements: what the manager stores in them (the
// local elements' serving is in local_element.cpp and local_module.cpp).
#include "qk_main/elements.h"

#include "qk_comp/compiler.h"
#include "qk_ipc/records.h"
#include "rtbase/str.h"
#include "w32/message.h"

namespace qk_main {

DWORD CRemoteElement::OpeningAutomaton(DWORD, DWORD) { return qk_ipc::stNotImplemented; }

void CRemoteElement::ProceedWithOpening(DWORD state, DWORD, DWORD, DWORD error) {
  if (error != 0) {
    NotifyAsynchronousError(error);
    return;
  }
  w32::HWND window = Manager != nullptr ? Manager->ElementWindow() : nullptr;
  if (window != nullptr) w32::PostMessageW(window, kMsgOpeningStep, state, reinterpret_cast<qk::LPARAM>(this));
}

}  // namespace qk_main
