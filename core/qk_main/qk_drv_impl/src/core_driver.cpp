// The core's driver object: binding with its context, and the answers to
// the driver's callbacks.
#include "qk_drv_impl/core_driver.h"

#include "qk_comp/compiler.h"
#include "qk_core/communicator.h"
#include "qk_drv/driver_abi.h"

namespace qk_drv_impl {

CCoreDriver::~CCoreDriver() {
  // Done runs while the library reference is still held, and the release callback follows.
  // Swapped, the library could be unloaded before the driver has been ended.
  CDriver::Done();
  if (ReleaseLibrary) {
    // The callback moves to a local and the member is cleared before the call, so the member is
    // already empty while release runs. A moved-from std::function has no guaranteed state, hence
    // the explicit nullptr.
    auto release = std::move(ReleaseLibrary);
    ReleaseLibrary = nullptr;
    release();
  }
}

bool CCoreDriver::Init(DWORD errHigh, char* errBuf, DWORD mode, DWORD, DWORD nameHigh, const char* name, void* view,
                       qk_comp::CCompiler* compiler, qk_core::CDataCommunicator* communicator,
                       w32::HMODULE module) {
  // The three context fields are set before Initialize, so a callback that arrives during binding
  // already finds them.
  View = view;
  Compiler = compiler;
  Communicator = communicator;
  CDriver::Init(module);
  return Initialize(errHigh, errBuf, mode, nameHigh, name);
}

// Both entry points give the same answers, since no case reads text through the pointer.
DWORD CCoreDriver::DriverCallBackA(DWORD code, void* pointer) { return DriverCallBackW(code, pointer); }

DWORD CCoreDriver::DriverCallBackW(DWORD code, void* pointer) {
  using namespace qk_drv;
  switch (code) {
    case cbInputFinalized:
      if (Communicator == nullptr) return kCallbackNoCompiler;
      Communicator->NotifyInputFinalized();
      return kCallbackDone;
    case cbOutputFinalized:
      if (Communicator == nullptr) return kCallbackNoCompiler;
      Communicator->NotifyOutputFinalized();
      return kCallbackDone;
    case cbDriverException:
      if (Communicator == nullptr) return kCallbackNoCompiler;
      return Communicator->DriverException() ? kCallbackDone : kCallbackFailed;
    case cbOOBData:
      if (Communicator == nullptr) return kCallbackNoCompiler;
      return Communicator->NotifyOOBData() ? kCallbackDone : kCallbackFailed;
    case cbGetCompiler:
      // A null pointer still reports kCallbackDone and only skips the store. A null Compiler is
      // stored as it is.
      if (pointer) *static_cast<void**>(pointer) = Compiler;
      return kCallbackDone;
    case cbGetView:
      if (pointer) *static_cast<void**>(pointer) = View;
      return kCallbackDone;
    case cbGetWorkerWindow:
      if (Communicator == nullptr) return kCallbackFailed;
      if (pointer) *static_cast<void**>(pointer) = Communicator->hwnd.load();
      return kCallbackDone;
    case cbGetRedirection:
      // The compiler's path redirection object.
      if (Compiler == nullptr) return kCallbackNoCompiler;
      // The driver gets the address of the compiler's own member, valid only while that compiler
      // lives. The address needs a real compiler, hence the null test first.
      if (pointer) *static_cast<void**>(pointer) = &Compiler->Redirection;
      return kCallbackDone;
    case cbReserved:
      return kCallbackFailed;
    default:
      return kCallbackNotHandled;
  }
}

}  // namespace qk_drv_impl
